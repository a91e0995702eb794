#include "kc_application.h"
#include "kc_candocument.h"
#include "kc_main.h"
#include "kl_inifile.h"
#include "kl_msgbx.h"
#include "kvtestgui.h"

#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

const QString kNotRegular = u"Das ist keine gewöhnliche Datei, sondern eine Pipe, ein Gerät oder ein Socket."_s;
const QString kNoReader = u"Kein Programm liest aus der Pipe."_s;

QString converter()
{
    return QStringLiteral(KV_CONVERT);
}

bool isPipe(const QString &path)
{
    struct stat status = {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 && S_ISFIFO(status.st_mode);
}

// The texts of the messages answered since the last look.
QStringList messages()
{
    QStringList texts;
    for (const MessageBoxes::Asked &box : MessageBoxes::takeAsked())
        texts.append(box.text);
    return texts;
}

}  // namespace

// Pipes and devices where a list file or a file to write is expected: a
// pipe without its other end would make the program wait for ever, a pipe
// or /dev/zero would give bytes without end. They are refused at once with
// the reason, in the window and in kvcan-convert alike.
class TestSpecialFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void windowOpensRegularFilesOnly_data();
    void windowOpensRegularFilesOnly();
    void recentFileThatIsNoRegularFileIsDisabled();
    void windowStartsWhateverTheSettingsFile_data();
    void windowStartsWhateverTheSettingsFile();
    void pdfIntoPipeWithoutReader();
    void converterReadsRegularFilesOnly_data();
    void converterReadsRegularFilesOnly();
    void converterIntoPipeWithoutReader();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
    QString m_list;
    QString m_fifo;
    QString m_device;  // a link to /dev/zero
};

void TestSpecialFiles::initTestCase()
{
    setUpApplication();
    MessageBoxes::setUnasked(MessageBoxes::Unasked::Fail);
    QVERIFY(m_dir.isValid());
    m_list = kvtest::writeFile(path(u"liste.txt"_s),
                               kvtest::ansiFile(kvtest::listLines({{u"Pils"_s, u"Brauerei"_s}, {u"Alt"_s}})));
    // No program ever opens it: reading or writing it would wait for ever.
    // Named as a list, so that the file dialogs add no extension.
    m_fifo = path(u"rohr.txt"_s);
    QCOMPARE(::mkfifo(QFile::encodeName(m_fifo).constData(), 0600), 0);
    m_device = path(u"geraet.txt"_s);
    QVERIFY(QFile::link(u"/dev/zero"_s, m_device));
}

void TestSpecialFiles::windowOpensRegularFilesOnly_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("file");
    for (const char *command : {"open", "drop", "compare", "command line"}) {
        QTest::addRow("%s, pipe without writer", command) << QString::fromLatin1(command) << u"pipe"_s;
        QTest::addRow("%s, endless device", command) << QString::fromLatin1(command) << u"device"_s;
    }
}

void TestSpecialFiles::windowOpensRegularFilesOnly()
{
    QFETCH(QString, command);
    QFETCH(QString, file);
    const QString target = file == u"pipe" ? m_fifo : m_device;
    const QString refusal = u"Datei %1 kann nicht geöffnet werden. %2"_s.arg(target, kNotRegular);

    MessageBoxes::setNextAnswer(MessageBoxes::Enter);
    if (command == u"command line") {
        TwKelvraCanMain w({target});
        QCOMPARE(messages(), QStringList{refusal});
        QCOMPARE(w.document().view().rowCount(), 0);
        return;
    }
    TwKelvraCanMain w({m_list});
    QCOMPARE(w.document().view().rowCount(), 2);
    QStringList shown;
    if (command == u"open") {
        FileChooser::setNextAnswer(target);
        kvtest::action(w, "acFileOpen")->trigger();
    } else if (command == u"compare") {
        FileChooser::setNextAnswer(target);
        kvtest::action(w, "acFileCompare")->trigger();
    } else {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(target)});
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // Straight to the window, as Qt's drag manager hands it a drop.
        static_cast<QObject &>(w).event(&drop);
        QVERIFY(drop.isAccepted());
        // The file is opened once the drop has ended.
        QTRY_VERIFY((shown += messages(), !shown.isEmpty()));
    }
    shown += messages();
    QCOMPARE(shown, QStringList{refusal});
    // The open list stays, as for any file that cannot be read.
    QCOMPARE(w.document().view().rowCount(), 2);
    QVERIFY(!w.document().isCompared());
}

