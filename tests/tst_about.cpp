/*
 * Tests the project information object, the about box and the main window's help commands.
 * TkvProjectInfo is checked for its defaults, its version string and update-check address, and how
 * Loaded takes numbers and name from a version resource. It is also checked for how its name feeds
 * the global DefaultDialogCaption, which init resets before each test. The about box is checked
 * for its banner, fonts, links, placement against its owner and the work area, and its closing
 * keys. Modal windows are handled by ModalAnswerer callbacks, and opened addresses are compared
 * through ShellRecorder.
 */
#include "kc_hosts.h"
#include "kc_main.h"
#include "kl_about.h"
#include "kl_fonts.h"
#include "kl_licence.h"
#include "kl_msgbx.h"
#include "kl_placement.h"
#include "kvseams.h"
#include "kvtestgui.h"

#include <QAction>
#include <QLabel>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <limits>

using namespace Qt::StringLiterals;

// Registers the release type so that QTest data rows and QFETCH can carry it.
Q_DECLARE_METATYPE(TKelvraReleaseType)

namespace {

// What a shown about box displayed, taken while it was open.
struct AboutSeen
{
    QString caption;
    QString name1;
    QString name2;
    // Whether the second banner part was shown at all, apart from its text.
    bool name2Visible = false;
    QString version;
    QSize icon;
    QString eMail;
    QString url;
    // True only when both the update text and its link label were visible.
    bool updateVisible = false;
    QPoint place;
    QString notice;
    // Whether the notice label's height holds its whole wrapped text at the label's current width.
    bool noticeFits = false;
};

// Answers the about box with its Ok button after noting what it showed.
kvtest::ModalAnswerer::Answer readAboutBox(AboutSeen &seen)
{
    // The callback writes into seen by reference, so seen must outlive the answerer. Any other
    // modal widget is closed without being noted, so an unexpected dialog cannot block the test.
    return [&seen](QWidget *widget) {
        auto *box = qobject_cast<TwKelvraAbout *>(widget);
        if (!box) {
            widget->close();
            return;
        }
        seen = {box->windowTitle(),
                box->txName1->text(),
                box->txName2->text(),
                box->txName2->isVisible(),
                box->txVersion->text(),
                box->imIcon->pixmap().size(),
                box->txEMail->text(),
                box->txUrl->text(),
                box->txUpdate->isVisible() && box->txCheckUpdate->isVisible(),
                box->pos(),
                box->txFreeware->text(),
                box->txFreeware->heightForWidth(box->txFreeware->width()) <= box->txFreeware->height()};
        // Clicking Ok ends the modal loop, which lets AboutBox return.
        box->btOk->click();
    };
}

// The primary screen's area without task bars, against which the placement tests measure the
// 50-pixel margin.
QRect workArea()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

}  // namespace

class TestAbout : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();

    void shellOpensAddresses_data();
    void shellOpensAddresses();

    void projectInfoDefaults();
    void versionStringAndUpdatePage_data();
    void versionStringAndUpdatePage();
    void loadedTakesVersionInformation_data();
    void loadedTakesVersionInformation();
    void loadedWithoutVersionInformation();
    void projectNameSetsDialogCaption();
    void projectOpensWebPages();

    void aboutBoxShowsProject_data();
    void aboutBoxShowsProject();
    void aboutBoxPlacement_data();
    void aboutBoxPlacement();
    void aboutBoxPlacementInsideControl();
    void aboutBoxWithoutOwnerIsCentred();
    void aboutBoxBannerFonts();
    void aboutBoxUpdateLine();
    void aboutBoxLinks_data();
    void aboutBoxLinks();
    void aboutBoxClosesWithOk_data();
    void aboutBoxClosesWithOk();

    void mainWindowProject();
    void startupMessageCarriesProjectName();
    void helpCommandsOpenAddresses_data();
    void helpCommandsOpenAddresses();
    void infoCommandShowsAboutBox();
    void licenceCommandShowsTheLicence();
};

void TestAbout::init()
{
    // Reset before every test, because setting a project name or calling Loaded overwrites this
    // global, and several tests compare against the value set here.
    DefaultDialogCaption = u"tst_about"_s;
}

