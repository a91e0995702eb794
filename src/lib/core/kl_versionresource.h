#pragma once

// How this platform reads a file's version resource: from the file itself on
// Windows, from the table the build made for the running executable
// elsewhere.

#include "kl_versioninfo.h"

#include <optional>

// The name of the string table of one translation, as Windows spells it:
// language and code page as four hexadecimal digits each ("040904e4").
QString versionStringTableName(VersionResource::Translation translation);

// The version resource of the named file with the standard string values of
// each of its translations, or nothing when it has none or cannot be read.
std::optional<VersionResource> readVersionResource(const QString &fileName);

// The standard keys of a version resource's string table.
inline constexpr const char16_t *kVersionStringKeys[] = {
    u"CompanyName",     u"FileDescription",  u"FileVersion", u"InternalName",   u"LegalCopyright",
    u"LegalTradeMarks", u"OriginalFilename", u"ProductName", u"ProductVersion", u"Comments",
};
