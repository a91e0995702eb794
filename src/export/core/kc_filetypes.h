#pragma once

#include "kc_canview.h"
#include "kc_writers.h"
#include "kl_bytesink.h"
#include "kl_textcodec.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <span>

// The file types a list is saved as, in the order of the Save dialog's type
// list. Several share "*.csv", so the type, never the name's extension,
// decides what is written.
enum class FileType { ListText, Utf8Csv, ListDbCsv, FullCsv, SemicolonCsv };

struct FileTypeInfo
{
    FileType type;
    QStringView name;    // the converter's --format
    QStringView suffix;  // added to a name typed without one
    const char *filter;  // the dialog's filter, untranslated (context "FileTypes")
};

std::span<const FileTypeInfo> fileTypes();
const FileTypeInfo &fileTypeInfo(FileType type);
// The type of that --format name, or nullptr.
const FileTypeInfo *fileTypeNamed(QStringView name);
// The dialog's filter of the type, e.g. "CSV-Datei UTF-8 (*.csv)".
QString fileTypeFilter(FileType type);

// The list text writes the lines as they were read: it is the list file,
// not a view of it. Every other type writes the rows of the view.
inline bool writesRows(FileType type)
{
    return type != FileType::ListText;
}

// The types that write rows, in the order of the Save dialog's type list:
// those a part of a list (the gone cans, a selection) is saved as.
QList<FileType> rowFileTypes();

// Writes a file of the type to the sink, block by block; dbName only counts
// for the ListDB file. Returns how many characters had to be replaced by "?"
// (only the ListDB file replaces any).
// The files of all columns write the extra columns after the ten.
qsizetype writeFileOfType(FileType type, const LoadedText &text, const CanView &rows, const QString &dbName,
                          ByteSink &out, const ExtraColumns &extra = {});
// Replaces the file at path atomically with a file of the type made of the
// rows, as a type that writes rows does (a part of a list has no list text
// of its own). Returns how many characters had to be replaced by "?"; throws
// KvError when the file cannot be written, leaving it as it was.
qsizetype writeRowsFile(FileType type, const CanView &rows, const QString &path, const QString &dbName = {});
// The bytes of that file.
QByteArray fileBytes(FileType type, const LoadedText &text, const CanView &rows, const QString &dbName,
                     const ExtraColumns &extra = {});
