#include "kc_expo.h"
#include "kc_main.h"
#include "kl_inifile.h"
#include "kl_utils.h"
#include "kvtestgui.h"

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemWatcher>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <tuple>

using namespace Qt::StringLiterals;

namespace {

// Paths as the user chooses them and the dialog shows them: native.
const QString kFake = QDir::toNativeSeparators(QFileInfo(QStringLiteral(KV_FAKECONVERTER)).absoluteFilePath());
const QByteArray kScriptVariable = "KV_FAKECONVERTER_SCRIPT";

// The settings file up to its second section: the window keeps the list
// files it opened in a section of their own, after the export settings.
QByteArray firstSection(const QString &ini)
{
    const QByteArray bytes = kvtest::readFile(ini);
    const qsizetype next = bytes.indexOf("\r\n\r\n[");
    return next < 0 ? bytes : bytes.left(next + 2);
}

// Drives the real Export command: answers the conversion dialog with a
// script of clicks and checks, the file dialogs with the given paths (a null
// string cancels), and every other modal box (warnings, the error display)
// with its default button, remembering their texts.
//
// Each answer runs in the modal loop of its own widget: the dialog stays
// open while the script runs (also while the converter runs), and a file
// dialog or error box opened by the script is answered in turn.
class ExportRun
{
public:
    std::function<void(TwExportList &)> drive;
    QStringList fileAnswers;
    int unusedFileAnswers = 0;
    QStringList messages;
    QList<Qt::CursorShape> cursorsOverMessages;  // the cursor as each message came up
    int dialogsOpened = 0;

    void exec(TwKelvraCanMain &window)
    {
        const kvtest::ModalAnswerer answerer([this](QWidget *widget) { answer(widget); });
        // As a user does: a program without ".exe" is found under the
        // second filter.
        for (const QString &path : std::as_const(fileAnswers)) {
            const bool withoutExe = !path.isNull() && !QFileInfo(path).fileName().contains(u'.');
            FileChooser::setNextAnswer(path, withoutExe ? u"Alle Dateien (*)"_s : QString());
        }
        window.acFileExport->trigger();
        unusedFileAnswers = FileChooser::discardAnswers();
    }

private:
    void answer(QWidget *widget)
    {
        if (auto *dialog = qobject_cast<TwExportList *>(widget)) {
            ++dialogsOpened;
            if (drive)
                drive(*dialog);
            if (dialog->isVisible())
                dialog->reject();
        } else {
            messages.append(kvtest::labelTexts(widget).join(u'\n'));
            const QCursor *cursor = QGuiApplication::overrideCursor();
            cursorsOverMessages.append(cursor ? cursor->shape() : Qt::ArrowCursor);
            kvtest::ModalAnswerer::acceptDefault(widget);
        }
    }
};

QString textOf(const QWidget *widget)
{
    for (const char *property : {"title", "text", "plainText"}) {
        const QVariant value = widget->property(property);
        if (value.isValid())
            return value.toString();
    }
    return {};
}

}  // namespace

class TestExportDialog : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void exportNeedsALoadedList_data();
    void exportNeedsALoadedList();
    void layout_data();
    void layout();
    void dialogProperties();
    void escapeClosesWithResultOne();
    void noButtonReactsToEnter();
    void firstOpening();
    void settingsReadAtOpening_data();
    void settingsReadAtOpening();
    void convertButtonFollowsTheName();
    void choosingFilesWritesSettings();
    void cancellingWritesNothing();
    void confirmingWritesUnchangedPath();
    void conversion();
    void convertsOnlyShownRows();
    void argumentsArriveIntact_data();
    void argumentsArriveIntact();
    void output_data();
    void output();
    void showsOutputWhileTheConverterRuns();
    void longPathsShortenedInTheMiddle();
    void tellsOfReplacedCharacters();
    void converterThatCannotStart();
    void cancelsEndlessConverter_data();
    void cancelsEndlessConverter();
    void csvThatCannotBeWritten();
    void settingsThatCannotBeWritten();

private:
    std::unique_ptr<TwKelvraCanMain> windowWithList();
    void writeSettings(const QString &converter, const QString &destination, const QString &name);
    void writeScript(const QStringList &steps);
    QString path(const QString &name) const { return QDir::toNativeSeparators(m_dir->filePath(name)); }

    QString m_ini;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestExportDialog::initTestCase()
{
    m_ini = settingsFilePath();
}

void TestExportDialog::init()
{
    QFile::remove(m_ini);
    m_dir = std::make_unique<QTemporaryDir>();
    qunsetenv(kScriptVariable.constData());
}

void TestExportDialog::cleanup()
{
    QFile::remove(m_ini);
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
}

std::unique_ptr<TwKelvraCanMain> TestExportDialog::windowWithList()
{
    const QString list =
        kvtest::writeFile(path(u"bier.txt"_s),
                          kvtest::ansiFile(kvtest::listLines({{u"Pils"_s, u"Brauerei Nord"_s, u"Deutschland"_s},
                                                              {u"Lager"_s, u"Brauerei Süd"_s, u"Österreich"_s}})));
    return std::make_unique<TwKelvraCanMain>(QStringList{list});
}