// The recent files' menu offers only the entries it can open.
void TestSpecialFiles::recentFileThatIsNoRegularFileIsDisabled()
{
    const QString settings = settingsFilePath();
    TIniFile(settings).WriteStrings(u"Zuletzt"_s, {{u"Datei1"_s, m_fifo}, {u"Datei2"_s, m_list}});
    const auto forget = qScopeGuard([&] { QFile::remove(settings); });
    TwKelvraCanMain w({});
    Q_EMIT kvtest::child<QMenu>(w, "miFile")->aboutToShow();
    const QList<QAction *> entries = kvtest::child<QMenu>(w, "miRecent")->actions();
    QVERIFY(entries.size() >= 2);
    QVERIFY2(entries[0]->text().endsWith(m_fifo) && !entries[0]->isEnabled(), qPrintable(entries[0]->text()));
    QVERIFY2(entries[1]->text().endsWith(m_list) && entries[1]->isEnabled(), qPrintable(entries[1]->text()));
}

// The settings file as a pipe (the window never appeared), a link to
// /dev/zero (the program aborted) or a file of megabytes (seconds for the
// start and each opening of the file menu): the window opens with the
// defaults, says once why, and never writes the file.
void TestSpecialFiles::windowStartsWhateverTheSettingsFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("refusal");   // %1: the file
    QTest::addColumn<QString>("notSaved");  // when a choice of the menu "Ansicht" is to be kept
    const QString notRegular = u"Die Einstellungsdatei %1 ist keine gewöhnliche Datei und wird nicht gelesen. Das "
                               "Programm arbeitet mit seinen Vorgaben und schreibt nichts in diese Datei."_s;
    const QString notRegularSaved =
        u"Die Datei %1 ist keine gewöhnliche Datei; die Einstellung wird darin nicht gespeichert."_s;
    QTest::addRow("pipe without writer") << u"pipe"_s << notRegular << notRegularSaved;
    QTest::addRow("link to an endless device") << u"device"_s << notRegular << notRegularSaved;
    QTest::addRow("2 MB") << u"large"_s
                          << u"Die Einstellungsdatei %1 ist größer als 1 MiB und wird nicht gelesen. Das Programm "
                             "arbeitet mit seinen Vorgaben und schreibt nichts in diese Datei."_s
                          << u"Die Datei %1 ist größer als 1 MiB; die Einstellung wird darin nicht gespeichert."_s;
}

void TestSpecialFiles::windowStartsWhateverTheSettingsFile()
{
    QFETCH(QString, kind);
    QFETCH(QString, refusal);
    QFETCH(QString, notSaved);
    const QString settings = settingsFilePath();
    QFile::remove(settings);
    const auto forget = qScopeGuard([&] { QFile::remove(settings); });
    if (kind == u"pipe")
        QCOMPARE(::mkfifo(QFile::encodeName(settings).constData(), 0600), 0);
    else if (kind == u"device")
        QVERIFY(QFile::link(u"/dev/zero"_s, settings));
    else
        kvtest::writeFile(settings, "[Ansicht]\r\nAbsteigend=1\r\n" + QByteArray(2'000'000, ';'));
    const QByteArray before = QFileInfo(settings).isFile() ? kvtest::readFile(settings) : QByteArray();

    // The refusal as the window opens, then the choice that is not kept.
    MessageBoxes::setNextAnswer(MessageBoxes::Enter);
    MessageBoxes::setNextAnswer(MessageBoxes::Enter);
    {
        TwKelvraCanMain w({m_list});
        const QList<MessageBoxes::Asked> refused = MessageBoxes::takeAsked();
        QCOMPARE(refused.size(), 1);
        QCOMPARE(refused.first().headline, u"Warnung"_s);
        QCOMPARE(refused.first().text, refusal.arg(settings));
        // The defaults: ascending, although the large file says otherwise.
        QCOMPARE(kvtest::columnTexts(w, 0), (QStringList{u"Alt"_s, u"Pils"_s}));
        Q_EMIT kvtest::child<QMenu>(w, "miFile")->aboutToShow();
        // A choice the user makes is sorted by, and the user is told that it
        // is not kept.
        kvtest::action(w, "acViewDescending")->trigger();
        QCOMPARE(kvtest::columnTexts(w, 0), (QStringList{u"Pils"_s, u"Alt"_s}));
        QCOMPARE(messages(), QStringList{notSaved.arg(settings)});
        // What the window remembers on its own (the list opened, its layout
        // when it closes) it quietly forgets.
        w.close();
    }
    QCOMPARE(messages(), QStringList());
    if (kind == u"pipe")
        QVERIFY(isPipe(settings));
    else if (kind == u"device")
        QCOMPARE(QFileInfo(settings).symLinkTarget(), u"/dev/zero"_s);
    else
        QCOMPARE(kvtest::readFile(settings), before);
}