void TestAbout::shellOpensAddresses_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QStringList>("opened");
    QTest::addRow("bare host") << u"www.kelvra.example"_s << QStringList{u"http://www.kelvra.example"_s};
    QTest::addRow("host and query") << u"www.kelvra.example/vercheck.php?product=kvcan&version=1.05"_s
                                    << QStringList{
                                           u"http://www.kelvra.example/vercheck.php?product=kvcan&version=1.05"_s};
    QTest::addRow("host and port") << u"localhost:8080/bier"_s << QStringList{u"http://localhost:8080/bier"_s};
    QTest::addRow("http") << u"http://www.ruvs-bier.example/bier"_s
                          << QStringList{u"http://www.ruvs-bier.example/bier"_s};
    QTest::addRow("https") << u"https://www.kelvra.example/"_s << QStringList{u"https://www.kelvra.example/"_s};
    QTest::addRow("mail") << u"mailto:support@kelvra.example"_s << QStringList{u"mailto:support@kelvra.example"_s};
    QTest::addRow("empty") << QString() << QStringList();
    QTest::addRow("blank") << u"  "_s << QStringList();
}

void TestAbout::shellOpensAddresses()
{
    QFETCH(QString, address);
    QFETCH(QStringList, opened);
    const kvtest::ShellRecorder shell;
    ShellOpen(address);
    QCOMPARE(shell.urls(), opened);
}

void TestAbout::projectInfoDefaults()
{
    const TkvProjectInfo info;
    QCOMPARE(info.ProjectName(), QString());
    QCOMPARE(info.ProjectIdent(), QString());
    QVERIFY(info.ProjectLogo().isNull());
    QVERIFY(info.ProjectIcon().isNull());
    QCOMPARE(info.ProjectHomepage(), kMakerHost);
    QCOMPARE(info.SupportHomepage(), kMakerHost);
    QCOMPARE(info.SupportEMail(), kSupportEMail);
    QCOMPARE(info.VersionString(), u"0.00"_s);
    QCOMPARE(info.VersionRelease(), rtFinalRelease);
    QCOMPARE(info.UseVersionInfo(), false);
    // Constructing does not touch the dialogs' caption.
    QCOMPARE(DefaultDialogCaption, u"tst_about"_s);
}

void TestAbout::versionStringAndUpdatePage_data()
{
    // Minor numbers print with at least two digits, and a build other than 0 follows after a
    // further dot. The release type adds a suffix, except that a release candidate appends its
    // build directly, as in "RC2". The update page uses only major and minor, with no suffix.
    QTest::addColumn<int>("major");
    QTest::addColumn<int>("minor");
    QTest::addColumn<int>("build");
    QTest::addColumn<TKelvraReleaseType>("release");
    QTest::addColumn<QString>("versionString");
    QTest::addColumn<QString>("pageVersion");
    QTest::addRow("final") << 1 << 5 << 0 << rtFinalRelease << u"1.05"_s << u"1.05"_s;
    QTest::addRow("final with build") << 1 << 5 << 3 << rtFinalRelease << u"1.05.3"_s << u"1.05"_s;
    QTest::addRow("minor 9") << 1 << 9 << 0 << rtFinalRelease << u"1.09"_s << u"1.09"_s;
    QTest::addRow("minor 10") << 1 << 10 << 0 << rtFinalRelease << u"1.10"_s << u"1.10"_s;
    QTest::addRow("minor 123") << 1 << 123 << 0 << rtFinalRelease << u"1.123"_s << u"1.123"_s;
    QTest::addRow("alpha") << 2 << 0 << 0 << rtAlphaRelease << u"2.00 alpha"_s << u"2.00"_s;
    QTest::addRow("alpha with build") << 2 << 0 << 7 << rtAlphaRelease << u"2.00.7 alpha"_s << u"2.00"_s;
    QTest::addRow("beta") << 2 << 0 << 0 << rtBetaRelease << u"2.00 beta"_s << u"2.00"_s;
    QTest::addRow("beta with build") << 2 << 0 << 4 << rtBetaRelease << u"2.00.4 beta"_s << u"2.00"_s;
    QTest::addRow("candidate") << 3 << 1 << 0 << rtReleaseCandidate << u"3.01 RC"_s << u"3.01"_s;
    QTest::addRow("candidate with build") << 3 << 1 << 2 << rtReleaseCandidate << u"3.01 RC2"_s << u"3.01"_s;
    // The upper ends of the quint16 setters: three times 65535, printed without padding.
    QTest::addRow("largest") << 65535 << 65535 << 65535 << rtFinalRelease << u"65535.65535.65535"_s << u"65535.65535"_s;
}

