#include "kc_filterfold.h"

#include "kl_error.h"

#include <QCoreApplication>

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// Below U+0300 every character is a starter whose decomposition begins with
// a starter, and case folding maps each character on its own: a text of such
// characters folds to the concatenation of its characters' folded forms,
// which a table holds. That covers German and most Western European lists.
constexpr char16_t kTableEnd = 0x300;

// A character's folded bytes, copied as one word of four; kByIcu marks one
// that folds to more (none below kTableEnd does today).
constexpr size_t kUnitBytes = 4;
constexpr quint8 kByIcu = 0xFF;

struct FoldedUnit
{
    std::array<char, kUnitBytes> bytes{};
    quint8 size = 0;
    bool spells = false;  // spelled out, the character folds to other bytes
};

using FoldTable = std::array<FoldedUnit, kTableEnd>;

enum class Umlauts { Bare, SpelledOut };

bool takesSpelledE(UChar32 c)
{
    switch (c) {
    case u'a':
    case u'o':
    case u'u':
    case u'A':
    case u'O':
    case u'U':
        return true;
    default:
        return false;
    }
}

QByteArray foldWithIcu(QStringView text, Umlauts umlauts = Umlauts::Bare)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2 *nfd = icu::Normalizer2::getNFDInstance(status);
    const icu::UnicodeString source(false, text.utf16(), int32_t(text.size()));
    const icu::UnicodeString decomposed = nfd ? nfd->normalize(source, status) : icu::UnicodeString();
    if (U_FAILURE(status))
        throw KvError(QCoreApplication::translate("kc_filterfold", "Der Filter kann den Text nicht vergleichen (%1).")
                          .arg(QString::fromLatin1(u_errorName(status))));
    icu::UnicodeString bare;
    UChar32 previous = 0;
    for (int32_t i = 0; i < decomposed.length();) {
        const UChar32 c = decomposed.char32At(i);
        if (u_charType(c) != U_NON_SPACING_MARK)
            bare.append(c);
        else if (umlauts == Umlauts::SpelledOut && c == 0x308 && takesSpelledE(previous))
            bare.append(UChar32(u'e'));
        previous = c;
        i += U16_LENGTH(c);
    }
    bare.foldCase(U_FOLD_CASE_DEFAULT);
    return QStringView(bare.getBuffer(), bare.length()).toUtf8();
}

FoldedUnit foldedUnit(QStringView character, Umlauts umlauts)
{
    const QByteArray folded = foldWithIcu(character, umlauts);
    FoldedUnit unit;
    unit.size = folded.size() <= qsizetype(kUnitBytes) ? quint8(folded.size()) : kByIcu;
    if (unit.size != kByIcu)
        std::copy_n(folded.constData(), unit.size, unit.bytes.begin());
    unit.spells = folded != foldWithIcu(character, umlauts == Umlauts::Bare ? Umlauts::SpelledOut : Umlauts::Bare);
    return unit;
}

template <Umlauts umlauts>
const FoldTable &foldTable()
{
    static const FoldTable table = [] {
        FoldTable made;
        for (char16_t c = 0; c < kTableEnd; ++c)
            made[c] = foldedUnit(QStringView(&c, 1), umlauts);
        return made;
    }();
    return table;
}

// Every character of the 8-bit code page by its byte. None of them is a
// combining mark, and those above kTableEnd (the quotes, dashes, the euro
// sign) have no decomposition or case: a text of them folds character by
// character, too.
using AnsiFoldTable = std::array<FoldedUnit, 256>;

template <Umlauts umlauts>
const AnsiFoldTable &ansiFoldTable()
{
    static const AnsiFoldTable table = [] {
        AnsiFoldTable made;
        for (size_t b = 0; b < made.size(); ++b)
            made[b] = foldedUnit(QStringView(&kAnsiUnits[b], 1), umlauts);
        return made;
    }();
    return table;
}

// Appends what ICU makes of the whole text, in place of what a table made of
// its first characters; returns whether the other form differs.
template <typename Out>
bool appendByIcu(Out &out, decltype(Out().size()) start, QStringView text, Umlauts umlauts)
{
    out.resize(start);
    const QByteArray folded = foldWithIcu(text, umlauts);
    out.append(folded.constData(), decltype(start)(folded.size()));
    return folded != foldWithIcu(text, umlauts == Umlauts::Bare ? Umlauts::SpelledOut : Umlauts::Bare);
}

// Out: std::string or QByteArray, which both grow by resize and append.
template <Umlauts umlauts, typename Out>
bool appendFoldedAnsi(Out &out, QByteArrayView bytes)
{
    const AnsiFoldTable &table = ansiFoldTable<umlauts>();
    const auto start = out.size();
    out.resize(start + decltype(start)(bytes.size()) * kUnitBytes);
    char *to = out.data() + start;
    bool spells = false;
    for (const char b : bytes) {
        const FoldedUnit &unit = table[uchar(b)];
        if (unit.size == kByIcu)
            return appendByIcu(out, start, TextView::ansi(bytes).toString(), umlauts);
        std::memcpy(to, unit.bytes.data(), kUnitBytes);
        to += unit.size;
        spells |= unit.spells;
    }
    out.resize(decltype(start)(to - out.data()));
    return spells;
}

template <Umlauts umlauts, typename Out>
bool appendFoldedTo(Out &out, TextView view)
{
    if (view.isAnsi())
        return appendFoldedAnsi<umlauts>(out, view.ansiBytes());
    const QStringView text = view.utf16();
    const FoldTable &table = foldTable<umlauts>();
    const auto start = out.size();
    out.resize(start + decltype(start)(text.size()) * kUnitBytes);
    char *to = out.data() + start;
    bool spells = false;
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        if (unit >= kTableEnd || table[unit].size == kByIcu)
            return appendByIcu(out, start, text, umlauts);
        std::memcpy(to, table[unit].bytes.data(), kUnitBytes);
        to += table[unit].size;
        spells |= table[unit].spells;
    }
    out.resize(decltype(start)(to - out.data()));
    return spells;
}

}  // namespace

bool appendFolded(std::string &out, TextView view)
{
    return appendFoldedTo<Umlauts::Bare>(out, view);
}

void appendFoldedSpelledOut(std::string &out, TextView view)
{
    appendFoldedTo<Umlauts::SpelledOut>(out, view);
}

QByteArray foldForFilter(QStringView text)
{
    // Folded straight into the array, which a term keeps: one allocation.
    QByteArray out;
    appendFoldedTo<Umlauts::Bare>(out, text);
    return out;
}

QByteArray foldSpelledOut(QStringView text)
{
    QByteArray out;
    appendFoldedTo<Umlauts::SpelledOut>(out, text);
    return out;
}

QList<QByteArray> filterWords(QStringView text)
{
    QList<QByteArray> words;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i].isSpace()) {
            if (i > start) {
                QByteArray word = foldForFilter(text.sliced(start, i - start));
                if (!word.isEmpty())
                    words.append(std::move(word));
            }
            start = i + 1;
        }
    }
    return words;
}
