/*
 * Reads a file's version resource through the Windows version API: the whole block is copied into
 * memory once, and every later query reads from that copy.
 */
#include "kl_versionresource.h"

#include <QDir>

#include <windows.h>

#include <vector>

// Through the version API: the translation table, then the standard string
// values of each translation's table. A value the table lacks is left out.
std::optional<VersionResource> readVersionResource(const QString &fileName)
{
    const std::wstring name = QDir::toNativeSeparators(fileName).toStdWString();
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(name.c_str(), &ignored);
    if (size == 0)
        return std::nullopt;
    // Values found by VerQueryValueW point into this buffer, so it must outlive the last copy
    // taken from them.
    std::vector<char> block(size);
    if (!GetFileVersionInfoW(name.c_str(), 0, size, block.data()))
        return std::nullopt;

    VersionResource resource;
    void *value = nullptr;
    UINT length = 0;
    if (VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", &value, &length) && value) {
        const auto *pairs = static_cast<const WORD *>(value);
        // The length is in bytes and each translation takes two WORDs; eight bytes give four
        // WORDs, paired at 0 and 2, and a lone trailing WORD is skipped.
        for (UINT i = 0; i + 1 < length / sizeof(WORD); i += 2)
            resource.translations.append({pairs[i], pairs[i + 1]});
    }
    for (const VersionResource::Translation translation : std::as_const(resource.translations)) {
        const QString table = versionStringTableName(translation);
        // Indexing creates the table, so each translation gets one even when none of its keys is
        // found.
        QHash<QString, QString> &strings = resource.stringTables[table];
        for (const char16_t *key : kVersionStringKeys) {
            const QString path = u"\\StringFileInfo\\" + table + u'\\' + QStringView(key);
            if (VerQueryValueW(block.data(), reinterpret_cast<LPCWSTR>(path.utf16()), &value, &length) && value)
                strings.insert(QString::fromUtf16(key), QString::fromWCharArray(static_cast<const wchar_t *>(value)));
        }
    }
    return resource;
}