void TestExportDialog::writeSettings(const QString &converter, const QString &destination, const QString &name)
{
    TIniFile ini(m_ini);
    ini.WriteString(u"Export"_s, u"Converter"_s, converter);
    ini.WriteString(u"Export"_s, u"Destination"_s, destination);
    ini.WriteString(u"Export"_s, u"Name"_s, name);
}

void TestExportDialog::writeScript(const QStringList &steps)
{
    const QString script = path(u"script.txt"_s);
    kvtest::writeFile(script, steps.join(u'\n').toUtf8() + '\n');
    qputenv(kScriptVariable.constData(), QFile::encodeName(script));
}

void TestExportDialog::exportNeedsALoadedList_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("dialogs");
    QTest::addColumn<QStringList>("messages");
    QTest::addRow("nothing loaded") << QByteArray() << 0 << QStringList{u"Es ist keine Dosenliste geladen."_s};
    // The lines of a rejected file are kept, and they count as a list.
    QTest::addRow("file with a wrong header") << QByteArray("kein Dosenkopf\r\n") << 1 << QStringList();
}

void TestExportDialog::exportNeedsALoadedList()
{
    QFETCH(QByteArray, file);
    QFETCH(int, dialogs);
    QFETCH(QStringList, messages);
    std::unique_ptr<TwKelvraCanMain> window;
    {
        // The format warning of a file that is no list.
        const kvtest::AnsweringBoxes loadWarning;
        window = std::make_unique<TwKelvraCanMain>(
            file.isNull() ? QStringList() : QStringList{kvtest::writeFile(path(u"x.txt"_s), file)});
        MessageBoxes::takeAsked();
    }
    ExportRun run;
    run.exec(*window);
    QCOMPARE(run.dialogsOpened, dialogs);
    QCOMPARE(run.messages.size(), messages.size());
    for (qsizetype i = 0; i < messages.size(); ++i)
        QVERIFY2(run.messages[i].contains(messages[i]), qPrintable(run.messages[i]));
}

void TestExportDialog::layout_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parentName");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QRect>("geometry");  // labels size themselves: only their place counts
    QTest::addColumn<QString>("text");
    const QString form = u"wExportList"_s;
    QTest::addRow("gbListDB") << u"gbListDB"_s << form << u"QGroupBox"_s << QRect(8, 8, 361, 49)
                              << u"List-Konverter (listdb.exe)"_s;
    QTest::addRow("txListDB") << u"txListDB"_s << u"gbListDB"_s << u"QLabel"_s << QRect(12, 20, 0, 0)
                              << ExePathFile(u"listdb.exe"_s);
    QTest::addRow("btListDB") << u"btListDB"_s << u"gbListDB"_s << u"QPushButton"_s << QRect(272, 16, 75, 25)
                              << u"&Auswählen..."_s;
    QTest::addRow("gbPdb") << u"gbPdb"_s << form << u"QGroupBox"_s << QRect(8, 64, 361, 49)
                           << u"List-Datenbank (.pdb)"_s;
    QTest::addRow("txPdb") << u"txPdb"_s << u"gbPdb"_s << u"QLabel"_s << QRect(12, 24, 0, 0) << u"(leer)"_s;
    QTest::addRow("btPdb") << u"btPdb"_s << u"gbPdb"_s << u"QPushButton"_s << QRect(272, 16, 75, 25) << u"Aus&wählen"_s;
    QTest::addRow("txBezeichnung") << u"txBezeichnung"_s << form << u"QLabel"_s << QRect(8, 128, 0, 0)
                                   << u"&Bezeichnung der Datenbank:"_s;
    QTest::addRow("edBezeichnung") << u"edBezeichnung"_s << form << u"QLineEdit"_s << QRect(176, 124, 193, 21)
                                   << u"Davizazavadezu"_s;
    QTest::addRow("bvLine") << u"bvLine"_s << form << u"QFrame"_s << QRect(8, 156, 361, 17) << QString();
    QTest::addRow("btClose") << u"btClose"_s << form << u"QPushButton"_s << QRect(8, 168, 75, 25) << u"&Schließen"_s;
    QTest::addRow("btConvert") << u"btConvert"_s << form << u"QPushButton"_s << QRect(92, 168, 75, 25)
                               << u"&Konvertieren"_s;
    // At first there is no converter: the output field says so.
    QTest::addRow("edOutput") << u"edOutput"_s << form << u"QPlainTextEdit"_s << QRect(8, 208, 361, 109)
                              << u"Der Konverter %1 wurde nicht gefunden. Bitte mit „Auswählen...“ den List-Konverter "
                                 "(listdb.exe) wählen."_s.arg(QDir::toNativeSeparators(ExePathFile(u"listdb.exe"_s)));
}

void TestExportDialog::layout()
{
    QFETCH(QString, name);
    QFETCH(QString, parentName);
    QFETCH(QString, className);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);
    auto window = windowWithList();
    ExportRun run;
    run.drive = [&](TwExportList &dialog) {
        const auto *widget = dialog.findChild<QWidget *>(name);
        QVERIFY(widget);
        QCOMPARE(widget->parentWidget()->objectName(), parentName);
        QVERIFY(widget->inherits(className.toLatin1().constData()));
        if (geometry.isEmpty())
            QCOMPARE(widget->pos(), geometry.topLeft());
        else
            QCOMPARE(widget->geometry(), geometry);
        // A path field shows a long path shortened, the whole as tooltip.
        QCOMPARE(kvtest::toolTipShown(widget).isEmpty() ? textOf(widget) : kvtest::toolTipShown(widget), text);
    };
    run.exec(*window);
    QCOMPARE(run.dialogsOpened, 1);
}

