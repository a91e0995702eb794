#pragma once

#include <QString>
#include <QStringList>

class CanListDocument;
class TIniFile;

// The choices of the conversion dialog as the settings file keeps them
// (section "Export"): the converter program, the database to produce and
// the database's name.
struct ConversionSettings
{
    QString converter;
    QString destination;
    QString name;

    static ConversionSettings read(const TIniFile &ini);
    // Each writes its one key at once (throws KvError when it cannot).
    static void writeConverter(TIniFile &ini, const QString &value);
    static void writeDestination(TIniFile &ini, const QString &value);
    static void writeName(TIniFile &ini, const QString &value);
};

// Why a conversion cannot be started with these choices, in the user's
// words (the converter not found, no database chosen, no name); empty
// where it can.
QString conversionBlocker(const QString &converter, const QString &destination, const QString &name);

// One conversion of the list into a handheld database: the ListDB CSV file
// is written beside the database (its extension replaced by ".csv") and the
// converter is run as "converter -c database csvfile".
class ListDbConversion
{
public:
    ListDbConversion(QString converter, QString destination, QString dbName);

    QString csvPath() const;
    // A list, never one string split at blanks: paths with blanks or quotes
    // reach the converter intact.
    QStringList arguments() const;
    // The command as a user reads it.
    QString commandLine() const;

    // Writes the ListDB CSV file of the document's shown rows (throws
    // KvError); returns how many characters were replaced by "?".
    qsizetype writeCsv(const CanListDocument &document) const;

    // What the dialog shows after a run: the converter's own words where it
    // had any, and ours for a converter that could not start (exitCode -1),
    // that was cancelled or that failed without a word, so a failure never
    // looks like success.
    QString report(int exitCode, QString output, bool cancelled = false) const;

private:
    QString m_converter;
    QString m_destination;
    QString m_dbName;
};
