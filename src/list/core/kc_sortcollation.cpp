#include "kc_sortcollation.h"

#include "kc_sortprefixkey.h"
#include "kc_twohalves.h"
#include "kl_error.h"
#include "kl_textcodec.h"

#include <QCoreApplication>
#include <QVarLengthArray>

#include <unicode/ucol.h>
#include <unicode/utypes.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <optional>

namespace {

struct CollatorClose
{
    void operator()(UCollator *collator) const { ucol_close(collator); }
};
using Collator = std::unique_ptr<UCollator, CollatorClose>;

[[noreturn]] void collationUnavailable(UErrorCode status)
{
    throw KvError(QCoreApplication::translate("CanSort", "Die deutsche Sortierfolge ist nicht verfügbar (%1).")
                      .arg(QString::fromLatin1(u_errorName(status))));
}

Collator germanCollator()
{
    UErrorCode status = U_ZERO_ERROR;
    Collator collator(ucol_open("de_DE", &status));
    if (U_FAILURE(status))
        collationUnavailable(status);
    // Secondary strength: base letters and accents count, case does not.
    ucol_setStrength(collator.get(), UCOL_SECONDARY);
    // A letter with a combining accent equals the same letter precomposed.
    ucol_setAttribute(collator.get(), UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
    if (U_FAILURE(status))
        collationUnavailable(status);
    return collator;
}

// The sort keys of texts: byte strings that compare like the texts under the
// collation, so that each text is collated once instead of at every
// comparison. They lie end to end in one buffer, each ending in the only zero
// byte it holds; a list of short texts has keys of a few dozen bytes each.
// A key longer than the room of each allows is cut short: its first bytes
// are kept, and where they do not settle a comparison, the texts do.
struct SortKeys
{
    std::vector<quint8> bytes;
    std::vector<quint32> at;  // per text, where its key starts
    std::vector<bool> cut;    // per text, whether its key was cut short
};

// Below this, the room of a key is no longer worth a buffer of its size for
// all of them at once.
constexpr size_t kBoundedKeyBytes = 1024;

// The UTF-16 units of a text, for the collator.
void unitsOf(TextView text, QVarLengthArray<char16_t, 64> &units)
{
    units.resize(text.size());
    if (text.isAnsi())
        writeAnsiUnits(units.data(), text.ansiBytes());
    else if (!text.isEmpty())
        std::memcpy(units.data(), text.data(), size_t(text.byteSize()));
}

// keyBytes: the most bytes kept of a key, its zero not counted.
SortKeys makeSortKeys(quint32 first, quint32 last, const std::function<TextView(quint32)> &textOf, size_t keyBytes)
{
    SortKeys keys;
    // A short list is collated in one piece, and the empty rest needs no
    // collator: opening one costs more than collating a few texts.
    if (first == last)
        return keys;
    const Collator collator = germanCollator();
    keys.at.reserve(last - first);
    keys.cut.reserve(last - first);
    // Room for every key at its longest: the pages that shorter keys leave
    // unused are never written, and so never take memory, and the buffer
    // never moves.
    const bool bounded = keyBytes < kBoundedKeyBytes;
    if (bounded)
        keys.bytes.reserve(size_t(last - first) * (keyBytes + 1));
    QVarLengthArray<char16_t, 64> units;
    for (quint32 number = first; number < last; ++number) {
        unitsOf(textOf(number), units);
        const size_t at = keys.bytes.size();
        if (at > std::numeric_limits<quint32>::max())
            throw std::bad_alloc();
        keys.at.push_back(quint32(at));
        auto room = int32_t(std::min(size_t(std::max<qsizetype>(64, 4 * units.size())), keyBytes));
        keys.bytes.resize(at + size_t(room));
        int32_t length = ucol_getSortKey(collator.get(), units.data(), int32_t(units.size()), &keys.bytes[at], room);
        if (length > room && size_t(room) < keyBytes) {
            room = int32_t(std::min(size_t(length), keyBytes));
            keys.bytes.resize(at + size_t(room));
            length = ucol_getSortKey(collator.get(), units.data(), int32_t(units.size()), &keys.bytes[at], room);
        }
        // The collator fills what room there is with the key's first bytes.
        const bool cut = size_t(length) > keyBytes;
        keys.cut.push_back(cut);
        if (cut) {
            keys.bytes.resize(at + keyBytes + 1);
            keys.bytes[at + keyBytes] = 0;
        } else {
            keys.bytes.resize(at + size_t(length));
        }
    }
    if (!bounded)
        keys.bytes.shrink_to_fit();
    return keys;
}

}  // namespace

GermanCollator::GermanCollator(Digits digits) : m_collator(germanCollator().release(), ucol_close)
{
    UErrorCode status = U_ZERO_ERROR;
    ucol_setAttribute(m_collator.get(), UCOL_NUMERIC_COLLATION, digits == DigitsByValue ? UCOL_ON : UCOL_OFF, &status);
    if (U_FAILURE(status))
        collationUnavailable(status);
}

int GermanCollator::compare(QStringView a, QStringView b) const
{
    return ucol_strcoll(m_collator.get(), a.utf16(), int32_t(a.size()), b.utf16(), int32_t(b.size()));
}

std::vector<quint32> germanCollationRanks(quint32 count, const std::function<TextView(quint32)> &textOf,
                                          quint32 &rankCount, qsizetype keyRoom)
{
    // The first twelve bytes of each key as two numbers settle most
    // comparisons without reaching into the buffer; a key that ends sooner is
    // padded with zeros and so comes first, as a byte-wise comparison has it.
    constexpr size_t kPrefixBytes = 12;
    // A key cut short keeps more than the prefix, so that a key that ends
    // within the prefix is always whole.
    constexpr size_t kLeastKeyBytes = 16;
    // Each key has an equal share of the room, its zero included.
    const size_t share = size_t(std::max<qsizetype>(keyRoom, 0)) / std::max<size_t>(count, 1);
    const size_t keyBytes = std::max(kLeastKeyBytes, share > 0 ? share - 1 : 0);

    // Collating is the costly part: many texts are collated in two halves at
    // once, each with a collator of its own.
    const auto halves = inTwoHalves(
        count, [&](size_t from, size_t to) { return makeSortKeys(quint32(from), quint32(to), textOf, keyBytes); });
    const SortKeys &firstKeys = halves.first;
    const SortKeys &secondKeys = halves.second;
    const auto half = quint32(firstKeys.at.size());
    const auto keyOf = [&](quint32 number) {
        return number < half ? &firstKeys.bytes[firstKeys.at[number]] : &secondKeys.bytes[secondKeys.at[number - half]];
    };
    const auto isCut = [&](quint32 number) -> bool {
        return number < half ? firstKeys.cut[number] : secondKeys.cut[number - half];
    };

    std::vector<PrefixKey> prefixes(count);
    for (quint32 i = 0; i < count; ++i) {
        const quint8 *key = keyOf(i);
        quint64 word[2] = {0, 0};
        size_t b = 0;
        for (; b < kPrefixBytes && key[b] != 0; ++b)
            word[b / 8] |= quint64(key[b]) << (56 - 8 * (b % 8));
        prefixes[i] = PrefixKey::make(word[0], quint32(word[1] >> 32), i, b < kPrefixBytes);
    }
    // Equal prefixes of keys that go on beyond them: the rest decides, and
    // where a key cut short ends first, the texts.
    std::optional<Collator> textCollator;
    QVarLengthArray<char16_t, 64> aUnits;
    QVarLengthArray<char16_t, 64> bUnits;
    const auto rest = [&](const PrefixKey &a, const PrefixKey &b) {
        const quint8 *x = keyOf(a.number()) + kPrefixBytes;
        const quint8 *y = keyOf(b.number()) + kPrefixBytes;
        while (*x == *y && *x != 0) {
            ++x;
            ++y;
        }
        const bool shortCut = (*x == 0 && isCut(a.number())) || (*y == 0 && isCut(b.number()));
        if (!shortCut)
            return *x == *y ? 0 : *x < *y ? -1 : 1;
        if (!textCollator)
            textCollator = germanCollator();
        unitsOf(textOf(a.number()), aUnits);
        unitsOf(textOf(b.number()), bUnits);
        return int(ucol_strcoll(textCollator->get(), aUnits.data(), int32_t(aUnits.size()), bUnits.data(),
                                int32_t(bUnits.size())));
    };
    const auto compare = [&](const PrefixKey &a, const PrefixKey &b) { return comparePrefixKeys(a, b, rest); };
    sortPrefixKeys(prefixes, compare);

    std::vector<quint32> ranks(count);
    quint32 rank = 0;
    for (size_t i = 0; i < prefixes.size(); ++i) {
        if (i > 0 && compare(prefixes[i - 1], prefixes[i]) != 0)
            ++rank;
        ranks[prefixes[i].number()] = rank;
    }
    rankCount = prefixes.empty() ? 0 : rank + 1;
    return ranks;
}