void TestAbout::versionStringAndUpdatePage()
{
    QFETCH(int, major);
    QFETCH(int, minor);
    QFETCH(int, build);
    QFETCH(TKelvraReleaseType, release);
    QFETCH(QString, versionString);
    QFETCH(QString, pageVersion);
    TkvProjectInfo info;
    info.setProjectHomepage(u"www.kelvra.example"_s);
    info.setProjectIdent(u"kvcan"_s);
    info.setVersionMajor(quint16(major));
    info.setVersionMinor(quint16(minor));
    info.setVersionBuild(quint16(build));
    info.setVersionRelease(release);
    QCOMPARE(info.VersionString(), versionString);
    QCOMPARE(info.UpdateCheckPage(), u"www.kelvra.example/vercheck.php?product=kvcan&version="_s + pageVersion);
}

void TestAbout::loadedTakesVersionInformation_data()
{
    // The stored numbers before loading are 9, 8 and 7; a part that is no
    // integer keeps its stored number.
    QTest::addColumn<QString>("fileVersion");
    QTest::addColumn<QList<int>>("numbers");
    QTest::addColumn<QString>("versionString");
    QTest::addRow("the program's own") << u"1.5.0.0"_s << QList<int>{1, 5, 0} << u"1.05"_s;
    QTest::addRow("third part is the build") << u"2.3.4.5"_s << QList<int>{2, 3, 4} << u"2.03.4"_s;
    QTest::addRow("commas with blanks") << u"1, 5, 0, 0"_s << QList<int>{1, 5, 0} << u"1.05"_s;
    // Hexadecimal with "$" or "0x" and a leading plus are taken: $1F is 31, 0x10 is 16, +3 is 3.
    QTest::addRow("hexadecimal and signs") << u" $1F.0x10.+3.0"_s << QList<int>{31, 16, 3} << u"31.16.3"_s;
    // Numbers keep their low 16 bits: 70000 - 65536 = 4464, and -1 becomes 65535.
    QTest::addRow("low 16 bits") << u"70000.-1.0.0"_s << QList<int>{4464, 65535, 0} << u"4464.65535"_s;
    QTest::addRow("empty parts keep stored") << u"1.5"_s << QList<int>{1, 8, 7} << u"1.08.7"_s;
    // "1x" and "5 " both fail, so 9 and 8 stay, and "0" followed by a dot sets the build to 0,
    // which drops it from the string.
    QTest::addRow("trailing text keeps stored") << u"1x.5 .0.0"_s << QList<int>{9, 8, 0} << u"9.08"_s;
    QTest::addRow("beyond 32 bits keeps stored")
        << u"99999999999.0x100000000.2"_s << QList<int>{9, 8, 7} << u"9.08.7"_s;
    QTest::addRow("no separator") << u"15"_s << QList<int>{9, 8, 7} << u"9.08.7"_s;
}

// With UseVersionInfo, Loaded takes major, minor and build from FileVersion and the name from
// ProductName, and that name becomes DefaultDialogCaption. The release type is not read from the
// resource, so the stored beta suffix stays.
void TestAbout::loadedTakesVersionInformation()
{
    QFETCH(QString, fileVersion);
    QFETCH(QList<int>, numbers);
    QFETCH(QString, versionString);
    const kvtest::VersionResourceOverride resource(
        kvtest::versionResource({{u"FileVersion"_s, fileVersion}, {u"ProductName"_s, u"Testprogramm"_s}}));
    TkvProjectInfo info;
    info.setVersionMajor(9);
    info.setVersionMinor(8);
    info.setVersionBuild(7);
    info.setVersionRelease(rtBetaRelease);
    info.setUseVersionInfo(true);
    info.Loaded();
    QCOMPARE(QList<int>({info.VersionMajor(), info.VersionMinor(), info.VersionBuild()}), numbers);
    QCOMPARE(info.VersionString(), versionString + u" beta"_s);
    QCOMPARE(info.ProjectName(), u"Testprogramm"_s);
    QCOMPARE(DefaultDialogCaption, u"Testprogramm"_s);
}