void TestSpecialFiles::cleanup()
{
    MessageBoxes::takeAsked();
    QCOMPARE(MessageBoxes::discardAnswers(), 0);
}

// Saving into a pipe that nobody reads would wait for ever.
void TestSpecialFiles::pdfIntoPipeWithoutReader()
{
    TwKelvraCanMain w({m_list});
    FileChooser::setNextAnswer(m_fifo);
    MessageBoxes::setNextAnswer(MessageBoxes::Enter);
    kvtest::action(w, "acFilePdf")->trigger();
    QCOMPARE(messages(), QStringList{u"Datei \"%1\" kann nicht erstellt werden. %2"_s.arg(m_fifo, kNoReader)});
    QVERIFY(isPipe(m_fifo));
}

// A pipe, a device or the pipe of a process substitution ("<(...)") as the
// list or the older edition: refused with the reason, not reported missing.
void TestSpecialFiles::converterReadsRegularFilesOnly_data()
{
    QTest::addColumn<QString>("script");   // for bash -c, with $0 the converter, $1 the list, $2 the pipe
    QTest::addColumn<QString>("refused");  // the file named in the message; empty: /dev/fd/…
    QTest::addColumn<QString>("reason");
    QTest::addRow("list: pipe without writer") << u"exec \"$0\" \"$2\""_s << m_fifo << kNotRegular;
    QTest::addRow("list: device") << u"exec \"$0\" /dev/zero"_s << u"/dev/zero"_s << kNotRegular;
    QTest::addRow("list: process substitution") << u"exec \"$0\" <(cat \"$1\")"_s << QString() << kNotRegular;
    QTest::addRow("older: pipe without writer") << u"exec \"$0\" --new-since \"$2\" \"$1\""_s << m_fifo << kNotRegular;
    QTest::addRow("older: device") << u"exec \"$0\" --gone-since /dev/null \"$1\""_s << u"/dev/null"_s << kNotRegular;
    QTest::addRow("older: process substitution")
        << u"exec \"$0\" --new-since <(cat \"$1\") \"$1\""_s << QString() << kNotRegular;
    QTest::addRow("older: folder") << u"exec \"$0\" --new-since \"${1%/*}\" \"$1\""_s << m_dir.path()
                                   << u"Das ist ein Ordner."_s;
}

void TestSpecialFiles::converterReadsRegularFilesOnly()
{
    QFETCH(QString, script);
    QFETCH(QString, refused);
    QFETCH(QString, reason);
    const kvtest::ProgramRun run = kvtest::runProgram(u"bash"_s, {u"-c"_s, script, converter(), m_list, m_fifo});
    QCOMPARE(run.exitCode, 1);
    QVERIFY(run.out.isEmpty());
    const QString prefix = u"kvcan-convert: Datei "_s;
    const QString suffix = u" kann nicht geöffnet werden. %1\n"_s.arg(reason);
    QVERIFY2(run.err.startsWith(prefix) && run.err.endsWith(suffix), qPrintable(run.err));
    const QString named = run.err.sliced(prefix.size()).chopped(suffix.size());
    if (refused.isEmpty())
        QVERIFY2(named.startsWith(u"/dev/fd/"_s) || named.startsWith(u"/proc/"_s), qPrintable(named));
    else
        QCOMPARE(named, refused);
    QVERIFY(isPipe(m_fifo));
}

void TestSpecialFiles::converterIntoPipeWithoutReader()
{
    const kvtest::ProgramRun run = kvtest::runProgram(converter(), {m_list, u"-o"_s, m_fifo});
    QCOMPARE(run.exitCode, 3);
    QCOMPARE(run.err, u"kvcan-convert: Datei \"%1\" kann nicht erstellt werden. %2\n"_s.arg(m_fifo, kNoReader));
    QVERIFY(isPipe(m_fifo));
}

QTEST_MAIN(TestSpecialFiles)
#include "tst_specialfiles.moc"
