#include "kc_collation.h"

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

} // namespace

std::vector<quint32> germanCollationRanks(const std::vector<QStringView> &texts, quint32 &rankCount)
{
    // A text's sort key is a byte string that compares like the text under
    // the collation, so each text is collated once instead of at every
    // comparison. The keys lie end to end in one buffer, each ending in the
    // only zero byte it holds.
    const Collator collator = germanCollator();
    std::vector<quint8> keys;
    keys.reserve(texts.size() * 32);
    std::vector<size_t> keyAt(texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        const QStringView text = texts[i];
        const size_t at = keys.size();
        keyAt[i] = at;
        auto room = int32_t(std::max<qsizetype>(64, 4 * text.size()));
        keys.resize(at + size_t(room));
        int32_t length = ucol_getSortKey(collator.get(), text.utf16(), int32_t(text.size()), keys.data() + at, room);
        if (length > room) {
            room = length;
            keys.resize(at + size_t(room));
            length = ucol_getSortKey(collator.get(), text.utf16(), int32_t(text.size()), keys.data() + at, room);
        }
        keys.resize(at + size_t(length));
    }

    // The first eight bytes of each key as a number settle most comparisons
    // without reaching into the buffer; a key that ends sooner is padded with
    // zeros and so comes first, as a byte-wise comparison has it.
    struct Entry
    {
        quint64 prefix;
        quint32 text;
    };
    const auto keyOf = [&](const Entry &e) { return reinterpret_cast<const char *>(keys.data() + keyAt[e.text]); };
    std::vector<Entry> entries(texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        const quint8 *key = keys.data() + keyAt[i];
        quint64 prefix = 0;
        for (int b = 0; b < 8 && key[b] != 0; ++b)
            prefix |= quint64(key[b]) << (56 - 8 * b);
        entries[i] = {prefix, quint32(i)};
    }
    const auto compare = [&](const Entry &a, const Entry &b) {
        if (a.prefix != b.prefix)
            return a.prefix < b.prefix ? -1 : 1;
        return std::strcmp(keyOf(a), keyOf(b));
    };
    std::sort(entries.begin(), entries.end(), [&](const Entry &a, const Entry &b) { return compare(a, b) < 0; });

    std::vector<quint32> ranks(texts.size());
    quint32 rank = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (i > 0 && compare(entries[i - 1], entries[i]) != 0)
            ++rank;
        ranks[entries[i].text] = rank;
    }
    rankCount = entries.empty() ? 0 : rank + 1;
    return ranks;
}