void TestExportDialog::dialogProperties()
{
    auto window = windowWithList();
    ExportRun run;
    run.drive = [&](TwExportList &d) {
        QCOMPARE(d.windowTitle(), u"Dosenliste in List-Datenbank konvertieren"_s);
        QCOMPARE(d.minimumSize(), QSize(377, 329));
        QCOMPARE(d.maximumSize(), QSize(377, 329));
        QCOMPARE(d.font().pixelSize(), 11);
        QCOMPARE(d.parentWidget(), window.get());
        QVERIFY(d.isModal());

        QVERIFY(d.edOutput->isReadOnly());
        QCOMPARE(d.edOutput->lineWrapMode(), QPlainTextEdit::NoWrap);
        QCOMPARE(d.edOutput->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QCOMPARE(d.edOutput->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QCOMPARE(d.txBezeichnung->buddy(), d.edBezeichnung);

        // The tab order, from the first control on and round again.
        QCOMPARE(QApplication::focusWidget(), d.btListDB);
        QList<QWidget *> order;
        QWidget *w = d.btListDB;
        do {
            order.append(w);
            do
                w = w->nextInFocusChain();
            while (!(w->focusPolicy() & Qt::TabFocus) || !w->isVisibleTo(&d));
        } while (w != d.btListDB && order.size() < 20);
        QCOMPARE(order, (QList<QWidget *>{d.btListDB, d.btPdb, d.edOutput, d.btClose, d.btConvert, d.edBezeichnung}));

        // The file dialogs as the buttons show them, here cancelled.
        d.btListDB->click();
        d.btPdb->click();
        QCOMPARE(d.dListDB->windowTitle(), u"Auswählen"_s);
        QCOMPARE(d.dListDB->acceptMode(), QFileDialog::AcceptOpen);
        QCOMPARE(d.dListDB->nameFilters(), (QStringList{u"Ausführbare Programme (*.exe)"_s, u"Alle Dateien (*)"_s}));
        QCOMPARE(d.dListDB->defaultSuffix(), u"exe"_s);
        QCOMPARE(d.dPdb->windowTitle(), u"Zieldatei auswählen"_s);
        QCOMPARE(d.dPdb->acceptMode(), QFileDialog::AcceptSave);
        QCOMPARE(d.dPdb->nameFilters(), QStringList{u"Palmdatenbanken (*.pdb)"_s});
        QCOMPARE(d.dPdb->defaultSuffix(), u"pdb"_s);
        QVERIFY(!d.dPdb->testOption(QFileDialog::DontConfirmOverwrite));
    };
    run.fileAnswers = {QString(), QString()};
    run.exec(*window);
    QCOMPARE(run.unusedFileAnswers, 0);
    QCOMPARE(run.dialogsOpened, 1);
}

// "Schließen" and Escape give modal result 1, the close box does not.
void TestExportDialog::escapeClosesWithResultOne()
{
    auto window = windowWithList();
    for (const auto &[how, result] : {std::pair{"Escape", true}, {"Schließen", true}, {"close box", false}}) {
        TwExportList dialog(window.get(), window->IniFile(), window->document());
        QTimer::singleShot(0, &dialog, [&dialog, how = QString::fromUtf8(how)] {
            if (how == u"Escape")
                QTest::keyClick(&dialog, Qt::Key_Escape);
            else if (how == u"Schließen")
                dialog.btClose->click();
            else
                dialog.close();
        });
        QCOMPARE(dialog.Execute(), result);
    }
}

void TestExportDialog::noButtonReactsToEnter()
{
    writeSettings(kFake, path(u"dosen.pdb"_s), u"Dosen"_s);
    writeScript({u"out=gelaufen"_s});
    auto window = windowWithList();
    ExportRun run;
    run.drive = [&](TwExportList &d) {
        QVERIFY(d.btConvert->isEnabled());
        for (QPushButton *button : {d.btListDB, d.btPdb, d.btClose, d.btConvert}) {
            QVERIFY(!button->autoDefault());
            QVERIFY(!button->isDefault());
        }
        for (QWidget *focus : QList<QWidget *>{d.edBezeichnung, d.btConvert, d.btClose}) {
            focus->setFocus();
            QTest::keyClick(focus, Qt::Key_Return);
            QTest::keyClick(focus, Qt::Key_Enter);
        }
        QVERIFY(d.isVisible());
        QCOMPARE(d.edOutput->toPlainText(), QString());
    };
    run.exec(*window);
    QCOMPARE(run.dialogsOpened, 1);
}

void TestExportDialog::firstOpening()
{
    auto window = windowWithList();
    ExportRun run;
    run.drive = [&](TwExportList &d) {
        QCOMPARE(d.Converter(), ExePathFile(u"listdb.exe"_s));
        QCOMPARE(kvtest::toolTipShown(d.txListDB), ExePathFile(u"listdb.exe"_s));
        QCOMPARE(d.Destination(), QString());
        QCOMPARE(d.txPdb->text(), u"(leer)"_s);
        QCOMPARE(d.DBName(), u"Davizazavadezu"_s);
        QVERIFY(!d.btConvert->isEnabled());
        // A disabled "Konvertieren" alone would not say why.
        QCOMPARE(d.edOutput->toPlainText(),
                 u"Der Konverter %1 wurde nicht gefunden. Bitte mit „Auswählen...“ den List-Konverter (listdb.exe) "
                 "wählen."_s.arg(QDir::toNativeSeparators(ExePathFile(u"listdb.exe"_s))));
    };
    run.exec(*window);
    QCOMPARE(run.dialogsOpened, 1);
    // Reading writes no export settings.
    QVERIFY(!kvtest::readFile(m_ini).contains("[Export]"));
}

void TestExportDialog::settingsReadAtOpening_data()
{
    QTest::addColumn<QString>("converter");
    QTest::addColumn<QString>("destination");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("told");  // why "Konvertieren" cannot be used; empty where it can
    const QString pdb = u"/tmp/mit Leer/Dosen 2026.pdb"_s;
    QTest::addRow("all set") << kFake << pdb << u"Meine Dosen"_s << QString();
    QTest::addRow("converter missing") << u"/nonexistent/listdb.exe"_s << pdb << u"Dosen"_s << u"nicht gefunden"_s;
    QTest::addRow("converter is a folder") << QDir::tempPath() << pdb << u"Dosen"_s << u"nicht gefunden"_s;
    QTest::addRow("stored empty converter") << QString() << pdb << u"Dosen"_s << u"Kein Konverter gewählt"_s;
    QTest::addRow("stored empty destination") << kFake << QString() << u"Dosen"_s << u"(.pdb) wählen"_s;
    QTest::addRow("stored empty name") << kFake << pdb << QString() << u"Bezeichnung"_s;
}

// A key stored with an empty value reads as empty, not as its default.
void TestExportDialog::settingsReadAtOpening()
{
    QFETCH(QString, converter);
    QFETCH(QString, destination);
    QFETCH(QString, name);
    QFETCH(QString, told);
    writeSettings(converter, destination, name);
    auto window = windowWithList();
    ExportRun run;
    run.drive = [&](TwExportList &d) {
        QCOMPARE(d.Converter(), converter);
        QCOMPARE(kvtest::toolTipShown(d.txListDB), converter);
        QCOMPARE(d.Destination(), destination);
        QCOMPARE(kvtest::toolTipShown(d.txPdb), destination);
        if (destination.isEmpty())
            QCOMPARE(d.txPdb->text(), u"(leer)"_s);
        QCOMPARE(d.edBezeichnung->text(), name);
        QCOMPARE(d.btConvert->isEnabled(), told.isEmpty());
        if (told.isEmpty())
            QCOMPARE(d.edOutput->toPlainText(), QString());
        else
            QVERIFY2(d.edOutput->toPlainText().contains(told), qPrintable(d.edOutput->toPlainText()));
    };
    run.exec(*window);
    QCOMPARE(run.dialogsOpened, 1);
}

// Fixed fault: the button used to stay enabled for an emptied name and
// disabled for a typed one.
void TestExportDialog::convertButtonFollowsTheName()
{
    writeSettings(kFake, path(u"dosen.pdb"_s), QString());
    auto window = windowWithList();
    ExportRun run;
    run.drive = [&](TwExportList &d) {
        QVERIFY(!d.btConvert->isEnabled());
        QTest::keyClicks(d.edBezeichnung, u"Bier"_s);
        QVERIFY(d.btConvert->isEnabled());
        d.edBezeichnung->selectAll();
        QTest::keyClick(d.edBezeichnung, Qt::Key_Backspace);
        QCOMPARE(d.DBName(), QString());
        QVERIFY(!d.btConvert->isEnabled());
        QTest::keyClick(d.edBezeichnung, Qt::Key_X);
        QVERIFY(d.btConvert->isEnabled());
    };
    run.exec(*window);
    QCOMPARE(run.dialogsOpened, 1);
}

void TestExportDialog::choosingFilesWritesSettings()
{
    QDir(m_dir->path()).mkdir(u"mit Leer"_s);
    const QString destination = path(u"mit Leer/Dosen 2026.pdb"_s);
    auto window = windowWithList();
    ExportRun run;
    run.fileAnswers = {kFake, destination};
    run.drive = [&](TwExportList &d) {
        QVERIFY(!d.btConvert->isEnabled());
        d.btListDB->click();
        QCOMPARE(kvtest::toolTipShown(d.txListDB), kFake);
        QCOMPARE(TIniFile(m_ini).ReadString(u"Export"_s, u"Converter"_s, u"<fehlt>"_s), kFake);
        QVERIFY(!d.btConvert->isEnabled());
        d.btPdb->click();
        QCOMPARE(kvtest::toolTipShown(d.txPdb), destination);
        QCOMPARE(TIniFile(m_ini).ReadString(u"Export"_s, u"Destination"_s, u"<fehlt>"_s), destination);
        QVERIFY(d.btConvert->isEnabled());
        // The name is stored only by a conversion.
        QCOMPARE(TIniFile(m_ini).ReadString(u"Export"_s, u"Name"_s, u"<fehlt>"_s), u"<fehlt>"_s);
    };
    run.exec(*window);
    QCOMPARE(run.unusedFileAnswers, 0);
    QCOMPARE(run.messages, QStringList());

    // The next opening starts from what was chosen.
    ExportRun again;
    again.drive = [&](TwExportList &d) {
        QCOMPARE(d.Converter(), kFake);
        QCOMPARE(d.Destination(), destination);
        QVERIFY(d.btConvert->isEnabled());
    };
    again.exec(*window);
    QCOMPARE(again.dialogsOpened, 1);
}

void TestExportDialog::cancellingWritesNothing()
{
    auto window = windowWithList();
    ExportRun run;
    run.fileAnswers = {QString(), QString()};
    run.drive = [&](TwExportList &d) {
        d.btListDB->click();
        d.btPdb->click();
        QCOMPARE(d.Converter(), ExePathFile(u"listdb.exe"_s));
        QCOMPARE(d.txPdb->text(), u"(leer)"_s);
    };
    run.exec(*window);
    QCOMPARE(run.unusedFileAnswers, 0);
    QVERIFY(!kvtest::readFile(m_ini).contains("[Export]"));
}

// Confirming a file dialog stores the path even when it did not change; the
// file dialog starts at the current path.
void TestExportDialog::confirmingWritesUnchangedPath()
{
    const QString destination = path(u"dosen.pdb"_s);
    kvtest::writeFile(m_ini,
                      "[Export]\r\nconverter = " + QFile::encodeName(kFake)
                          + "\r\ndestination = " + QFile::encodeName(destination) + "\r\n");
    auto window = windowWithList();
    ExportRun run;
    run.fileAnswers = {kFake, destination};
    QStringList initial;
    run.drive = [&](TwExportList &d) {
        d.btListDB->click();
        initial.append(d.dListDB->selectedFiles().value(0));
        d.btPdb->click();
        initial.append(d.dPdb->selectedFiles().value(0));
    };
    run.exec(*window);
    QCOMPARE(initial, (QStringList{QDir::fromNativeSeparators(kFake), QDir::fromNativeSeparators(destination)}));
    QCOMPARE(firstSection(m_ini),
             "[Export]\r\nConverter=" + QFile::encodeName(kFake) + "\r\nDestination=" + QFile::encodeName(destination)
                 + "\r\n");
}

// The whole export: CSV beside the database, converter run with it, its
// output shown, the name stored, the busy cursor while it runs.
void TestExportDialog::conversion()
{
    QDir(m_dir->path()).mkdir(u"Meine Dosen"_s);
    const QString destination = path(u"Meine Dosen/Dosen 2026.pdb"_s);
    const QString csv = path(u"Meine Dosen/Dosen 2026.csv"_s);
    const QString record = path(u"args.txt"_s);
    writeSettings(kFake, destination, u"Meine Dosen"_s);
    // The converter has begun once its process id is there; it goes on
    // when the test has seen the cursor and lets it.
    const QString begun = path(u"begun"_s);
    const QString goOn = path(u"weiter"_s);
    writeScript(
        {u"record="_s + record, u"pid="_s + begun, u"waitfor="_s + goOn, u"out=2 Dosen konvertiert.\\n"_s, u"pdb"_s});
    QFileSystemWatcher watcher({m_dir->path()});
    auto window = windowWithList();
    ExportRun run;
    Qt::CursorShape cursorWhileRunning = Qt::ArrowCursor;
    run.drive = [&](TwExportList &d) {
        d.edBezeichnung->setText(u"Dosen, meine"_s);
        connect(&watcher, &QFileSystemWatcher::directoryChanged, &d, [&] {
            if (!QFile::exists(begun) || QFile::exists(goOn))
                return;
            if (const QCursor *cursor = QGuiApplication::overrideCursor())
                cursorWhileRunning = cursor->shape();
            kvtest::writeFile(goOn, {});
        });
        d.btConvert->click();
        QCOMPARE(d.edOutput->toPlainText(), u"2 Dosen konvertiert.\n"_s);
        QVERIFY(d.isVisible());

        // A second run shows only its own output.
        writeScript({u"pdb"_s});
        d.btConvert->click();
        QCOMPARE(d.edOutput->toPlainText(), u"Export erfolgreich durchgeführt."_s);
    };
    run.exec(*window);
    QCOMPARE(run.messages, QStringList());
    QCOMPARE(cursorWhileRunning, Qt::WaitCursor);
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);

    const QStringList recorded = QString::fromUtf8(kvtest::readFile(record)).split(u'\n');
    QCOMPARE(recorded.mid(0, 3), (QStringList{u"-c"_s, destination, csv}));
    QCOMPARE(kvtest::readFile(destination), "fake pdb of " + QFile::encodeName(csv) + '\n');
    QCOMPARE(TIniFile(m_ini).ReadString(u"Export"_s, u"Name"_s, {}), u"Dosen, meine"_s);

    QCOMPARE(recorded.value(3), u"csv=present"_s);
    QVERIFY(QFile::exists(csv));
    QVERIFY(kvtest::readFile(csv).startsWith("Dosen; meine,Dose,Brauerei,"));
}

void TestExportDialog::convertsOnlyShownRows()
{
    const QString destination = path(u"dosen.pdb"_s);
    writeSettings(kFake, destination, u"Süd"_s);
    writeScript({u"pdb"_s});
    auto window = windowWithList();
    kvtest::setFilter(*window, u"süd"_s);
    ExportRun run;
    run.drive = [](TwExportList &d) { d.btConvert->click(); };
    run.exec(*window);
    QCOMPARE(run.messages, QStringList());
    const QList<QStringList> shown = {{u"Lager"_s, u"Brauerei Süd"_s, u"Österreich"_s}};
    QCOMPARE(kvtest::readFile(path(u"dosen.csv"_s)), kvtest::fileOfCans(shown, FileType::ListDbCsv, 0, u"Süd"_s));
}

void TestExportDialog::argumentsArriveIntact_data()
{
    QTest::addColumn<QString>("destination");
    QTest::addColumn<QString>("csv");
    QTest::addRow("extension replaced") << u"dosen.pdb"_s << u"dosen.csv"_s;
    QTest::addRow("extension added") << u"dosen"_s << u"dosen.csv"_s;
    QTest::addRow("blanks") << u"mit  Leer /Dosen 2026.pdb"_s << u"mit  Leer /Dosen 2026.csv"_s;
    QTest::addRow("single quotes") << u"'Zitat' x'.pdb"_s << u"'Zitat' x'.csv"_s;
    if (kvtest::fileNamesMayHold(u'"'))
        QTest::addRow("double quotes") << u"\"Zitat\" 'x'.pdb"_s << u"\"Zitat\" 'x'.csv"_s;
    QTest::addRow("option-like name") << u"-c"_s << u"-c.csv"_s;
}

// Fixed fault: the command used to be one string split at blanks.
void TestExportDialog::argumentsArriveIntact()
{
    QFETCH(QString, destination);
    QFETCH(QString, csv);
    QDir(m_dir->path()).mkdir(u"mit  Leer "_s);
    // The converter itself lives in a folder with blanks.
    QDir(m_dir->path()).mkdir(u"List Konverter"_s);
    const QString converter = path(u"List Konverter/list db"_s);
    QVERIFY(QFile::copy(kFake, converter));
    const QString record = path(u"args.txt"_s);
    writeSettings(converter, path(destination), u"Dosen"_s);
    writeScript({u"record="_s + record});
    auto window = windowWithList();
    ExportRun run;
    run.drive = [&](TwExportList &d) { d.btConvert->click(); };
    run.exec(*window);
    QCOMPARE(QString::fromUtf8(kvtest::readFile(record)).split(u'\n').mid(0, 3),
             (QStringList{u"-c"_s, path(destination), path(csv)}));
}

void TestExportDialog::output_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("shown");
    QString lines;
    for (int i = 1; i <= 40; ++i)
        lines += u"Zeile %1\n"_s.arg(i, 5, 10, QChar(u'0'));
    const QString failed = u"Der Konverter wurde mit dem Fehlercode %1 beendet."_s;
    QTest::addRow("output") << QStringList{u"out=Datenbank geschrieben.\\n"_s} << u"Datenbank geschrieben.\n"_s;
    QTest::addRow("nothing written") << QStringList{} << u"Export erfolgreich durchgeführt."_s;
    QTest::addRow("error text only") << QStringList{u"err=Fehler: Spalte fehlt\\n"_s} << u"Fehler: Spalte fehlt\n"_s;
    QTest::addRow("more than 255 bytes") << QStringList{u"lines=40"_s} << lines;
    QTest::addRow("CR LF") << QStringList{u"out=a\\r\\nb\\r\\n"_s} << u"a\nb\n"_s;
    QTest::addRow("umlauts") << QStringList{u"out=Größe ändern"_s} << u"Größe ändern"_s;
    // Fixed faults: a failing converter used to look like a success.
    QTest::addRow("failure code, nothing written") << QStringList{u"exit=3"_s} << failed.arg(3);
    QTest::addRow("failure code after output")
        << QStringList{u"out=Lese CSV\\n"_s, u"err=Fehler in Zeile 2\\n"_s, u"exit=1"_s}
        << u"Lese CSV\nFehler in Zeile 2\n"_s + failed.arg(1);
    QTest::addRow("failure code after output without line end")
        << QStringList{u"err=kaputt"_s, u"exit=2"_s} << u"kaputt\n"_s + failed.arg(2);
    QTest::addRow("killed") << QStringList{u"crash"_s} << failed.arg(kvtest::crashedExitCode());
}

