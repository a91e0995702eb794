#pragma once

#include "kl_codepage.h"

#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <array>
#include <bit>
#include <cstring>

// A text as a list keeps it: the bytes of a list file in the 8-bit code page,
// which are kept as read, or UTF-16 units (a list file in UTF-8 or UTF-16, a
// download, a caption edited in place). Converting a million rows that are
// mostly never shown costs more than reading them, so a text is converted
// only where it is written or shown. Views of either form compare by their
// characters. A view refers to text it does not own.
class TextView
{
public:
    constexpr TextView() noexcept = default;
    // NOLINTNEXTLINE(google-explicit-constructor): a UTF-16 text is a text
    constexpr TextView(QStringView units) noexcept : m_data(units.utf16()), m_sizeAndForm(units.size()) {}
    // NOLINTNEXTLINE(google-explicit-constructor)
    TextView(const QString &units) noexcept : TextView(QStringView(units)) {}
    // Windows-1252 bytes.
    static TextView ansi(const char *bytes, qsizetype size) noexcept { return TextView(bytes, size); }
    static TextView ansi(QByteArrayView bytes) noexcept { return TextView(bytes.data(), bytes.size()); }

    bool isAnsi() const { return (m_sizeAndForm & kAnsiForm) != 0; }
    // In characters: bytes or UTF-16 units, which are as many for the same text.
    qsizetype size() const { return m_sizeAndForm & kSizeBits; }
    bool isEmpty() const { return size() == 0; }

    // The text's own form; ansiBytes() only for an ANSI view, utf16() only
    // for one of UTF-16 units.
    QByteArrayView ansiBytes() const { return {static_cast<const char *>(m_data), size()}; }
    QStringView utf16() const { return {static_cast<const char16_t *>(m_data), size()}; }
    // Where the text lies in memory, in either form.
    const void *data() const { return m_data; }
    qsizetype byteSize() const { return isAnsi() ? size() : 2 * size(); }

    // The UTF-16 unit of a character.
    char16_t operator[](qsizetype i) const
    {
        return isAnsi() ? ansiUnit(static_cast<const char *>(m_data)[i]) : static_cast<const char16_t *>(m_data)[i];
    }
    char16_t front() const { return (*this)[0]; }
    char16_t back() const { return (*this)[size() - 1]; }

    TextView sliced(qsizetype pos) const { return sliced(pos, size() - pos); }
    TextView sliced(qsizetype pos, qsizetype n) const
    {
        TextView part;
        part.m_data = static_cast<const char *>(m_data) + (isAnsi() ? pos : 2 * pos);
        part.m_sizeAndForm = n | (m_sizeAndForm & kAnsiForm);
        return part;
    }
    TextView first(qsizetype n) const { return sliced(0, n); }
    TextView chopped(qsizetype n) const { return sliced(0, size() - n); }

    QString toString() const;
    // Appends the text's UTF-16 units.
    void appendTo(QString &out) const;

    friend bool operator==(TextView a, TextView b)
    {
        if (a.m_sizeAndForm == b.m_sizeAndForm)
            return a.isEmpty() || std::memcmp(a.m_data, b.m_data, size_t(a.byteSize())) == 0;
        return a.size() == b.size() && equalAcrossForms(a, b);
    }
    friend bool operator==(TextView a, QStringView b) { return a == TextView(b); }
    friend bool operator==(TextView a, const QString &b) { return a == TextView(b); }

private:
    // The form shares the size's word: a view is as small as a QStringView.
    static constexpr qsizetype kAnsiForm = qsizetype(1) << 62;
    static constexpr qsizetype kSizeBits = kAnsiForm - 1;

    TextView(const char *bytes, qsizetype size) noexcept : m_data(bytes), m_sizeAndForm(size | kAnsiForm) {}
    static bool equalAcrossForms(TextView a, TextView b);

    const void *m_data = nullptr;
    qsizetype m_sizeAndForm = 0;
};

// The text without the blanks (U+0020) at its end; other white space stays.
TextView trimRightBlanks(TextView text);
// The text without the blanks at either end.
TextView trimBlanks(TextView text);

// Four UTF-16 units as a 64-bit word in the machine's order: the word that
// copying them into it would give. Made in registers: a word read back from
// units just stored one by one waits for the stores to reach memory.
inline quint64 unitWord(char16_t a, char16_t b, char16_t c, char16_t d)
{
    if constexpr (std::endian::native == std::endian::little)
        return quint64(a) | quint64(b) << 16 | quint64(c) << 32 | quint64(d) << 48;
    else
        return quint64(d) | quint64(c) << 16 | quint64(b) << 32 | quint64(a) << 48;
}

// Calls mix(word) with the text's UTF-16 units, four to a 64-bit word in the
// machine's order, the last word padded with zero units: the same words for
// the same text in either form, so that a hash made of them finds equal
// texts whatever their form.
template <typename Mix>
void forEachUnitWord(TextView text, Mix &&mix)
{
    const qsizetype n = text.size();
    qsizetype i = 0;
    if (text.isAnsi()) {
        const char *bytes = text.ansiBytes().data();
        for (; i + 4 <= n; i += 4)
            mix(unitWord(ansiUnit(bytes[i]), ansiUnit(bytes[i + 1]), ansiUnit(bytes[i + 2]), ansiUnit(bytes[i + 3])));
    } else {
        const char16_t *units = text.utf16().utf16();
        for (; i + 4 <= n; i += 4) {
            quint64 word;
            std::memcpy(&word, units + i, sizeof word);
            mix(word);
        }
    }
    const auto unit = [&](qsizetype at) { return at < n ? text[at] : char16_t(0); };
    mix(unitWord(unit(i), unit(i + 1), unit(i + 2), unit(i + 3)));
}