void TestAbout::loadedWithoutVersionInformation()
{
    TkvProjectInfo info;
    info.setProjectName(u"Gespeichert"_s);
    info.setVersionMajor(4);
    info.setVersionMinor(2);
    {
        // The stored values count, and the name still becomes the caption.
        const kvtest::VersionResourceOverride resource(
            kvtest::versionResource({{u"FileVersion"_s, u"1.5.0.0"_s}, {u"ProductName"_s, u"Anders"_s}}));
        // Reset here so that the comparison proves Loaded sets the caption again from the stored
        // name.
        DefaultDialogCaption = u"tst_about"_s;
        info.Loaded();
        QCOMPARE(info.VersionString(), u"4.02"_s);
        QCOMPARE(info.ProjectName(), u"Gespeichert"_s);
        QCOMPARE(DefaultDialogCaption, u"Gespeichert"_s);
    }
    {
        // An empty product name leaves the stored name.
        const kvtest::VersionResourceOverride resource(
            kvtest::versionResource({{u"FileVersion"_s, u"1.5.0.0"_s}, {u"ProductName"_s, QString()}}));
        info.setUseVersionInfo(true);
        DefaultDialogCaption = u"tst_about"_s;
        info.Loaded();
        QCOMPARE(info.VersionString(), u"1.05"_s);
        QCOMPARE(info.ProjectName(), u"Gespeichert"_s);
        QCOMPARE(DefaultDialogCaption, u"Gespeichert"_s);
    }
    {
        // A file without version information names the project with the placeholder.
        const kvtest::VersionResourceOverride resource(std::nullopt);
        info.Loaded();
        QCOMPARE(info.VersionString(), u"1.05"_s);
        QCOMPARE(info.ProjectName(), u"<info not available>"_s);
        QCOMPARE(DefaultDialogCaption, u"<info not available>"_s);
    }
    // An empty name becomes the caption as well.
    TkvProjectInfo unnamed;
    unnamed.Loaded();
    QCOMPARE(DefaultDialogCaption, QString());
}

// The caption follows the name only when the name changes. Setting the same name again leaves a
// caption set elsewhere, while a change of case counts as a new name.
void TestAbout::projectNameSetsDialogCaption()
{
    TkvProjectInfo info;
    info.setProjectName(u"Eins"_s);
    QCOMPARE(DefaultDialogCaption, u"Eins"_s);
    DefaultDialogCaption = u"anderswo gesetzt"_s;
    info.setProjectName(u"Eins"_s);
    QCOMPARE(DefaultDialogCaption, u"anderswo gesetzt"_s);
    info.setProjectName(u"eins"_s);
    QCOMPARE(DefaultDialogCaption, u"eins"_s);
}

void TestAbout::projectOpensWebPages()
{
    const kvtest::ShellRecorder shell;
    TkvProjectInfo info;
    info.setProjectHomepage(u"www.beispiel.example/projekt"_s);
    info.setProjectIdent(u"bsp"_s);
    info.setVersionMajor(2);
    info.setVersionMinor(1);
    info.DisplayHomepage();
    info.UpdateCheck();
    QCOMPARE(shell.urls(),
             QStringList({u"http://www.beispiel.example/projekt"_s,
                          u"http://www.beispiel.example/projekt/vercheck.php?product=bsp&version=2.01"_s}));
}

void TestAbout::aboutBoxShowsProject_data()
{
    // Names starting with the lowercase "kelvra" split into that word and the rest as the two
    // banner parts. Any other name fills the first part whole and hides the second, which keeps
    // its default "Soft". An empty name keeps the default banner and gives the caption
    // "Programminformation".
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("ident");
    QTest::addColumn<bool>("withIcon");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("name1");
    QTest::addColumn<QString>("name2");
    QTest::addColumn<bool>("name2Visible");
    QTest::addRow("brand name") << u"kelvraCan"_s << u"kvcan"_s << true << u"Info über kelvraCan"_s << u"kelvra"_s
                                << u"Can"_s << true;
    QTest::addRow("capital K does not match")
        << u"KelvraCan"_s << u"kvcan"_s << false << u"Info über KelvraCan"_s << u"KelvraCan"_s << u"Soft"_s << false;
    QTest::addRow("brand word only") << u"kelvra"_s << QString() << true << u"Info über kelvra"_s << u"kelvra"_s
                                     << QString() << true;
    QTest::addRow("no name") << QString() << u"kvcan"_s << false << u"Programminformation"_s << u"kelvra"_s << u"Soft"_s
                             << true;
    QTest::addRow("placeholder name") << u"<info not available>"_s << u"kvcan"_s << true
                                      << u"Info über <info not available>"_s << u"<info not available>"_s << u"Soft"_s
                                      << false;
}