void TestExportDialog::output()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, shown);
    writeSettings(kFake, path(u"dosen.pdb"_s), u"Dosen"_s);
    writeScript(steps);
    auto window = windowWithList();
    ExportRun run;
    run.drive = [&](TwExportList &d) {
        d.btConvert->click();
        QCOMPARE(d.edOutput->toPlainText(), shown);
    };
    run.exec(*window);
    QCOMPARE(run.dialogsOpened, 1);
    QCOMPARE(run.messages, QStringList());
}

// What the converter prints is there to read while it still runs, its
// umlauts in the code page console programs write.
void TestExportDialog::showsOutputWhileTheConverterRuns()
{
    const QString go = path(u"weiter"_s);
    writeSettings(kFake, path(u"dosen.pdb"_s), u"Dosen"_s);
    writeScript({u"out=Konvertierung läuft\\n"_s, u"waitfor="_s + go, u"out=fertig\\n"_s});
    auto window = windowWithList();
    ExportRun run;
    bool seenWhileRunning = false;
    run.drive = [&](TwExportList &d) {
        QTimer::singleShot(0, &d, [&] {
            seenWhileRunning =
                kvtest::waitUntil([&] { return d.edOutput->toPlainText() == u"Konvertierung läuft\n"_s; });
            kvtest::writeFile(go, {});
        });
        d.btConvert->click();
        QCOMPARE(d.edOutput->toPlainText(), u"Konvertierung läuft\nfertig\n"_s);
    };
    run.exec(*window);
    QVERIFY(seenWhileRunning);
}

