/*
 * Converts, compares and trims TextView texts, working on either form without first converting
 * ANSI bytes to UTF-16.
 */
#include "kl_textview.h"

#include "kl_utils.h"

QString TextView::toString() const
{
    return isAnsi() ? decodeAnsi(ansiBytes()) : utf16().toString();
}

void TextView::appendTo(QString &out) const
{
    if (!isAnsi()) {
        out.append(utf16());
        return;
    }
    const qsizetype at = out.size();
    out.resize(at + size());
    writeAnsiUnits(reinterpret_cast<char16_t *>(out.data()) + at, ansiBytes());
}

bool TextView::equalAcrossForms(TextView a, TextView b)
{
    // operator== calls this only after the sizes match, comparing character by character through
    // the UTF-16 unit of each.
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i] != b[i])
            return false;
    }
    return true;
}

TextView trimRightBlanks(TextView text)
{
    if (!text.isAnsi())
        return TrimRightSpaces(text.utf16());
    // A blank is the byte 0x20, and bytes count as characters.
    return text.first(lengthWithoutTrailingBlanks(text.ansiBytes().data(), text.size()));
}

TextView trimBlanks(TextView text)
{
    qsizetype start = 0;
    // Leading blanks are skipped one unit at a time; the trailing ones go the word-wise way.
    while (start < text.size() && text[start] == u' ')
        ++start;
    return trimRightBlanks(text.sliced(start));
}
