// kvcan-convert: the Save command's conversions without a window, for
// collectors who keep their list up to date every night.

#include "kc_candocument.h"
#include "kc_compareolder.h"
#include "kc_download.h"
#include "kc_messages.h"
#include "kl_error.h"
#include "kl_fileio.h"
#include "kl_stdio.h"
#include "kl_translations.h"
#include "kl_versioninfo.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>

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
};

QString tr(const char *text)
{
    return QCoreApplication::translate("kvcan-convert", text);
}

void printError(const QString &text)
{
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
    const QCommandLineOption help({u"h"_s, u"help"_s}, tr("Diese Hilfe anzeigen."));
    const QCommandLineOption version(u"version"_s, tr("Die Versionsnummer anzeigen."));
    parser.addOptions(
        {format, output, name, sort, descending, byValue, filter, newSince, goneSince, download, url, help, version});

    const auto usage = [](const QString &text) {
        printError(text);
        printError(tr("Hilfe mit --help."));
        return std::optional<int>(UsageError);
    };
    if (!parser.parse(QCoreApplication::arguments()))
        return usage(parser.errorText());
    if (parser.isSet(help)) {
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
    if (!QFileInfo::exists(path)) {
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
// so, naming the file (a comparison reads two).
void warnOfNul(const CanListDocument &document, const QString &path)
{
    if (document.text().nulLine > 0)
        printError(nulCharacterWarning(document.text().nulLine, path));
}

bool loadListFile(const QString &path, FileType format, CanListDocument &document, QString &error)
{
    // The list text is the lines as read: it needs no records, nor their sort.
    const auto read = [&](const QString &file) {
        return writesRows(format) ? document.loadFile(file) : document.loadFileText(file);
    };
    if (!loadListFile(path, error, read))
        return false;
    warnOfNul(document, path);
    return true;
}

// Reads the older edition of a comparison, sorted in the order given.
std::shared_ptr<OlderEdition> loadOlderEdition(const QString &path, const SortOrder &order, QString &error)
{
    std::shared_ptr<OlderEdition> older;
    if (!loadListFile(path, error, [&](const QString &file) { return older = OlderEdition::read(file, order); }))
        return nullptr;
    warnOfNul(older->document(), path);
    return older;
}

// Loads the list to convert into the document; false with a German message
// why there is none. Throws KvError when a downloaded list is too large.
bool loadList(const Options &options, CanListDocument &document, QString &error)
{
    if (!options.download)
        return loadListFile(options.input, options.format, document, error);
    ListDownloader downloader;
    ListDownload answer = downloader.get(listDownloadUrl(options.url));
    if (!answer.ok) {
        error = downloadFailedHeadline() + u' ' + downloadFailedMessage() + u' ' + answer.errorText;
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

// Standard output as a sink: the file goes out in blocks as it is made.
class StandardOutput : public ByteSink
{
public:
    void write(QByteArrayView bytes) override
    {
        if (!bytes.isEmpty() && std::fwrite(bytes.data(), 1, size_t(bytes.size()), stdout) != size_t(bytes.size()))
            fail();
    }
    void finish()
    {
        if (std::fflush(stdout) != 0)
            fail();
    }

private:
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
    if (options.output == u"-") {
        StandardOutput out;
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
    return options.output != u"-" && (!target.exists() || target.isFile());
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
    try {
        document.setSortOrder(options.order);
        QString error;
        if (!loadList(options, document, error)) {
            printError(error);
            return InputRejected;
        }
        const QString &olderFile = options.newSince.isNull() ? options.goneSince : options.newSince;
        if (!olderFile.isNull()) {
            older = loadOlderEdition(olderFile, options.order, error);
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
        written->setFilterText(options.filter);
    } catch (...) {
        printError(currentErrorText());
        return InputRejected;
    }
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
        printError(currentErrorText());
        return inputChanged ? InputRejected : OutputFailed;
    }
    return Written;
}