// A path longer than its field keeps its start and its file name, the
// middle shortened, and shows whole as the tooltip.
void TestExportDialog::longPathsShortenedInTheMiddle()
{
    QString folder = m_dir->path();
    for (int i = 0; i < 4; ++i)
        folder += u"/Sammlung mit einem langen Ordnernamen %1"_s.arg(i);
    const QString converter = QDir::toNativeSeparators(folder + u"/listdb.exe"_s);
    const QString destination = QDir::toNativeSeparators(folder + u"/Meine Dosen 2026.pdb"_s);
    writeSettings(converter, destination, u"Dosen"_s);
    auto window = windowWithList();
    ExportRun run;
    run.drive = [&](TwExportList &d) {
        for (const auto &[label, button, whole] :
             {std::tuple{d.txListDB, d.btListDB, converter}, {d.txPdb, d.btPdb, destination}}) {
            const QString shown = label->text();
            // Qt's ellipsis, or three dots where the font lacks it.
            const QString ellipsis = shown.contains(u'…') ? u"…"_s : u"..."_s;
            QVERIFY2(shown.size() < whole.size() && shown.contains(ellipsis), qPrintable(shown));
            const QString start = shown.section(ellipsis, 0, 0);
            const QString end = shown.section(ellipsis, 1);
            QVERIFY(!start.isEmpty() && whole.startsWith(start));
            QVERIFY(!end.isEmpty() && whole.endsWith(end));
            QVERIFY(label->geometry().right() < button->geometry().left());
            QCOMPARE(kvtest::toolTipShown(label), whole);
        }
    };
    run.exec(*window);
    QCOMPARE(run.dialogsOpened, 1);
}

