#include "kl_textview.h"

#include "kl_textcodec.h"
#include "kl_utils.h"

#include <bit>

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
    // The fields of a list line are padded with blanks to their width: eight
    // bytes are tested at a time, and the blanks behind the last other byte
    // are counted at once.
    constexpr quint64 kEightBlanks = 0x2020'2020'2020'2020ull;
    const char *bytes = text.ansiBytes().data();
    qsizetype n = text.size();
    while (n >= 8) {
        quint64 eight;
        std::memcpy(&eight, bytes + n - 8, sizeof eight);
        if (const quint64 differ = eight ^ kEightBlanks) {
            const int behind =
                std::endian::native == std::endian::little ? std::countl_zero(differ) : std::countr_zero(differ);
            return text.first(n - behind / 8);
        }
        n -= 8;
    }
    while (n > 0 && bytes[n - 1] == ' ')
        --n;
    return text.first(n);
}
