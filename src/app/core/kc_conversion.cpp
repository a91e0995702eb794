/*
 * Reads and writes the export dialog's three settings, says why a conversion cannot start, and
 * carries one run of the ListDB converter. The CSV path is the destination with its extension
 * changed, the arguments pass both after "-c", and report turns the run's exit code and output
 * into the dialog's text.
 */
#include "kc_conversion.h"

#include "kc_candocument.h"
#include "kl_inifile.h"
#include "kl_utils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

const QString kSection = u"Export"_s;
const QString kConverterKey = u"Converter"_s;
const QString kDestinationKey = u"Destination"_s;
const QString kNameKey = u"Name"_s;

QString tr(const char *text)
{
    return QCoreApplication::translate("TwExportList", text);
}

}  // namespace

ConversionSettings ConversionSettings::read(const TIniFile &ini)
{
    return {ini.ReadString(kSection, kConverterKey, ExePathFile(u"listdb.exe"_s)),
            ini.ReadString(kSection, kDestinationKey, QString()),
            ini.ReadString(kSection, kNameKey, u"Davizazavadezu"_s)};
}

void ConversionSettings::writeConverter(TIniFile &ini, const QString &value)
{
    ini.WriteString(kSection, kConverterKey, value);
}

void ConversionSettings::writeDestination(TIniFile &ini, const QString &value)
{
    ini.WriteString(kSection, kDestinationKey, value);
}

void ConversionSettings::writeName(TIniFile &ini, const QString &value)
{
    ini.WriteString(kSection, kNameKey, value);
}

// The checks run in order and the first that fails gives the text, so an empty converter is
// reported even when destination and name are empty too.
QString conversionBlocker(const QString &converter, const QString &destination, const QString &name)
{
    if (converter.isEmpty())
        return tr("Kein Konverter gewählt. Bitte mit „Auswählen...“ den List-Konverter (listdb.exe) wählen.");
    if (!QFileInfo(converter).isFile())
        return tr("Der Konverter %1 wurde nicht gefunden. Bitte mit „Auswählen...“ den List-Konverter (listdb.exe) "
                  "wählen.")
            .arg(QDir::toNativeSeparators(converter));
    if (destination.isEmpty())
        return tr("Bitte mit „Auswählen“ die List-Datenbank (.pdb) wählen, die entstehen soll.");
    if (name.isEmpty())
        return tr("Bitte die Bezeichnung der Datenbank eingeben.");
    return {};
}

ListDbConversion::ListDbConversion(QString converter, QString destination, QString dbName)
    : m_converter(std::move(converter)), m_destination(std::move(destination)), m_dbName(std::move(dbName))
{
}

QString ListDbConversion::csvPath() const
{
    return ChangeFileExt(m_destination, u".csv"_s);
}

// For destination "C:\db\cans.pdb" the arguments are "-c", that path and "C:\db\cans.csv".
QStringList ListDbConversion::arguments() const
{
    return {u"-c"_s, m_destination, csvPath()};
}

QString ListDbConversion::commandLine() const
{
    return CommandLineText(m_converter, arguments());
}

qsizetype ListDbConversion::writeCsv(const CanListDocument &document) const
{
    return document.writeFile(FileType::ListDbCsv, csvPath(), m_dbName);
}

QString ListDbConversion::report(int exitCode, QString output, bool cancelled) const
{
    // Line ends are unified first, so a converter's "\r\n" neither doubles nor hides the newline
    // that followedBy checks for.
    output.replace(u"\r\n"_s, u"\n"_s);
    // Our words on a line of their own after the converter's.
    const auto followedBy = [&output](const QString &ours) {
        if (!output.isEmpty() && !output.endsWith(u'\n'))
            output += u'\n';
        return output + ours;
    };
    // Cancelled wins over any exit code.
    if (cancelled)
        return followedBy(tr("Der Konverter wurde abgebrochen."));
    // Before a converter that was not started go our words why (a batch
    // file whose arguments cmd.exe would change).
    if (exitCode == -1)
        return followedBy(tr("Der Konverter konnte nicht gestartet werden.") + u'\n' + commandLine());
    // Success with output returns the output as it is; only silent success gets our own words.
    if (output.isEmpty() && exitCode == 0)
        return tr("Export erfolgreich durchgeführt.");
    if (exitCode == 0)
        return output;
    // Exit code 3 with output "bad\r\n" gives "bad\n" followed by the sentence with 3, with no
    // newline added, since the output already ends in one.
    return followedBy(tr("Der Konverter wurde mit dem Fehlercode %1 beendet.").arg(exitCode));
}