void TestAbout::aboutBoxShowsProject()
{
    QFETCH(QString, name);
    QFETCH(QString, ident);
    QFETCH(bool, withIcon);
    QFETCH(QString, caption);
    QFETCH(QString, name1);
    QFETCH(QString, name2);
    QFETCH(bool, name2Visible);

    QWidget owner;
    owner.resize(300, 200);
    owner.move(100, 80);
    owner.show();
    // Owned by owner, so it is freed with it at the end of the test.
    auto *info = new TkvProjectInfo(&owner);
    info->setProjectName(name);
    info->setProjectIdent(ident);
    info->setVersionMajor(1);
    info->setVersionMinor(5);
    info->setSupportEMail(u"hilfe@beispiel.example"_s);
    info->setSupportHomepage(u"www.beispiel.example"_s);
    if (withIcon) {
        QPixmap icon(128, 128);
        icon.fill(Qt::red);
        info->setProjectIcon(icon);
    }

    AboutSeen seen;
    const kvtest::ModalAnswerer answerer(readAboutBox(seen));
    info->AboutBox();
    QCOMPARE(answerer.count(), 1);
    QCOMPARE(answerer.seen().constFirst().className, u"TwKelvraAbout"_s);
    QCOMPARE(seen.caption, caption);
    QCOMPARE(seen.name1, name1);
    QCOMPARE(seen.name2, name2);
    QCOMPARE(seen.name2Visible, name2Visible);
    QCOMPARE(seen.version, u"Version 1.05"_s);
    QCOMPARE(seen.icon, withIcon ? QSize(128, 128) : QSize(0, 0));
    QCOMPARE(seen.eMail, u"hilfe@beispiel.example"_s);
    QCOMPARE(seen.url, u"www.beispiel.example"_s);
    QCOMPARE(seen.updateVisible, !ident.isEmpty());
    // The owner's corner (100, 80) plus 50 on each axis gives (150, 130).
    QCOMPARE(seen.place, QPoint(150, 130));
    // The box is gone once AboutBox returns.
    QVERIFY(owner.findChildren<TwKelvraAbout *>().isEmpty());
}

// A coordinate that puts the box's outer edge 50 pixels inside the work area.
constexpr int kAtEdge = std::numeric_limits<int>::min();

void TestAbout::aboutBoxPlacement_data()
{
    // Read when the rows are built; the test reads it again, assuming the primary screen has not
    // changed in between.
    const QRect area = workArea();
    const int right = area.x() + area.width();
    const int bottom = area.y() + area.height();
    // Places are those of the windows' outer corners.
    QTest::addColumn<QPoint>("ownerPlace");
    QTest::addColumn<QPoint>("boxPlace");
    // A box whose far edge would leave the work area is pulled back so that its outer edge stays
    // 50 pixels inside. A place beyond the top left is not corrected: an owner at (-300, -250)
    // gives (-250, -200).
    QTest::addRow("50 pixels from the owner") << QPoint(100, 80) << QPoint(150, 130);
    QTest::addRow("far lower right") << QPoint(right - 100, bottom - 100) << QPoint(kAtEdge, kAtEdge);
    QTest::addRow("near the right edge") << QPoint(right - 300, 20) << QPoint(kAtEdge, 70);
    QTest::addRow("near the bottom edge") << QPoint(30, bottom - 300) << QPoint(80, kAtEdge);
    QTest::addRow("beyond the top left stays") << QPoint(-300, -250) << QPoint(-250, -200);
}

