#include "kc_sortcollation.h"

#include "kc_sortprefixkey.h"
#include "kc_twohalves.h"
#include "kl_error.h"

#include <QCoreApplication>

#include <unicode/ucol.h>
#include <unicode/utypes.h>

#include <algorithm>
#include <cstring>
#include <memory>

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
// byte it holds.
struct SortKeys
{
    std::vector<quint8> bytes;
    std::vector<size_t> at;  // per text, where its key starts
};

SortKeys makeSortKeys(const QStringView *first, const QStringView *last)
{
    SortKeys keys;
    // A short list is collated in one piece, and the empty rest needs no
    // collator: opening one costs more than collating a few texts.
    if (first == last)
        return keys;
    const Collator collator = germanCollator();
    keys.bytes.reserve(size_t(last - first) * 32);
    keys.at.reserve(size_t(last - first));
    for (const QStringView *text = first; text != last; ++text) {
        const size_t at = keys.bytes.size();
        keys.at.push_back(at);
        auto room = int32_t(std::max<qsizetype>(64, 4 * text->size()));
        keys.bytes.resize(at + size_t(room));
        int32_t length = ucol_getSortKey(collator.get(), text->utf16(), int32_t(text->size()), &keys.bytes[at], room);
        if (length > room) {
            room = length;
            keys.bytes.resize(at + size_t(room));
            length = ucol_getSortKey(collator.get(), text->utf16(), int32_t(text->size()), &keys.bytes[at], room);
        }
        keys.bytes.resize(at + size_t(length));
    }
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

std::vector<quint32> germanCollationRanks(const std::vector<QStringView> &texts, quint32 &rankCount)
{
    // Collating is the costly part: many texts are collated in two halves at
    // once, each with a collator of its own.
    const size_t count = texts.size();
    const auto [firstKeys, secondKeys] = inTwoHalves(
        count, [&](size_t from, size_t to) { return makeSortKeys(texts.data() + from, texts.data() + to); });
    const size_t half = firstKeys.at.size();
    std::vector<const quint8 *> keyStart(count);
    for (size_t i = 0; i < count; ++i)
        keyStart[i] = i < half ? &firstKeys.bytes[firstKeys.at[i]] : &secondKeys.bytes[secondKeys.at[i - half]];

    // The first sixteen bytes of each key as two numbers settle most
    // comparisons without reaching into the buffer; a key that ends sooner is
    // padded with zeros and so comes first, as a byte-wise comparison has it.
    constexpr size_t kPrefixBytes = 16;
    const auto keyOf = [&](const PrefixKey &k) { return reinterpret_cast<const char *>(keyStart[k.number]); };
    std::vector<PrefixKey> prefixes(count);
    for (size_t i = 0; i < count; ++i) {
        const quint8 *key = keyStart[i];
        quint64 word[2] = {0, 0};
        size_t b = 0;
        for (; b < kPrefixBytes && key[b] != 0; ++b)
            word[b / 8] |= quint64(key[b]) << (56 - 8 * (b % 8));
        prefixes[i] = {word[0], word[1], quint32(i), b < kPrefixBytes};
    }
    // Equal prefixes of keys that go on beyond them: the rest decides.
    const auto rest = [&](const PrefixKey &a, const PrefixKey &b) {
        return std::strcmp(keyOf(a) + kPrefixBytes, keyOf(b) + kPrefixBytes);
    };
    const auto compare = [&](const PrefixKey &a, const PrefixKey &b) { return comparePrefixKeys(a, b, rest); };
    sortPrefixKeys(prefixes, compare);

    std::vector<quint32> ranks(count);
    quint32 rank = 0;
    for (size_t i = 0; i < prefixes.size(); ++i) {
        if (i > 0 && compare(prefixes[i - 1], prefixes[i]) != 0)
            ++rank;
        ranks[prefixes[i].number] = rank;
    }
    rankCount = prefixes.empty() ? 0 : rank + 1;
    return ranks;
}
