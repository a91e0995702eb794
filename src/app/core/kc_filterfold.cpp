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
};

using FoldTable = std::array<FoldedUnit, kTableEnd>;

QByteArray foldWithIcu(QStringView text)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2 *nfd = icu::Normalizer2::getNFDInstance(status);
    const icu::UnicodeString source(false, text.utf16(), int32_t(text.size()));
    const icu::UnicodeString decomposed = nfd ? nfd->normalize(source, status) : icu::UnicodeString();
    if (U_FAILURE(status))
        throw KvError(QCoreApplication::translate("kc_filterfold", "Der Filter kann den Text nicht vergleichen (%1).")
                          .arg(QString::fromLatin1(u_errorName(status))));
    icu::UnicodeString bare;
    for (int32_t i = 0; i < decomposed.length();) {
        const UChar32 c = decomposed.char32At(i);
        if (u_charType(c) != U_NON_SPACING_MARK)
            bare.append(c);
        i += U16_LENGTH(c);
    }
    bare.foldCase(U_FOLD_CASE_DEFAULT);
    return QStringView(bare.getBuffer(), bare.length()).toUtf8();
}

const FoldTable &foldTable()
{
    static const FoldTable table = [] {
        FoldTable made;
        for (char16_t c = 0; c < kTableEnd; ++c) {
            const QByteArray folded = foldWithIcu(QStringView(&c, 1));
            FoldedUnit &unit = made[c];
            unit.size = folded.size() <= qsizetype(kUnitBytes) ? quint8(folded.size()) : kByIcu;
            if (unit.size != kByIcu)
                std::copy_n(folded.constData(), unit.size, unit.bytes.begin());
        }
        return made;
    }();
    return table;
}

// Every character of the 8-bit code page by its byte. None of them is a
// combining mark, and those above kTableEnd (the quotes, dashes, the euro
// sign) have no decomposition or case: a text of them folds character by
// character, too.
using AnsiFoldTable = std::array<FoldedUnit, 256>;

const AnsiFoldTable &ansiFoldTable()
{
    static const AnsiFoldTable table = [] {
        AnsiFoldTable made;
        for (size_t b = 0; b < made.size(); ++b) {
            const QByteArray folded = foldWithIcu(QStringView(&kAnsiUnits[b], 1));
            FoldedUnit &unit = made[b];
            unit.size = folded.size() <= qsizetype(kUnitBytes) ? quint8(folded.size()) : kByIcu;
            if (unit.size != kByIcu)
                std::copy_n(folded.constData(), unit.size, unit.bytes.begin());
        }
        return made;
    }();
    return table;
}

// Out: std::string or QByteArray, which both grow by resize and append.
template <typename Out>
void appendFoldedAnsi(Out &out, QByteArrayView bytes)
{
    const AnsiFoldTable &table = ansiFoldTable();
    const auto start = out.size();
    out.resize(start + decltype(start)(bytes.size()) * kUnitBytes);
    char *to = out.data() + start;
    for (const char b : bytes) {
        const FoldedUnit &unit = table[uchar(b)];
        if (unit.size == kByIcu) {
            out.resize(start);
            const QByteArray folded = foldWithIcu(TextView::ansi(bytes).toString());
            out.append(folded.constData(), decltype(start)(folded.size()));
            return;
        }
        std::memcpy(to, unit.bytes.data(), kUnitBytes);
        to += unit.size;
    }
    out.resize(decltype(start)(to - out.data()));
}

template <typename Out>
void appendFoldedTo(Out &out, TextView view)
{
    if (view.isAnsi()) {
        appendFoldedAnsi(out, view.ansiBytes());
        return;
    }
    const QStringView text = view.utf16();
    const FoldTable &table = foldTable();
    const auto start = out.size();
    out.resize(start + decltype(start)(text.size()) * kUnitBytes);
    char *to = out.data() + start;
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        if (unit >= kTableEnd || table[unit].size == kByIcu) {
            out.resize(start);
            const QByteArray folded = foldWithIcu(text);
            out.append(folded.constData(), decltype(start)(folded.size()));
            return;
        }
        std::memcpy(to, table[unit].bytes.data(), kUnitBytes);
        to += table[unit].size;
    }
    out.resize(decltype(start)(to - out.data()));
}

}  // namespace

void appendFolded(std::string &out, TextView view)
{
    appendFoldedTo(out, view);
}

QByteArray foldForFilter(QStringView text)
{
    // Folded straight into the array, which a term keeps: one allocation.
    QByteArray out;
    appendFoldedTo(out, text);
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