// Windows-1252 lacks "ů" and "🍺" of the database name: the file says "?"
// for them, and the output says so before the converter's word.
void TestExportDialog::tellsOfReplacedCharacters()
{
    writeSettings(kFake, path(u"dosen.pdb"_s), u"Dvůr 🍺"_s);
    writeScript({});
    auto window = windowWithList();
    ExportRun run;
    run.drive = [&](TwExportList &d) {
        d.btConvert->click();
        QCOMPARE(d.edOutput->toPlainText(),
                 u"2 Zeichen konnten in der ListDB-Datei nicht dargestellt werden und wurden durch ? ersetzt.\n"
                 "Export erfolgreich durchgeführt."_s);
    };
    run.exec(*window);
    QVERIFY(kvtest::readFile(path(u"dosen.csv"_s)).startsWith("Dv?r ?,Dose,Brauerei,"));
}

// Fixed fault: a converter that could not be started used to be reported as
// a successful export.
void TestExportDialog::converterThatCannotStart()
{
    QDir(m_dir->path()).mkdir(u"List Konverter"_s);
    const QString converter = path(u"List Konverter/listdb.exe"_s);
    kvtest::writeFile(converter, "kein Programm");
    const QString destination = path(u"dosen.pdb"_s);
    writeSettings(converter, destination, u"Dosen"_s);
    auto window = windowWithList();
    ExportRun run;
    run.drive = [&](TwExportList &d) {
        QVERIFY(d.btConvert->isEnabled());
        d.btConvert->click();
        QCOMPARE(d.edOutput->toPlainText(),
                 u"Der Konverter konnte nicht gestartet werden.\n\""_s + converter + u"\" -c "_s + destination + u' '
                     + path(u"dosen.csv"_s));
    };
    run.exec(*window);
    QCOMPARE(run.messages, QStringList());
}

