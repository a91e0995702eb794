// kvcan-convert: the Save command's conversions without a window, for
// collectors who keep their list up to date every night.

#include "kc_candocument.h"
#include "kc_compareolder.h"
#include "kc_download.h"
#include "kc_hosts.h"
#include "kc_markscsv.h"
#include "kc_marksstore.h"
#include "kc_messages.h"
#include "kl_consoletext.h"
#include "kl_error.h"
#include "kl_fileio.h"
#include "kl_pausepoint.h"
#include "kl_stdio.h"
#include "kl_translations.h"
#include "kl_versioninfo.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

enum ExitCode { Written = 0, InputRejected = 1, UsageError = 2, OutputFailed = 3 };

struct Options
{
    FileType format = FileType::Utf8Csv;
    QString output = u"-"_s;
    QString name;
    QString filter;
    QString newSince;   // the older edition whose new rows are written
    QString goneSince;  // the older edition whose gone rows are written
    SortOrder order;
    bool download = false;
    QString url;
    QString input;
    QString marks;            // the marks database
    bool marksNamed = false;  // by --marks
    bool withMarks = false;
    QString importMarks;  // the marks CSV to import instead of converting
    bool exportMarks = false;
};

// Whether the filter has conditions on the marks.
bool marksFiltered(const Options &options)
{
    const FilterTerms terms = parseFilterText(options.filter);
    return std::any_of(terms.cbegin(), terms.cend(), [](const FilterTerm &t) { return t.column >= ColumnCount; });
}

// Whether the run reads the marks: to write or import them, for the
// phone list, which shows them, or for the filter's conditions on them.
bool needsMarks(const Options &options)
{
    if (options.withMarks || options.exportMarks || !options.importMarks.isNull()
        || options.format == FileType::PhoneList)
        return true;
    return marksFiltered(options);
}

QString tr(const char *text)
{
    return QCoreApplication::translate("kvcan-convert", text);
}

// Every line of the text starts with the program's name.
void printError(QString text)
{
    text.replace(u'\n', u"\nkvcan-convert: "_s);
    printText(stderr, u"kvcan-convert: "_s + text + u'\n');
}

