#pragma once

#include "kc_marks.h"

#include <QByteArray>
#include <QString>

#include <vector>

// The marks as a CSV file, to keep, to take to another computer or to share
// a want list: UTF-8 with byte-order mark, CR LF, every value in double
// quotes (quotes doubled); the ten column headers, then "Status", "Anzahl",
// "Zustand", "Notiz", "Ohne Dose". "Anzahl" is filled only for "Doppelt",
// "Ohne Dose" reads "ja" for a mark without a can.
struct MarksCsvRow
{
    Mark mark;  // its values are the can's
    bool withoutCan = false;
};

QByteArray marksCsv(const std::vector<MarksCsvRow> &rows);

// What a file of that form holds; a file of another shape, not in UTF-8 or
// larger than kMaxMarksCsvBytes gives no rows and the German reason.
struct MarksCsvRead
{
    std::vector<MarksCsvRow> rows;
    QString error;
};

inline constexpr qint64 kMaxMarksCsvBytes = qint64(512) << 20;

MarksCsvRead parseMarksCsv(const QByteArray &bytes, const QString &path);
// Reads the file first: only a regular file of at most kMaxMarksCsvBytes.
MarksCsvRead readMarksCsv(const QString &path);
