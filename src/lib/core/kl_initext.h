#pragma once

#include "kl_textcodec.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <optional>

// The text of a settings file, apart from the file itself: its lines and how
// it was written, so that a write keeps its encoding.
struct IniText
{
    QStringList lines;
    TextEncoding encoding = TextEncoding::Utf8;
    bool byteOrderMark = false;
    bool complete = true;  // false: a NUL or a dangling byte cut the text short

    // UTF-8 and UTF-16 are read with or without byte-order mark (as a
    // Windows editor writes them); a text in the 8-bit code page is read in
    // that page and written back as UTF-8, so a write keeps its other values.
    static IniText decode(QByteArrayView bytes);
    // The lines, each ended by CR LF, in the encoding read.
    QByteArray encode() const;

    // The value of the key in the section without the blanks around it, cut
    // to 2047 characters, or nothing when it is missing (a key with an empty
    // value reads as empty). Sections and keys match without regard to
    // letter case; of a section that appears twice, both count.
    std::optional<QString> value(QStringView section, QStringView key) const;
    // Replaces the key's line in the section or adds one at the section's
    // end, the section at the end where there is none. Line breaks and
    // NULs in the value become blanks.
    void setValue(const QString &section, const QString &key, const QString &value);
};