// Parses the command line; on a usage error prints it and returns the code.
std::optional<int> parseOptions(QCommandLineParser &parser, Options &options)
{
    parser.setApplicationDescription(tr("Wandelt eine Davizazavadezu in die Dateiarten des Speichern-Befehls um."));
    parser.addPositionalArgument(u"EINGABE"_s, tr("Die Dosenliste (entfällt mit --download)."));
    QStringList formatNames;
    for (const FileTypeInfo &type : fileTypes())
        formatNames.append(type.name.toString());
    const QCommandLineOption format({u"f"_s, u"format"_s},
                                    tr("Dateiart: %1 (Vorgabe: csv).").arg(formatNames.join(u", "_s)), u"FORMAT"_s,
                                    u"csv"_s);
    const QCommandLineOption output({u"o"_s, u"output"_s},
                                    tr("Die zu schreibende Datei; \"-\" schreibt auf die Standardausgabe (Vorgabe)."),
                                    u"DATEI"_s, u"-"_s);
    const QCommandLineOption name({u"n"_s, u"name"_s},
                                  tr("Datenbankname für listdb (Vorgabe: leer, also \"Ruv's Bierdosen\")."), u"NAME"_s);
    const QCommandLineOption sort({u"s"_s, u"sort"_s},
                                  tr("Die Spalte 0-9, nach der sortiert wird, wie ein Klick auf ihre Überschrift "
                                     "(Vorgabe: 0)."),
                                  u"SPALTE"_s, u"0"_s);
    const QCommandLineOption filter({u"F"_s, u"filter"_s},
                                    tr("Nur die Dosen, die zu TEXT passen, wie im Filterfeld des Programms (ohne "
                                       "Rücksicht auf Groß- und Kleinschreibung und Akzente): jedes Wort kommt in "
                                       "einer Spalte vor; spalte:wert verlangt genau diesen Wert in der Spalte, deren "
                                       "Name so beginnt (land:japan, aufbew:\"büro 1\", inv:417); \"...\" sucht "
                                       "Wörter zusammen; -wort und -spalte:wert schließen aus; nicht mit -f txt."),
                                    u"TEXT"_s);
    const QCommandLineOption descending({u"r"_s, u"descending"_s},
                                        tr("Absteigend sortieren, wie \"Ansicht\" > \"Absteigend\"; gleiche Werte "
                                           "bleiben in der Reihenfolge der Datei."));
    const QCommandLineOption byValue(u"by-value"_s,
                                     tr("Daten (MHD, Anschaffung) und Inventarnummern nach Wert, die anderen Spalten "
                                        "in deutscher Sortierfolge, leere Werte zuletzt; wie \"Ansicht\" > "
                                        "\"Daten und Nummern nach Wert\"."));
    const QCommandLineOption newSince(u"new-since"_s,
                                      tr("Nur die Dosen, die neu sind gegenüber der älteren Ausgabe ALT (einer "
                                         "Listendatei); nicht mit -f txt."),
                                      u"ALT"_s);
    const QCommandLineOption goneSince(u"gone-since"_s,
                                       tr("Statt der Liste die Dosen der älteren Ausgabe ALT schreiben, die in der "
                                          "Liste fehlen; nicht mit -f txt."),
                                       u"ALT"_s);
    const QCommandLineOption download(u"download"_s,
                                      tr("Die aktuelle Liste herunterladen wie der Download-Befehl, statt EINGABE."));
    const QCommandLineOption url(u"url"_s, tr("Mit --download: die Adresse, die statt der des Anbieters geladen wird."),
                                 u"URL"_s);
    const QCommandLineOption marks(u"marks"_s,
                                   tr("Die Datenbank der Markierungen (Vorgabe: die des Programms, %1).")
                                       .arg(QDir::toNativeSeparators(marksFilePath())),
                                   u"DATEI"_s);
    const QCommandLineOption withMarks(u"with-marks"_s,
                                       tr("Mit -f csv-all oder csv-semicolon: nach den zehn Spalten die "
                                          "Markierungen, \"Status\", \"Anzahl\", \"Zustand\" und \"Notiz\"."));
    const QCommandLineOption importMarks(u"import-marks"_s,
                                         tr("Statt umzuwandeln die Markierungen der CSV-Datei in die Datenbank "
                                            "übernehmen, den Dosen von EINGABE zugeordnet."),
                                         u"CSV"_s);
    const QCommandLineOption exportMarks(u"export-marks"_s,
                                         tr("Statt der Liste die Markierungen ihrer Dosen als CSV-Datei schreiben "
                                            "(nach -o oder auf die Standardausgabe)."));
    const QCommandLineOption help({u"h"_s, u"help"_s}, tr("Diese Hilfe anzeigen."));
    const QCommandLineOption version(u"version"_s, tr("Die Versionsnummer anzeigen."));
    parser.addOptions({format, output, name, sort, descending, byValue, filter, newSince, goneSince, download, url,
                       marks, withMarks, importMarks, exportMarks, help, version});

    const auto usage = [](const QString &text) {
        printError(text);
        printError(tr("Hilfe mit --help."));
        return std::optional<int>(UsageError);
    };
    if (!parser.parse(QCoreApplication::arguments()))
        return usage(parser.errorText());
    // "/?" is how Windows programs are asked for their help.
    if (parser.isSet(help) || parser.positionalArguments() == QStringList{u"/?"_s}) {
        printText(stdout, parser.helpText());
        return Written;
    }
    if (parser.isSet(version)) {
        printText(stdout, u"kvcan-convert "_s + TkvVersionInfo().FileVersion() + u'\n');
        return Written;
    }

    const FileTypeInfo *chosen = fileTypeNamed(parser.value(format));
    if (!chosen)
        return usage(tr("Unbekannte Dateiart \"%1\".").arg(parser.value(format)));
    bool ok = false;
    options.order.column = parser.value(sort).toInt(&ok);
    if (!ok || options.order.column < 0 || options.order.column >= ColumnCount)
        return usage(tr("Die Spalte muss zwischen 0 und 9 liegen: \"%1\".").arg(parser.value(sort)));
    if (parser.isSet(filter) && !writesRows(chosen->type))
        return usage(tr("Der Filter gilt nicht für die Dateiart %1: sie schreibt den Text der Liste unverändert.")
                         .arg(chosen->name.toString()));
    if (parser.isSet(newSince) && parser.isSet(goneSince))
        return usage(tr("--new-since und --gone-since schließen einander aus."));
    if ((parser.isSet(newSince) || parser.isSet(goneSince)) && !writesRows(chosen->type))
        return usage(tr("Ein Vergleich gilt nicht für die Dateiart %1: sie schreibt den Text der Liste unverändert.")
                         .arg(chosen->name.toString()));
    options.order.descending = parser.isSet(descending);
    options.order.byValue = parser.isSet(byValue);
    options.format = chosen->type;
    options.filter = parser.value(filter);
    options.newSince = parser.value(newSince);
    options.goneSince = parser.value(goneSince);
    options.output = parser.value(output);
    options.name = parser.value(name);
    options.download = parser.isSet(download);
    options.url = parser.value(url);

    const QStringList inputs = parser.positionalArguments();
    if (options.download ? !inputs.isEmpty() : inputs.size() != 1)
        return usage(options.download ? tr("Mit --download wird keine EINGABE angegeben.")
                                      : tr("Genau eine EINGABE wird erwartet."));
    if (parser.isSet(url) && !options.download)
        return usage(tr("--url gilt nur mit --download."));
    options.marks = parser.isSet(marks) ? parser.value(marks) : marksFilePath();
    options.marksNamed = parser.isSet(marks);
    options.withMarks = parser.isSet(withMarks);
    options.importMarks = parser.value(importMarks);
    options.exportMarks = parser.isSet(exportMarks);
    if (options.withMarks && options.format != FileType::FullCsv && options.format != FileType::SemicolonCsv)
        return usage(tr("--with-marks gilt nur mit -f csv-all oder csv-semicolon."));
    if (parser.isSet(importMarks) && options.exportMarks)
        return usage(tr("--import-marks und --export-marks schließen einander aus."));
    if ((parser.isSet(importMarks) || options.exportMarks)
        && (parser.isSet(newSince) || parser.isSet(goneSince) || options.withMarks))
        return usage(tr("--import-marks und --export-marks gelten für die Liste als Ganzes."));
    if (!options.download)
        options.input = inputs.first();
    return std::nullopt;
}