void TestAbout::aboutBoxPlacement()
{
    QFETCH(QPoint, ownerPlace);
    QFETCH(QPoint, boxPlace);
    const QRect area = workArea();
    // A kAtEdge coordinate checks the box's far edge against the work area minus 50; any other
    // coordinate checks the frame's corner itself.
    const auto checkPlace = [&](TwKelvraAbout &box) {
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        const QRect outer = box.frameGeometry();
        if (boxPlace.x() == kAtEdge)
            QCOMPARE(outer.x() + outer.width(), area.x() + area.width() - 50);
        else
            QCOMPARE(outer.x(), boxPlace.x());
        if (boxPlace.y() == kAtEdge)
            QCOMPARE(outer.y() + outer.height(), area.y() + area.height() - 50);
        else
            QCOMPARE(outer.y(), boxPlace.y());
    };

    QWidget owner;
    owner.resize(300, 200);
    owner.move(ownerPlace);
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));
    TwKelvraAbout box(&owner);
    // The fixed size on which the edge rows depend, since the box is only shifted, never shrunk.
    QCOMPARE(box.size(), QSize(440, 310));
    checkPlace(box);
    // A QCOMPARE inside the lambda only leaves the lambda, so a failure is checked here to end the
    // test.
    if (QTest::currentTestFailed())
        return;

    // The application object places the box from the main window.
    QMainWindow mainWindow;
    mainWindow.resize(300, 200);
    mainWindow.move(ownerPlace);
    mainWindow.show();
    QVERIFY(QTest::qWaitForWindowExposed(&mainWindow));
    // With the application object as parent, the box takes its place from the main window
    // registered here. It is unregistered afterwards so that later tests see none.
    setApplicationMainWindow(&mainWindow);
    TwKelvraAbout fromApplication(QCoreApplication::instance());
    checkPlace(fromApplication);
    setApplicationMainWindow(nullptr);
}

// A widget inside a window places the box at the point (50, 50) of itself.
void TestAbout::aboutBoxPlacementInsideControl()
{
    QWidget owner;
    owner.resize(300, 200);
    owner.move(100, 80);
    auto *inner = new QWidget(&owner);
    inner->setGeometry(20, 30, 100, 100);
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));
    const TwKelvraAbout box(inner);
    // The owner at (100, 80), the inner widget at (20, 30) and the offset of 50 give (170, 160).
    // This is relative to owner.geometry(), the client area, not the frame.
    QCOMPARE(box.pos(), owner.geometry().topLeft() + QPoint(20 + 50, 30 + 50));
}

void TestAbout::aboutBoxWithoutOwnerIsCentred()
{
    // Without an owner the box is centred on its screen's work area, allowing 2 pixels for
    // rounding.
    TwKelvraAbout box(nullptr);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    const QPoint offset = box.frameGeometry().center() - box.screen()->availableGeometry().center();
    QVERIFY2(offset.manhattanLength() <= 2, qPrintable(u"%1, %2"_s.arg(offset.x()).arg(offset.y())));
}

void TestAbout::aboutBoxBannerFonts()
{
    const TwKelvraAbout box;
    // This machine lacks "Trebuchet MS"; where it exists, it stays.
    const QString family = isFontInstalled(u"Trebuchet MS"_s) ? u"Trebuchet MS"_s : u"Arial"_s;
    // The three banner labels with their expected pixel size and text colour; all of them are bold
    // and share the family chosen above.
    const struct
    {
        const QLabel *label;
        int pixelSize;
        QColor color;
    } banner[] = {{box.txName1, 48, QColor(204, 204, 204)},
                  {box.txName2, 48, QColor(255, 166, 0)},
                  {box.txVersion, 13, QColor(255, 166, 0)}};
    for (const auto &b : banner) {
        QCOMPARE(b.label->font().family(), family);
        QCOMPARE(b.label->font().pixelSize(), b.pixelSize);
        QVERIFY(b.label->font().bold());
        QCOMPARE(b.label->palette().color(QPalette::WindowText), b.color);
    }
    QVERIFY(box.txCopyright->font().family() != u"Arial"_s);
    QVERIFY(box.txEMail->font().underline());
    QCOMPARE(box.txEMail->palette().color(QPalette::WindowText), QColor(Qt::blue));
}

void TestAbout::aboutBoxUpdateLine()
{
    // Without an update address both update labels are hidden even in a shown box. setUpdateCheck
    // with an address shows them, and an empty one hides them again and clears the getter.
    TwKelvraAbout box;
    box.show();
    QVERIFY(!box.txUpdate->isVisible());
    QVERIFY(!box.txCheckUpdate->isVisible());
    box.setUpdateCheck(u"www.kelvra.example/vercheck.php?product=kvcan&version=1.05"_s);
    QVERIFY(box.txUpdate->isVisible());
    QVERIFY(box.txCheckUpdate->isVisible());
    box.setUpdateCheck(QString());
    QVERIFY(!box.txUpdate->isVisible());
    QVERIFY(!box.txCheckUpdate->isVisible());
    QCOMPARE(box.UpdateCheck(), QString());
}