void TestExportDialog::cancelsEndlessConverter_data()
{
    QTest::addColumn<bool>("escape");
    QTest::addRow("Abbrechen clicked") << false;
    QTest::addRow("Escape pressed") << true;
}

// A converter that never ends: while it runs, the windows take no input but
// the close button, now "Abbrechen", which asks and then ends the converter.
void TestExportDialog::cancelsEndlessConverter()
{
    QFETCH(bool, escape);
    writeSettings(kFake, path(u"dosen.pdb"_s), u"Dosen"_s);
    // The process id is written after the first output: once it is there,
    // the converter has begun, and the user cancels.
    const QString begun = path(u"begun"_s);
    writeScript({u"out=Beginne\n"_s, u"pid="_s + begun, u"sleep=600000"_s});
    QFileSystemWatcher watcher({m_dir->path()});
    auto window = windowWithList();
    ExportRun run;
    QString captionWhileRunning;
    bool enabledWhileRunning = false;
    bool busyWhileRunning = false;
    run.drive = [&](TwExportList &d) {
        connect(&watcher, &QFileSystemWatcher::directoryChanged, &d, [&] {
            if (!QFile::exists(begun) || !captionWhileRunning.isNull())
                return;
            captionWhileRunning = d.btClose->text();
            enabledWhileRunning = d.btClose->isEnabled();
            busyWhileRunning =
                QGuiApplication::overrideCursor() && QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor;
            // Input elsewhere waits: no file dialog, no second command.
            QTest::mouseClick(d.btPdb, Qt::LeftButton);
            QTest::keyClick(window.get(), Qt::Key_O, Qt::ControlModifier);
            if (escape)
                QTest::keyClick(&d, Qt::Key_Escape);
            else
                QTest::mouseClick(d.btClose, Qt::LeftButton);
        });
        d.btConvert->click();
        QCOMPARE(d.edOutput->toPlainText(), u"Beginne\nDer Konverter wurde abgebrochen."_s);
        QCOMPARE(d.btClose->text(), u"&Schließen"_s);
        QVERIFY(d.isVisible());
    };
    run.exec(*window);
    QCOMPARE(captionWhileRunning, u"&Abbrechen"_s);
    QVERIFY(enabledWhileRunning);
    QVERIFY(busyWhileRunning);
    QCOMPARE(run.messages.size(), 1);
    QVERIFY2(run.messages.constFirst().contains(u"Konverter abbrechen?"_s), qPrintable(run.messages.constFirst()));
    // The question waits for an answer: the ordinary cursor over it.
    QCOMPARE(run.cursorsOverMessages, QList<Qt::CursorShape>{Qt::ArrowCursor});
    QCOMPARE(run.dialogsOpened, 1);
}