// Reads a list file with read(path), which gives whether it is a list;
// false with a German message why there is no list.
template <typename Read>
bool loadListFile(const QString &path, QString &error, Read read)
{
    // Anything else that is there (a pipe, a device, a folder) is refused
    // by the reader, with the reason.
    if (!pathExists(path)) {
        error = tr("Datei %1 nicht gefunden.").arg(path);
        return false;
    }
    try {
        if (!read(path)) {
            error = listFormatHeadline() + u' ' + listFormatMessage();
            return false;
        }
    } catch (const KvError &e) {
        error = e.message();
        return false;
    }
    return true;
}

// A list whose text a NUL character ended is converted up to it, and said
// so, naming the file (a comparison reads two). A mapped file cut short
// while it was read shows NULs where its bytes were: that is said instead,
// and the list is refused (false).
bool warnOfNul(const CanListDocument &document, const QString &path, QString &error)
{
    if (document.text().nulLine == 0)
        return true;
    try {
        document.text().lines.checkSourceUnchanged();
    } catch (const KvError &e) {
        error = e.message();
        return false;
    }
    printError(nulCharacterWarning(document.text().nulLine, path));
    return true;
}

bool loadListFile(const QString &path, FileType format, CanListDocument &document, QString &error)
{
    // The list text is the lines as read: it needs no records, nor their sort.
    const auto read = [&](const QString &file) {
        return writesRows(format) ? document.loadFile(file) : document.loadFileText(file);
    };
    if (!loadListFile(path, error, read))
        return false;
    return warnOfNul(document, path, error);
}

// Reads the older edition of a comparison, sorted in the order given.
std::shared_ptr<OlderEdition> loadOlderEdition(const QString &path, const SortOrder &order, QString &error)
{
    std::shared_ptr<OlderEdition> older;
    if (!loadListFile(path, error, [&](const QString &file) { return older = OlderEdition::read(file, order); }))
        return nullptr;
    if (!warnOfNul(older->document(), path, error))
        return nullptr;
    return older;
}