void TestAbout::aboutBoxLinks_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("opened");
    QTest::addRow("mail") << u"txEMail"_s << u"mailto:support@kelvra.example"_s;
    QTest::addRow("homepage") << u"txUrl"_s << u"http://www.kelvra.example"_s;
    QTest::addRow("update check") << u"txCheckUpdate"_s
                                  << u"http://www.kelvra.example/vercheck.php?product=kvcan&version=1.05"_s;
}

void TestAbout::aboutBoxLinks()
{
    QFETCH(QString, link);
    QFETCH(QString, opened);
    TwKelvraAbout box;
    box.txEMail->setText(u"support@kelvra.example"_s);
    box.txUrl->setText(u"www.kelvra.example"_s);
    box.setUpdateCheck(u"www.kelvra.example/vercheck.php?product=kvcan&version=1.05"_s);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    auto *label = box.findChild<QLabel *>(link);
    QVERIFY(label);
    // Each link label shows a pointing-hand cursor.
    QCOMPARE(label->cursor().shape(), Qt::PointingHandCursor);

    const kvtest::ShellRecorder shell;
    QTest::mouseClick(label, Qt::LeftButton);
    QCOMPARE(shell.urls(), QStringList{opened});
    // Other buttons, and labels that are no links, open nothing.
    QTest::mouseClick(label, Qt::RightButton);
    QTest::mouseClick(box.txHomepage, Qt::LeftButton);
    // Only the first left click opened anything; a right click and the plain homepage label added
    // nothing.
    QCOMPARE(shell.urls().size(), 1);
    // Clicking a link leaves the box open.
    QVERIFY(box.isVisible());
}

void TestAbout::aboutBoxClosesWithOk_data()
{
    QTest::addColumn<int>("key");
    QTest::addRow("Enter") << int(Qt::Key_Return);
    QTest::addRow("Escape") << int(Qt::Key_Escape);
}

void TestAbout::aboutBoxClosesWithOk()
{
    QFETCH(int, key);
    TwKelvraAbout box;
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    // Ok is the default button, so Enter presses it; Escape also ends the box as Accepted rather
    // than Rejected.
    QVERIFY(box.btOk->isDefault());
    QTest::keyClick(&box, Qt::Key(key));
    QVERIFY(!box.isVisible());
    QCOMPARE(box.result(), int(QDialog::Accepted));
}

void TestAbout::mainWindowProject()
{
    // The main window creates and owns its project info, filled with the program's name, ident,
    // version 1.05, the maker's addresses and a 128-pixel icon that also serves as the window
    // icon. Constructing the window sets the dialog caption to the project name.
    const TwKelvraCanMain w({});
    const TkvProjectInfo *info = w.ProjectInfo;
    QVERIFY(info);
    QCOMPARE(info->parent(), &w);
    QCOMPARE(info->ProjectName(), u"kelvraCan"_s);
    QCOMPARE(info->ProjectIdent(), u"kvcan"_s);
    QCOMPARE(info->VersionString(), u"1.05"_s);
    QCOMPARE(info->UpdateCheckPage(), kMakerHost + u"/vercheck.php?product=kvcan&version=1.05"_s);
    QCOMPARE(info->SupportHomepage(), kMakerHost);
    QCOMPARE(info->ProjectHomepage(), kMakerHost);
    QCOMPARE(info->SupportEMail(), kSupportEMail);
    QCOMPARE(info->ProjectIcon().size(), QSize(128, 128));
    QCOMPARE(w.windowIcon().availableSizes(), QList<QSize>{QSize(128, 128)});
    QCOMPARE(DefaultDialogCaption, u"kelvraCan"_s);
}

void TestAbout::startupMessageCarriesProjectName()
{
    QTemporaryDir dir;
    const QString file = kvtest::writeFile(dir.filePath(u"keine-liste.txt"_s), "Das ist keine Dosenliste.\r\n");
    const kvtest::ModalAnswerer answerer;
    // A start file that is no list raises exactly one message, whose title is the project name.
    const TwKelvraCanMain w({file});
    QCOMPARE(answerer.count(), 1);
    QCOMPARE(answerer.seen().constFirst().title, u"kelvraCan"_s);
}