// The CSV file cannot be created: the error display says so, the converter
// does not run, the output and the stored name stay, the dialog stays open.
void TestExportDialog::csvThatCannotBeWritten()
{
    QDir(m_dir->path()).mkdir(u"weg"_s);
    const QString destination = path(u"weg/dosen.pdb"_s);
    const QString record = path(u"args.txt"_s);
    writeSettings(kFake, destination, u"Alt"_s);
    writeScript({u"record="_s + record, u"out=gelaufen"_s});
    auto window = windowWithList();
    ExportRun run;
    run.drive = [&](TwExportList &d) {
        d.edBezeichnung->setText(u"Neu"_s);
        QDir(path(u"weg"_s)).removeRecursively();
        d.btConvert->click();
        QVERIFY(d.isVisible());
        QCOMPARE(d.edOutput->toPlainText(), QString());
    };
    run.exec(*window);
    QCOMPARE(run.messages.size(), 1);
    QVERIFY2(run.messages[0].contains(u"kann nicht erstellt werden"_s), qPrintable(run.messages[0]));
    QVERIFY(!QFile::exists(record));
    QCOMPARE(TIniFile(m_ini).ReadString(u"Export"_s, u"Name"_s, {}), u"Alt"_s);
}

// As an unprivileged user whose settings cannot be written: each write shows
// the error, the chosen values still count in this opening, and a conversion
// happens before its name fails to be stored.
void TestExportDialog::settingsThatCannotBeWritten()
{
    if (kvtest::isRoot()) {
        // The copy of this test that runs as "nobody" lies in a folder it
        // cannot write, so its settings go to a configuration folder that
        // is write-protected as well.
        QTemporaryDir config;
        QFile::setPermissions(config.path(), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
        const QByteArray old = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
        QString output;
        const int rc = kvtest::rerunUnprivileged("settingsThatCannotBeWritten", &output, {kFake});
        qputenv("XDG_CONFIG_HOME", old);
        QVERIFY2(rc == 0, qPrintable(output));
        return;
    }
    // Run directly by a user who owns the build folder: a write-protected
    // settings file beside the executable fails the same way.
    const QString ini = settingsFilePath();
    const bool besideExecutable = QFileInfo(QFileInfo(ini).absolutePath()).isWritable();
    if (besideExecutable) {
        kvtest::writeFile(ini, "[Export]\r\n");
        QFile::setPermissions(ini, QFile::ReadOwner);
    }
    const auto removeIni = qScopeGuard([&] {
        // Windows removes no read-only file.
        if (besideExecutable && QFile::setPermissions(ini, QFile::ReadOwner | QFile::WriteOwner))
            QFile::remove(ini);
    });

    const QString converter = QDir::toNativeSeparators(kvtest::companionPath(kFake));
    writeScript({u"args"_s});
    const QString destination = path(u"dosen.pdb"_s);
    auto window = windowWithList();
    ExportRun run;
    run.fileAnswers = {converter, destination};
    run.drive = [&](TwExportList &d) {
        d.btListDB->click();
        QCOMPARE(kvtest::toolTipShown(d.txListDB), converter);
        d.btPdb->click();
        QCOMPARE(kvtest::toolTipShown(d.txPdb), destination);
        QVERIFY(d.btConvert->isEnabled());
        d.btConvert->click();
        QCOMPARE(d.edOutput->toPlainText(), u"-c "_s + destination + u' ' + path(u"dosen.csv"_s) + u'\n');
        QVERIFY(d.isVisible());
    };
    run.exec(*window);
    const QString message = u"In %1 kann nicht geschrieben werden."_s.arg(QDir::toNativeSeparators(ini));
    QCOMPARE(run.messages, QStringList(3, message));
}

QTEST_MAIN(TestExportDialog)
#include "tst_exportdialog.moc"