// Loads the list to convert into the document; false with a German message
// why there is none. Throws KvError when a downloaded list is too large.
bool loadList(const Options &options, CanListDocument &document, QString &error)
{
    if (!options.download)
        return loadListFile(options.input, options.format, document, error);
    ListDownloader downloader;
    ListDownload answer = downloader.get(listDownloadAddress(options.url));
    if (!answer.ok) {
        error = downloadFailedStatus() + u'\n' + downloadFailureDetails(answer.errorText, answer.address);
        return false;
    }
    // A downloaded list is written back in the 8-bit code page, as the
    // program does when no file was read.
    if (!document.loadLines(std::move(answer.lines))) {
        error = listFormatHeadline() + u' ' + listFormatMessage();
        return false;
    }
    return true;
}

// Standard output as a sink: the file goes out in blocks as it is made. A
// console window of Windows is given its characters instead (unmarked: the
// encoding of a file without byte-order mark).
class StandardOutput : public ByteSink
{
public:
    explicit StandardOutput(TextEncoding unmarked)
    {
        if (isConsoleWindow(stdout))
            m_console.emplace(stdout, unmarked);
    }
    void write(QByteArrayView bytes) override
    {
        if (m_console)
            m_console->write(bytes);
        else if (!bytes.isEmpty() && std::fwrite(bytes.data(), 1, size_t(bytes.size()), stdout) != size_t(bytes.size()))
            fail();
    }
    void finish()
    {
        if (m_console)
            m_console->finish();
        else if (std::fflush(stdout) != 0)
            fail();
    }

private:
    std::optional<ConsoleTextSink> m_console;

    [[noreturn]] static void fail()
    {
        // The system's reason: a full disk, a closed pipe.
        const int reason = errno;
        throw KvError(tr("Die Standardausgabe kann nicht geschrieben werden.")
                      + (reason != 0 ? u' ' + qt_error_string(reason) : QString()));
    }
};

// Writes the file, put in place only once check() has passed (it throws
// otherwise); returns how many characters were replaced by "?".
qsizetype writeOutput(const Options &options, const CanListDocument &document, const std::function<void()> &check)
{
    if (options.exportMarks) {
        const QByteArray csv = marksCsv(document.marks().csvRows(document.list()));
        if (options.output == u"-" || ownDescriptorNamed(options.output) == 1) {
            StandardOutput out(TextEncoding::Utf8);
            out.write(csv);
            check();
            out.finish();
        } else {
            check();
            writeFileAtomically(options.output, csv);
        }
        return 0;
    }
    // Its own standard output by name (-o /dev/stdout), or "-o CON" in the
    // console window, is standard output by another name.
    if (options.output == u"-" || ownDescriptorNamed(options.output) == 1
        || (namesConsoleWindow(options.output) && isConsoleWindow(stdout))) {
        const bool ansi = options.format == FileType::ListDbCsv
            || (options.format == FileType::ListText && document.text().encoding == TextEncoding::Ansi);
        StandardOutput out(ansi ? TextEncoding::Ansi : TextEncoding::Utf8);
        const qsizetype replaced = document.write(options.format, out, options.name);
        check();
        out.finish();
        return replaced;
    }
    return document.writeFile(options.format, options.output, options.name, check);
}

// Whether the output goes to a file that is put in place at the end (not
// to standard output, a pipe or a device), so that nothing is written if
// the input changes while it is converted.
bool writesFileAtTheEnd(const Options &options)
{
    const QFileInfo target(options.output);
    return options.output != u"-" && ownDescriptorNamed(options.output) < 0 && (!target.exists() || target.isFile());
}

// For the tests: KVCAN_CONVERT_PAUSE names a pause point (see
// kl_pausepoint.h) where the converter says "pause NAME" on standard error
// and waits for a line on standard input, so that a test can change the
// world right there without waiting on a clock.
void pauseWhereTestsAsk()
{
    const QByteArray wanted = qgetenv("KVCAN_CONVERT_PAUSE");
    if (wanted.isEmpty())
        return;
    setPausePointHandler([wanted](const char *name) {
        if (wanted != name)
            return;
        std::fprintf(stderr, "pause %s\n", name);
        std::fflush(stderr);
        for (int c = std::getchar(); c != EOF && c != '\n'; c = std::getchar()) {}
    });
}

