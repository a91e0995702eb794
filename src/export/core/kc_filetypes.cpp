/*
 * Keeps a table of the save file types, each with a --format name, a suffix and an untranslated
 * dialog filter, and finds entries by type or by name. writeFileOfType sends each type to its
 * writer. writeRowsFile and fileBytes both run that switch, one into a file committed only after
 * writing, the other into memory. Only the ListDB writer's count of replaced characters is passed
 * back.
 */
#include "kc_filetypes.h"

#include "kc_workbook.h"
#include "kc_writers.h"
#include "kl_fileio.h"

#include <QCoreApplication>

#include <algorithm>
#include <array>

namespace {

// The table is indexed by the enum's value, so its entries must stay in the enum's order.
constexpr std::array<FileTypeInfo, 7> kFileTypes = {{
    {FileType::ListText, u"txt", u"txt", QT_TRANSLATE_NOOP("FileTypes", "Davizazavadezun (*.txt)")},
    {FileType::Utf8Csv, u"csv", u"csv", QT_TRANSLATE_NOOP("FileTypes", "CSV-Datei UTF-8 (*.csv)")},
    {FileType::ListDbCsv, u"listdb", u"csv", QT_TRANSLATE_NOOP("FileTypes", "CSV-Datei für ListDB (*.csv)")},
    {FileType::FullCsv, u"csv-all", u"csv", QT_TRANSLATE_NOOP("FileTypes", "CSV-Datei UTF-8, alle Spalten (*.csv)")},
    {FileType::SemicolonCsv, u"csv-semicolon", u"csv",
     QT_TRANSLATE_NOOP("FileTypes", "CSV für Tabellenkalkulation (Semikolon) (*.csv)")},
    {FileType::PhoneList, u"handy", u"html", QT_TRANSLATE_NOOP("FileTypes", "Handyliste (*.html)")},
    {FileType::Workbook, u"xlsx", u"xlsx", QT_TRANSLATE_NOOP("FileTypes", "Excel-Arbeitsmappe (*.xlsx)")},
}};

}  // namespace

std::span<const FileTypeInfo> fileTypes()
{
    return kFileTypes;
}

const FileTypeInfo &fileTypeInfo(FileType type)
{
    // No bounds check: the type's value must be a row of the table.
    return kFileTypes[size_t(type)];
}

const FileTypeInfo *fileTypeNamed(QStringView name)
{
    // Exact, case-sensitive match on the --format name.
    const auto it =
        std::find_if(kFileTypes.begin(), kFileTypes.end(), [&](const FileTypeInfo &info) { return info.name == name; });
    return it != kFileTypes.end() ? &*it : nullptr;
}

QString fileTypeFilter(FileType type)
{
    // The filter is stored untranslated and translated here, in the "FileTypes" context it was
    // marked with.
    return QCoreApplication::translate("FileTypes", fileTypeInfo(type).filter);
}

QList<FileType> rowFileTypes()
{
    QList<FileType> types;
    for (const FileTypeInfo &info : kFileTypes)
        if (writesRows(info.type))
            types.append(info.type);
    return types;
}

qsizetype writeFileOfType(FileType type, const LoadedText &text, const CanView &rows, const QString &dbName,
                          ByteSink &out, const ListFileInfo &info)
{
    switch (type) {
    case FileType::ListText:
        writeListTextFile(text, out);
        break;
    case FileType::Utf8Csv:
        writeUtf8CsvFile(rows, out);
        break;
    case FileType::ListDbCsv:
        // The only type whose replacement count is returned; every other one yields 0.
        return writeListDbCsvFile(rows, dbName, out);
    case FileType::FullCsv:
        writeFullCsvFileWith(rows, info.extra, out);
        break;
    case FileType::SemicolonCsv:
        writeSemicolonCsvFileWith(rows, info.extra, out);
        break;
    case FileType::PhoneList:
        writePhoneListFile(rows, info, out);
        break;
    case FileType::Workbook:
        writeWorkbookFile(rows, info.edition, out);
        break;
    }
    return 0;
}

qsizetype writeRowsFile(FileType type, const CanView &rows, const QString &path, const QString &dbName,
                        const ListFileInfo &info)
{
    Q_ASSERT(writesRows(type));
    AtomicFileWriter file(path);
    const qsizetype replaced = writeFileOfType(type, LoadedText(), rows, dbName, file, info);
    // Reached only when writing did not throw.
    file.commit();
    return replaced;
}

QByteArray fileBytes(FileType type, const LoadedText &text, const CanView &rows, const QString &dbName,
                     const ListFileInfo &info)
{
    ByteArraySink out;
    // The count of replaced characters is not kept here.
    writeFileOfType(type, text, rows, dbName, out, info);
    return out.take();
}
