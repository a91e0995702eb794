#pragma once

#include "kc_canview.h"
#include "kl_bytesink.h"
#include "kl_textcodec.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

// The files the list is saved as. Every line, the last one included, ends
// with CR LF; the CSV files hold the rows of a view, in the view's order.
// Each writer passes the file to a sink in blocks as it makes them, so that
// a large file is never held whole.

// The raw lines in the encoding they were read in, with its byte-order mark.
// Lines that Windows-1252 cannot hold are written as UTF-8 with its mark
// instead, so that nothing is lost and the loader reads them back unchanged.
void writeListTextFile(const LoadedText &text, ByteSink &out);

// UTF-8 with byte-order mark: the header "Bezeichnung", "Brauerei", "Ort",
// "Land", then caption, brewery, place and country of each row; every cell
// in double quotes, a quote inside doubled.
void writeUtf8CsvFile(const CanView &rows, ByteSink &out);

// Columns that the files of all columns write after the ten (what the
// user noted about the cans), as plain data: their headers and, per record
// of the list and column, the number of the cell's text among texts.
struct ExtraColumns
{
    QStringList headers;
    QStringList texts{QString()};  // 0: the empty text
    std::vector<quint32> cells;    // record * headers.size() + column -> text
    bool isEmpty() const { return headers.isEmpty(); }
};

// Like writeUtf8CsvFile, but all ten columns under the list's column headers.
void writeFullCsvFile(const CanView &rows, ByteSink &out);
// The same with the extra columns after the ten.
void writeFullCsvFileWith(const CanView &rows, const ExtraColumns &extra, ByteSink &out);

// Like writeFullCsvFile, but the cells separated by semicolons: spreadsheets in a
// German locale, where the comma is the decimal sign, split a file opened by
// a double click only at semicolons. The byte-order mark tells them UTF-8.
// A value that a spreadsheet would run as a formula (it begins with "=",
// "+", "-" or "@") is written with an apostrophe in front.
void writeSemicolonCsvFile(const CanView &rows, ByteSink &out);
void writeSemicolonCsvFileWith(const CanView &rows, const ExtraColumns &extra, ByteSink &out);

// The import file of the ListDB converter, in Windows-1252 (a character it
// cannot hold becomes "?"): a header line with the database name (default
// "Ruv's Bierdosen"), "Dose", "Brauerei" and fifteen country categories,
// then one line per row. The format has no quoting, so commas in the cells
// that would shift the cells behind them become semicolons. Returns how many
// characters were replaced by "?".
qsizetype writeListDbCsvFile(const CanView &rows, const QString &dbName, ByteSink &out);

// The text with every comma replaced by a semicolon.
QString ReplaceCommas(QStringView Text);