// Takes the marks of the CSV file into the database, attached to the cans
// of the list, and says how many found a can.
int importMarks(const Options &options, CanListDocument &document, MarkStore &store)
{
    const MarksCsvRead read = readMarksCsv(options.importMarks);
    if (!read.error.isEmpty()) {
        printError(read.error);
        return InputRejected;
    }
    try {
        const ListMarks::Imported imported = document.marks().import(store, document.list(), read.rows);
        printText(stdout,
                  tr("%1 Markierungen übernommen, %2 ohne Dose.\n").arg(imported.taken).arg(imported.withoutCan));
    } catch (...) {
        printError(currentErrorText());
        return OutputFailed;
    }
    return Written;
}

}  // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    prepareStandardStreams();
    QCoreApplication::setApplicationName(u"kvcan-convert"_s);
    installQtGermanTranslations();

    Options options;
    QCommandLineParser parser;
    if (const std::optional<int> code = parseOptions(parser, options))
        return *code;
    pauseWhereTestsAsk();

    // The lists are read straight from the system's file cache instead of
    // being copied; the output is put in place only if they did not change
    // meanwhile.
    if (!options.download && writesFileAtTheEnd(options))
        setFileReading(FileReading::Map);

    // Memory running out is an error like any other: said, and the status
    // tells in which step.
    CanListDocument document;
    // With a comparison, the rows written are the new ones of the list or
    // the gone ones of the older edition; sort and filter apply to them.
    std::shared_ptr<OlderEdition> older;
    CanListDocument *written = &document;
    std::unique_ptr<MarkStore> store;
    try {
        document.setSortOrder(options.order);
        QString error;
        if (!loadList(options, document, error)) {
            printError(error);
            return InputRejected;
        }
        const QString &olderFile = options.newSince.isNull() ? options.goneSince : options.newSince;
        if (!olderFile.isNull()) {
            // The older edition's rows are written only when they are the
            // gone ones; for the new ones its order would be sorted for nothing.
            const SortOrder olderOrder = options.goneSince.isNull() ? SortOrder::fileOrder() : options.order;
            older = loadOlderEdition(olderFile, olderOrder, error);
            if (!older) {
                printError(error);
                return InputRejected;
            }
            document.compareWith(older);
            if (options.goneSince.isNull())
                document.setShowsOnlyNew(true);
            else
                written = &older->document();
        }
        if (needsMarks(options)) {
            // Only an import writes into the database.
            store = std::make_unique<MarkStore>(options.marks, options.importMarks.isNull());
            if (!written->loadMarks(*store)) {
                printError(store->problem());
                // The phone list shows the marks beside the cans; without
                // them it is still the whole list, unless the run asked for
                // the marks by name.
                if (options.format != FileType::PhoneList || options.marksNamed || marksFiltered(options))
                    return InputRejected;
            }
            written->setWritesMarks(options.withMarks);
        }
        written->setFilterText(options.filter);
    } catch (...) {
        printError(currentErrorText());
        return InputRejected;
    }
    pausePoint("read");
    if (!options.importMarks.isNull())
        return importMarks(options, document, *store);
    bool inputChanged = false;
    const auto checkInputs = [&] {
        inputChanged = true;
        document.text().lines.checkSourceUnchanged();
        if (older)
            older->document().text().lines.checkSourceUnchanged();
        inputChanged = false;
    };
    try {
        if (const qsizetype replaced = writeOutput(options, *written, checkInputs))
            printError(replacedCharactersMessage(replaced));
    } catch (...) {
        QString error = currentErrorText();
        // A mapped list cut short under the writer makes the write of its
        // bytes fail (EFAULT) instead of showing NULs: the list is to blame,
        // not the output.
        if (!inputChanged) {
            try {
                checkInputs();
            } catch (...) {
                error = currentErrorText();
            }
        }
        printError(error);
        return inputChanged ? InputRejected : OutputFailed;
    }
    return Written;
}