void TestAbout::helpCommandsOpenAddresses_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("supportHomepage");
    QTest::addColumn<QString>("opened");
    // The homepage command follows the support homepage when one is set and uses the maker's host
    // otherwise; the other two commands open fixed addresses.
    QTest::addRow("maker's homepage") << u"acHelpHomepage"_s << QString() << u"http://"_s + kMakerHost;
    QTest::addRow("homepage follows the project")
        << u"acHelpHomepage"_s << u"www.anders.example/start"_s << u"http://www.anders.example/start"_s;
    QTest::addRow("beer page") << u"acHelpRuvsBier"_s << QString() << u"http://"_s + kListOwnerHost + u"/bier"_s;
    QTest::addRow("List homepage") << u"acHelpListHomepage"_s << QString() << kListAppHomepage.toString();
}

void TestAbout::helpCommandsOpenAddresses()
{
    QFETCH(QString, action);
    QFETCH(QString, supportHomepage);
    QFETCH(QString, opened);
    TwKelvraCanMain w({});
    if (!supportHomepage.isEmpty())
        w.ProjectInfo->setSupportHomepage(supportHomepage);
    const kvtest::ShellRecorder shell;
    const kvtest::ModalAnswerer answerer;
    w.findChild<QAction *>(action)->trigger();
    QCOMPARE(shell.urls(), QStringList{opened});
    // None of the commands opens a dialog.
    QCOMPARE(answerer.count(), 0);
}

void TestAbout::infoCommandShowsAboutBox()
{
    TwKelvraCanMain w({});
    // At (100, 80) the window puts the box at (150, 130), as with a plain owner.
    w.move(100, 80);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    AboutSeen seen;
    const kvtest::ModalAnswerer answerer(readAboutBox(seen));
    w.acHelpInfo->trigger();
    QCOMPARE(answerer.count(), 1);
    QCOMPARE(seen.caption, u"Info über kelvraCan"_s);
    QCOMPARE(seen.name1, u"kelvra"_s);
    QCOMPARE(seen.name2, u"Can"_s);
    QCOMPARE(seen.version, u"Version 1.05"_s);
    QCOMPARE(seen.icon, QSize(128, 128));
    QCOMPARE(seen.eMail, kSupportEMail);
    QCOMPARE(seen.url, kMakerHost);
    QVERIFY(seen.updateVisible);
    QCOMPARE(seen.place, QPoint(150, 130));
    // The notice must name the GPL version and fit its label without being cut off.
    QVERIFY2(seen.notice.contains(u"GNU GPL, Version 3 oder später"_s), qPrintable(seen.notice));
    QVERIFY(seen.noticeFits);
    // The box does not stay behind as a child of the window.
    QVERIFY(w.findChildren<TwKelvraAbout *>().isEmpty());
}

// The GPL asks an interactive program to show its licence: "Hilfe" offers
// the whole text the program carries, read with the keyboard.
void TestAbout::licenceCommandShowsTheLicence()
{
    TwKelvraCanMain w({});
    QCOMPARE(w.acHelpLicence->text(), u"Li&zenz..."_s);
    QString text;
    QString title;
    bool focused = false;
    // QVERIFY inside the lambda only returns from it; the comparisons of count and title below
    // catch a wrong widget.
    const kvtest::ModalAnswerer answerer([&](QWidget *widget) {
        auto *licence = qobject_cast<TwLicence *>(widget);
        QVERIFY(licence);
        title = licence->windowTitle();
        text = licence->edText->toPlainText();
        // Counts only when the text field has keyboard focus and carries an accessible name.
        focused = licence->edText->hasFocus() && !licence->edText->accessibleName().isEmpty();
        // Escape closes the dialog so that trigger returns.
        QTest::keyClick(licence, Qt::Key_Escape);
    });
    w.acHelpLicence->trigger();
    QCOMPARE(answerer.count(), 1);
    QCOMPARE(title, u"Lizenz"_s);
    QVERIFY(text.contains(u"GNU GENERAL PUBLIC LICENSE"_s));
    QVERIFY(text.contains(u"Version 3, 29 June 2007"_s));
    QVERIFY(focused);
    // The licence dialog is not left behind as a child of the window.
    QVERIFY(w.findChildren<TwLicence *>().isEmpty());
}

// Creates the application object that the widgets need and runs each private slot as a test, with
// init before each.
QTEST_MAIN(TestAbout)
#include "tst_about.moc"
