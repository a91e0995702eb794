#pragma once

// Reads a workbook back as a spreadsheet would, on every platform: its
// zip container with zlib, its sheet, styles and properties with Qt's XML
// reader. Only what the program's workbooks use is read.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace kvtest {

// The files of a zip archive by name; empty when it is not one.
QHash<QString, QByteArray> unzip(const QByteArray &archive);

struct WorkbookCell
{
    QString value;
    bool text = false;        // a string, not a number, a formula or a boolean
    bool textFormat = false;  // its number format is "@" (text)
    bool bold = false;
};

struct Workbook
{
    bool read = false;                   // false: no workbook, or not one this reader knows
    QStringList sheets;                  // the sheets' names
    QList<QList<WorkbookCell>> rows;     // of the first sheet, row 1 first, cells by column (gaps empty)
    QString frozenAt;                    // the first cell below and right of a frozen pane, e.g. "A2"
    QString autoFilter;                  // the autofilter's range, e.g. "A1:J3"
    QList<double> columnWidths;          // per column, 0 where none is set
    QHash<QString, QString> properties;  // core properties: "title", "subject", "created", ...

    // The values of a row, as many as it has cells up to its last one.
    QStringList values(qsizetype row) const;
};

Workbook readWorkbook(const QByteArray &bytes);

}  // namespace kvtest
