#include "kc_filetypes.h"

#include "kc_writers.h"

#include <QCoreApplication>

#include <algorithm>
#include <array>

namespace {

constexpr std::array<FileTypeInfo, 4> kFileTypes = {{
    {FileType::ListText, u"txt", u"txt", QT_TRANSLATE_NOOP("FileTypes", "Davizazavadezun (*.txt)")},
    {FileType::Utf8Csv, u"csv", u"csv", QT_TRANSLATE_NOOP("FileTypes", "CSV-Datei UTF-8 (*.csv)")},
    {FileType::ListDbCsv, u"listdb", u"csv", QT_TRANSLATE_NOOP("FileTypes", "CSV-Datei für ListDB (*.csv)")},
    {FileType::FullCsv, u"csv-all", u"csv", QT_TRANSLATE_NOOP("FileTypes", "CSV-Datei UTF-8, alle Spalten (*.csv)")},
}};

}  // namespace

std::span<const FileTypeInfo> fileTypes()
{
    return kFileTypes;
}

const FileTypeInfo &fileTypeInfo(FileType type)
{
    return kFileTypes[size_t(type)];
}

const FileTypeInfo *fileTypeNamed(QStringView name)
{
    const auto it =
        std::find_if(kFileTypes.begin(), kFileTypes.end(), [&](const FileTypeInfo &info) { return info.name == name; });
    return it != kFileTypes.end() ? &*it : nullptr;
}

QString fileTypeFilter(FileType type)
{
    return QCoreApplication::translate("FileTypes", fileTypeInfo(type).filter);
}

qsizetype writeFileOfType(FileType type, const LoadedText &text, const CanView &rows, const QString &dbName,
                          ByteSink &out)
{
    switch (type) {
    case FileType::ListText:
        writeListTextFile(text, out);
        break;
    case FileType::Utf8Csv:
        writeUtf8CsvFile(rows, out);
        break;
    case FileType::ListDbCsv:
        return writeListDbCsvFile(rows, dbName, out);
    case FileType::FullCsv:
        writeFullCsvFile(rows, out);
        break;
    }
    return 0;
}

QByteArray fileBytes(FileType type, const LoadedText &text, const CanView &rows, const QString &dbName)
{
    ByteArraySink out;
    writeFileOfType(type, text, rows, dbName, out);
    return out.take();
}
