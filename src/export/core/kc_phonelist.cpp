#include "kc_phonelist.h"

#include "kc_bytebuffer.h"
#include "kc_columns.h"
#include "kc_sortcollation.h"
#include "kl_codepage.h"
#include "kl_memory.h"

#include <QCryptographicHash>
#include <QFile>

#include <algorithm>
#include <array>
#include <cstring>
#include <numeric>
#include <span>
#include <string_view>

using namespace Qt::StringLiterals;

namespace {

// The bytes pass to the sink in blocks of about this size.
constexpr qsizetype kBlockBytes = qsizetype(1) << 20;

// The card's details in the order the page script reads them back: best
// before, bought, storage, Inv.Nr., extra, sponsor (the one most often
// missing last, where it costs nothing).
constexpr std::array<int, 6> kDetailColumns = {ColBestBefore, ColAcquired, ColStorage, ColInvNo, ColExtra, ColSponsor};
// Six bits to a letter of the script's data.
constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
// One character between the details: nearly every value of a real list is
// its own, so the page's size is its values and what stands between them.
constexpr char kDetailSeparator = '|';
// Where the page finds a brewery's place, two bits for each, three breweries
// to a letter of its data: on its cards, the last one or two words of its
// name ("Brauerei Alt, Unterdorf"), or the heading's line below the name (no
// line for none).
constexpr int kPlaceOnCards = 0;
constexpr int kMostPlaceWords = 2;
constexpr int kPlaceInHeading = 3;
// The cards go into lists of about this many, each of which the browser
// lays out only while it is near the screen.
constexpr qsizetype kCardsPerList = 100;

QByteArray resource(const QString &name)
{
    QFile file(u":/phonelist/"_s + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("The phone list's %s is missing from the program.", qPrintable(name));
    return file.readAll();
}

QByteArray sha256(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toBase64();
}

// Characters an HTML parser may change or drop (controls, NUL, lone
// surrogates, noncharacters): a card cannot give them back.
bool changedByParser(char16_t u)
{
    return u < 0x20 || (u >= 0x7F && u <= 0x9F) || QChar::isSurrogate(u) || u == 0xFFFF || u == 0xFFFE;
}

// What a value holds that a card cannot give back: a character a parser
// changes, or (in the details) the separator.
constexpr quint8 kChangedByParser = 1;
constexpr quint8 kSeparator = 2;

quint8 flagsOf(char16_t u)
{
    return quint8((changedByParser(u) ? kChangedByParser : 0) | (u == kDetailSeparator ? kSeparator : 0));
}

quint8 flagsOf(QStringView text)
{
    quint8 flags = 0;
    for (const QChar c : text)
        flags |= flagsOf(c.unicode());
    return flags;
}

quint8 flagsOf(TextView text)
{
    if (!text.isAnsi())
        return flagsOf(text.utf16());
    // Per byte of the code page: a name is tested once per group it names.
    static const std::array<quint8, 256> byteFlags = [] {
        std::array<quint8, 256> made{};
        for (size_t b = 0; b < made.size(); ++b)
            made[b] = flagsOf(kAnsiUnits[b]);
        return made;
    }();
    quint8 flags = 0;
    for (const char b : text.ansiBytes())
        flags |= byteFlags[uchar(b)];
    return flags;
}

// Whether an ampersand before the character may start a character
// reference; an ampersand before anything else is text as it stands.
bool startsReference(char next)
{
    return (next >= '0' && next <= '9') || (next >= 'A' && next <= 'Z') || (next >= 'a' && next <= 'z') || next == '#';
}

// Per byte of the code page: its character escaped for HTML text, as UTF-8,
// and its flags.
struct AnsiHtml
{
    std::array<std::array<char, 8>, 256> bytes{};
    std::array<quint8, 256> size{};
    std::array<quint8, 256> flags{};
};

const AnsiHtml &ansiHtml()
{
    static const AnsiHtml table = [] {
        AnsiHtml made;
        for (size_t b = 0; b < 256; ++b) {
            const QByteArray escaped = escapedText(QStringView(&kAnsiUnits[b], 1));
            std::copy(escaped.begin(), escaped.end(), made.bytes[b].begin());
            made.size[b] = quint8(escaped.size());
            made.flags[b] = flagsOf(kAnsiUnits[b]);
        }
        return made;
    }();
    return table;
}

// How many of the name's last words (split at blanks) are the place; 0 for
// none or more than the page reads back.
int placeWordsOf(TextView name, TextView place)
{
    if (place.isEmpty() || place.size() >= name.size() || name[name.size() - place.size() - 1] != u' '
        || !(name.sliced(name.size() - place.size()) == place))
        return 0;
    int words = 1;
    for (qsizetype i = 0; i < place.size(); ++i)
        words += place[i] == u' ' ? 1 : 0;
    return words <= kMostPlaceWords && place[0] != u' ' ? words : 0;
}

// Appends the value escaped, as UTF-8 (a value in the code page in runs of
// plain bytes, and the others through the table); returns its flags.
quint8 appendEscaped(ByteBuffer &out, TextView text)
{
    if (!text.isAnsi()) {
        out.append(escapedText(text.utf16()));
        return flagsOf(text.utf16());
    }
    const AnsiHtml &table = ansiHtml();
    const QByteArrayView bytes = text.ansiBytes();
    // No byte takes more than six; each copy from the table moves eight.
    char *to = out.room(bytes.size() * 6 + 8);
    const char *s = bytes.data();
    const char *const end = s + bytes.size();
    quint8 flags = 0;
    while (s != end) {
        // Nearly all of a name or a detail is plain ASCII, copied in words.
        const qsizetype plain = copyPlain<NonAscii::Stops, Controls::Stop, '&', '<', kDetailSeparator>(to, s, end - s);
        to += plain;
        s += plain;
        if (s == end)
            break;
        const char b = *s++;
        if (b == '&' && s != end && !startsReference(*s)) {
            *to++ = b;
            continue;
        }
        std::memcpy(to, table.bytes[uchar(b)].data(), 8);
        to += table.size[uchar(b)];
        flags |= table.flags[uchar(b)];
    }
    out.advance(to);
    return flags;
}

char *appendNumber(char *to, quint32 n)
{
    std::array<char, 10> digits{};
    size_t count = 0;
    do {
        digits[count++] = char('0' + n % 10);
        n /= 10;
    } while (n != 0);
    while (count > 0)
        *to++ = digits[--count];
    return to;
}

// A country or brewery: its name once; a country's breweries in the order
// of the page, a brewery's cards (the records, in the order shown).
struct Group
{
    TextView name;
    QString text;
    std::span<const quint32> rows;     // a brewery's cards
    std::vector<qsizetype> breweries;  // a country's breweries
    qsizetype cans = 0;
};

// The texts of one column told apart by their bytes, each numbered when
// first met: a list holds a name in one form throughout, its code page's
// bytes or UTF-16. The bytes of each text are kept once more, side by side
// behind its number and size, where a slot of the table leads straight to
// them: a look-up reads no line of the list but the row's own, and its
// reads can be asked for ahead (prefetchSlot, then touchText).
class DistinctTexts
{
public:
    DistinctTexts() : m_units(kHeaderUnits) {}

    static quint64 hashOf(TextView text)
    {
        const auto *bytes = static_cast<const char *>(text.data());
        auto n = quint64(text.byteSize());
        quint64 hash = (n << 1 | (text.isAnsi() ? 1 : 0)) * 0x9E3779B97F4A7C15ULL;
        for (; n >= 8; n -= 8, bytes += 8) {
            quint64 word = 0;
            std::memcpy(&word, bytes, 8);
            hash = (hash ^ word) * 0xBF58476D1CE4E5B9ULL;
            hash ^= hash >> 31;
        }
        if (n > 0) {
            quint64 word = 0;
            std::memcpy(&word, bytes, n);
            hash = (hash ^ word) * 0x94D049BB133111EBULL;
        }
        return hash ^ (hash >> 29);
    }

    void prefetchSlot(quint64 hash) const
    {
        if (!m_slots.empty())
            Memory::prefetch(&m_slots[hash & (m_slots.size() - 1)]);
    }
    // Once the slot has arrived: reads the header of the text it leads to,
    // when that may be this one. A read, not a prefetch: the texts lie on
    // far more pages than the processor keeps at hand, and the reads of a
    // batch, made one after the other, overlap; prefetching saved less.
    quint32 touchText(quint64 hash) const
    {
        if (m_slots.empty())
            return 0;
        const quint64 slot = m_slots[hash & (m_slots.size() - 1)];
        if (slot != 0 && (slot & kTagBits) == (hash & kTagBits))
            return headerWord(quint32(slot));
        return 0;
    }

    quint32 find(TextView text, quint64 hash)
    {
        if (2 * (m_hashes.size() + 1) > m_slots.size())
            grow();
        const size_t mask = m_slots.size() - 1;
        const quint32 sizeAndForm = sizeAndFormOf(text);
        for (size_t at = hash & mask;; at = (at + 1) & mask) {
            const quint64 slot = m_slots[at];
            if (slot == 0) {
                const auto id = quint32(m_hashes.size());
                m_slots[at] = (hash & kTagBits) | add(id, text, sizeAndForm);
                m_hashes.push_back(hash);
                return id;
            }
            if ((slot & kTagBits) == (hash & kTagBits)) {
                const auto header = quint32(slot);
                if (headerWord(header + 2) == sizeAndForm
                    && sameBytes(&m_units[header + kHeaderUnits], text.data(), size_t(text.byteSize())))
                    return headerWord(header);
            }
        }
    }

    quint32 size() const { return quint32(m_hashes.size()); }

    void prefetchName(quint32 id) const { Memory::prefetch(&m_units[m_headers[id]]); }

    TextView text(quint32 id) const
    {
        const quint32 header = m_headers[id];
        const quint32 sizeAndForm = headerWord(header + 2);
        const char16_t *units = &m_units[header + kHeaderUnits];
        const auto bytes = qsizetype(sizeAndForm >> 1);
        if ((sizeAndForm & 1) != 0)
            return TextView::ansi(reinterpret_cast<const char *>(units), bytes);
        return QStringView(units, bytes / 2);
    }

private:
    // Before each text: its number and its size in bytes with its form, two
    // units each. The first header starts after as many units, so that no
    // slot in use is 0.
    static constexpr quint32 kHeaderUnits = 4;
    static constexpr quint64 kTagBits = ~quint64(0xFFFFFFFF);

    // Names are short: word by word, without a call.
    static bool sameBytes(const void *a, const void *b, size_t n)
    {
        const auto *x = static_cast<const char *>(a);
        const auto *y = static_cast<const char *>(b);
        for (; n >= 8; n -= 8, x += 8, y += 8) {
            quint64 p = 0;
            quint64 q = 0;
            std::memcpy(&p, x, 8);
            std::memcpy(&q, y, 8);
            if (p != q)
                return false;
        }
        for (; n > 0; --n) {
            if (*x++ != *y++)
                return false;
        }
        return true;
    }

    static quint32 sizeAndFormOf(TextView text) { return quint32(text.byteSize()) << 1 | (text.isAnsi() ? 1U : 0U); }

    quint32 headerWord(quint32 at) const
    {
        quint32 word = 0;
        std::memcpy(&word, &m_units[at], sizeof word);
        return word;
    }

    quint32 add(quint32 id, TextView text, quint32 sizeAndForm)
    {
        const auto header = quint32(m_units.size());
        const auto bytes = size_t(text.byteSize());
        m_units.resize(m_units.size() + kHeaderUnits + (bytes + 1) / 2);
        std::memcpy(&m_units[header], &id, sizeof id);
        std::memcpy(&m_units[header + 2], &sizeAndForm, sizeof sizeAndForm);
        std::memcpy(&m_units[header + kHeaderUnits], text.data(), bytes);
        m_headers.push_back(header);
        return header;
    }

    void grow()
    {
        m_slots.assign(std::max<size_t>(64, 2 * m_slots.size()), 0);
        const size_t mask = m_slots.size() - 1;
        for (size_t id = 0; id < m_hashes.size(); ++id) {
            const quint64 hash = m_hashes[id];
            size_t at = hash & mask;
            while (m_slots[at] != 0)
                at = (at + 1) & mask;
            m_slots[at] = (hash & kTagBits) | m_headers[id];
        }
    }

    std::vector<quint64> m_slots;  // the hash's upper half and where the text's header is; 0 when free
    std::vector<quint64> m_hashes;
    std::vector<quint32> m_headers;
    std::vector<char16_t> m_units;
};

QString thousands(qsizetype n)
{
    QString digits = QString::number(n);
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, u'.');
    return digits;
}

QString countText(qsizetype n)
{
    return n == 1 ? u"1 Dose"_s : thousands(n) + u" Dosen"_s;
}

// The places of the texts 0 .. count-1 in German collation: a list of a
// million cans has hundreds of thousands of breweries, too many to collate
// pair by pair.
std::vector<quint32> collationRanks(const DistinctTexts &texts, quint32 &rankCount)
{
    return germanCollationRanks(
        texts.size(), [&](quint32 i) { return texts.text(i); }, rankCount);
}

// The numbers counted into the places of their keys (each below keyCount),
// those of one key in the order given.
template <typename KeyOf>
std::vector<quint32> orderByKey(const std::vector<quint32> &numbers, quint32 keyCount, const KeyOf &keyOf)
{
    std::vector<quint32> start(size_t(keyCount) + 1);
    for (const quint32 number : numbers)
        ++start[keyOf(number) + 1];
    std::partial_sum(start.begin(), start.end(), start.begin());
    std::vector<quint32> ordered(numbers.size());
    for (const quint32 number : numbers)
        ordered[start[keyOf(number)]++] = number;
    return ordered;
}

// The cans of the page grouped: countries and breweries in German
// collation, those without a name last, those that collate alike in the
// order first shown; within a brewery the order shown.
struct PageGroups
{
    DistinctTexts countryNames;
    DistinctTexts breweryNames;
    std::vector<Group> countries;  // numbered as their names
    std::vector<qsizetype> countryOrder;
    std::vector<Group> breweries;  // in the order of the page
    std::vector<quint32> cards;    // the records, in the order of the page
};

PageGroups groupCards(const CanView &rows)
{
    PageGroups page;
    const CanList &list = rows.list();
    const auto rowCount = quint32(rows.rowCount());

    // Each row's country and brewery name, numbered. The records are read
    // in the order of their lines, not scattered as the rows show them.
    std::vector<quint32> rowStart(size_t(list.recordCount()) + 1);
    for (quint32 row = 0; row < rowCount; ++row)
        ++rowStart[rows.recordAt(row) + 1];
    std::partial_sum(rowStart.begin(), rowStart.end(), rowStart.begin());
    std::vector<quint32> rowsByRecord(rowCount);
    for (quint32 row = 0; row < rowCount; ++row)
        rowsByRecord[rowStart[rows.recordAt(row)]++] = row;
    // rowStart[r] is now where the rows of record r + 1 start.
    std::vector<quint32> countryOf(rowCount);
    std::vector<quint32> nameOf(rowCount);
    std::vector<quint32> countryFirstRow;
    // The brewery names are looked up in batches, each hashed two batches
    // ahead and its text asked for one batch ahead, so that a look-up finds
    // what it reads in the cache.
    constexpr quint32 kBatch = 32;
    struct Batch
    {
        std::array<quint32, kBatch> records{};
        std::array<TextView, kBatch> names;
        std::array<quint64, kBatch> hashes{};
        quint32 size = 0;
    };
    std::array<Batch, 3> batches;
    const auto recordCount = quint32(list.recordCount());
    const auto firstRowAt = [&](quint32 record) { return record == 0 ? 0 : rowStart[record - 1]; };
    quint32 nextRecord = 0;
    // The lines follow each other, yet the processor stops fetching ahead
    // by itself at the end of each page.
    constexpr quint32 kCellsAhead = 16;
    const auto hashBatch = [&](Batch &batch) {
        batch.size = 0;
        for (; nextRecord < recordCount && batch.size < kBatch; ++nextRecord) {
            if (rowStart[nextRecord] == firstRowAt(nextRecord))
                continue;
            if (nextRecord + kCellsAhead < recordCount) {
                list.prefetchRecordCell(nextRecord + kCellsAhead, ColBrewery);
                list.prefetchRecordCell(nextRecord + kCellsAhead, ColCountry);
            }
            const TextView name = list.recordCell(nextRecord, ColBrewery);
            const quint64 hash = DistinctTexts::hashOf(name);
            page.breweryNames.prefetchSlot(hash);
            batch.records[batch.size] = nextRecord;
            batch.names[batch.size] = name;
            batch.hashes[batch.size++] = hash;
        }
    };
    const auto askBatch = [&](const Batch &batch) {
        quint32 read = 0;
        for (quint32 i = 0; i < batch.size; ++i)
            read |= page.breweryNames.touchText(batch.hashes[i]);
        // Kept where the compiler cannot drop the reads.
        volatile quint32 kept = read;
        Q_UNUSED(kept);
    };
    const auto findBatch = [&](const Batch &batch) {
        for (quint32 i = 0; i < batch.size; ++i) {
            const quint32 record = batch.records[i];
            const TextView country = list.recordCell(record, ColCountry);
            const quint32 c = page.countryNames.find(country, DistinctTexts::hashOf(country));
            if (c == countryFirstRow.size())
                countryFirstRow.push_back(~quint32(0));
            const quint32 name = page.breweryNames.find(batch.names[i], batch.hashes[i]);
            for (quint32 at = firstRowAt(record); at < rowStart[record]; ++at) {
                const quint32 row = rowsByRecord[at];
                countryOf[row] = c;
                nameOf[row] = name;
                countryFirstRow[c] = std::min(countryFirstRow[c], row);
            }
        }
    };
    hashBatch(batches[0]);
    hashBatch(batches[1]);
    askBatch(batches[0]);
    for (size_t b = 0; batches[b % 3].size > 0; ++b) {
        hashBatch(batches[(b + 2) % 3]);
        askBatch(batches[(b + 1) % 3]);
        findBatch(batches[b % 3]);
    }
    rowStart = {};
    rowsByRecord = {};

    // The countries, few, in order.
    const quint32 countryCount = page.countryNames.size();
    quint32 rankCount = 0;
    const std::vector<quint32> countryRanks = collationRanks(page.countryNames, rankCount);
    page.countryOrder.resize(countryCount);
    std::iota(page.countryOrder.begin(), page.countryOrder.end(), qsizetype(0));
    std::sort(page.countryOrder.begin(), page.countryOrder.end(), [&](qsizetype a, qsizetype b) {
        const bool aNoName = page.countryNames.text(quint32(a)).isEmpty();
        const bool bNoName = page.countryNames.text(quint32(b)).isEmpty();
        if (aNoName != bNoName)
            return !aNoName;
        if (countryRanks[size_t(a)] != countryRanks[size_t(b)])
            return countryRanks[size_t(a)] < countryRanks[size_t(b)];
        return countryFirstRow[size_t(a)] < countryFirstRow[size_t(b)];
    });
    std::vector<quint32> countryPlace(countryCount);
    for (size_t place = 0; place < page.countryOrder.size(); ++place)
        countryPlace[size_t(page.countryOrder[place])] = quint32(place);

    // The brewery names in collation, each once however many countries
    // share it; those without a name after all others.
    const quint32 nameCount = page.breweryNames.size();
    std::vector<quint32> nameKey = collationRanks(page.breweryNames, rankCount);
    for (quint32 name = 0; name < nameCount; ++name) {
        if (page.breweryNames.text(name).isEmpty())
            nameKey[name] = rankCount;
    }
    std::vector<quint32> namePlace(nameCount);
    {
        std::vector<quint32> names(nameCount);
        std::iota(names.begin(), names.end(), quint32(0));
        names = orderByKey(names, rankCount + 1, [&](quint32 name) { return nameKey[name]; });
        for (quint32 place = 0; place < nameCount; ++place)
            namePlace[names[place]] = place;
    }

    // The rows by country, brewery name and the order shown: two counting
    // passes, the second keeping what the first ordered.
    std::vector<quint32> cards(rowCount);
    std::iota(cards.begin(), cards.end(), quint32(0));
    cards = orderByKey(cards, nameCount, [&](quint32 row) { return namePlace[nameOf[row]]; });
    cards = orderByKey(cards, countryCount, [&](quint32 row) { return countryPlace[countryOf[row]]; });

    // The breweries as runs of cards; names that collate alike in one
    // country follow each other as first shown.
    struct Run
    {
        quint32 country;
        quint32 name;
        quint32 begin;
        quint32 end;
    };
    std::vector<Run> runs;
    for (quint32 at = 0; at < rowCount; ++at) {
        const quint32 row = cards[at];
        if (runs.empty() || runs.back().country != countryOf[row] || runs.back().name != nameOf[row])
            runs.push_back({countryOf[row], nameOf[row], at, at});
        runs.back().end = at + 1;
    }
    for (size_t first = 0; first < runs.size();) {
        size_t end = first + 1;
        while (end < runs.size() && runs[end].country == runs[first].country
               && nameKey[runs[end].name] == nameKey[runs[first].name])
            ++end;
        if (end - first > 1)
            std::sort(runs.begin() + qsizetype(first), runs.begin() + qsizetype(end),
                      [&](const Run &a, const Run &b) { return cards[a.begin] < cards[b.begin]; });
        first = end;
    }

    for (quint32 &card : cards)
        card = rows.recordAt(card);
    page.cards = std::move(cards);
    page.countries.resize(countryCount);
    for (quint32 c = 0; c < countryCount; ++c) {
        page.countries[c].name = page.countryNames.text(c);
        page.countries[c].text = page.countries[c].name.toString();
    }
    // Each brewery's name is made a text of its own, in the order of the
    // page, where the page reads it again (the name it tests is that
    // text): the names as kept lie in the order first met.
    page.breweries.resize(runs.size());
    constexpr size_t kAhead = 8;
    for (size_t b = 0; b < runs.size(); ++b) {
        if (b + kAhead < runs.size())
            page.breweryNames.prefetchName(runs[b + kAhead].name);
        const Run &run = runs[b];
        Group &brewery = page.breweries[b];
        brewery.text = page.breweryNames.text(run.name).toString();
        brewery.name = brewery.text;
        brewery.rows = std::span<const quint32>(page.cards).subspan(run.begin, run.end - run.begin);
        Group &land = page.countries[run.country];
        land.breweries.push_back(qsizetype(b));
        land.cans += qsizetype(run.end - run.begin);
    }
    return page;
}

QString shownName(const QString &name)
{
    return name.isEmpty() ? QStringLiteral("(ohne Angabe)") : name;
}

// Calls visit(i) for the cards of one group, i being the place of its
// record in cards. Records taken in another order than the file's lie
// scattered over the whole text: each card asks for the line of a card a
// few places on, and for where the line of one further on starts, so that
// the lines have arrived when they are read. Asked card by card, across
// the groups (most of which hold a card or two), the requests stay few
// enough at a time for the processor to keep them all.
template <typename Visit>
void visitScattered(const CanList &list, const std::vector<quint32> &cards, std::span<const quint32> group, int columns,
                    const Visit &visit)
{
    constexpr qsizetype kAhead = 12;
    const auto count = qsizetype(cards.size());
    const qsizetype from = group.data() - cards.data();
    for (qsizetype i = from; i < from + qsizetype(group.size()); ++i) {
        if (i == 0) {
            for (qsizetype j = 0; j < std::min(count, 2 * kAhead); ++j)
                list.prefetchRecordStart(cards[size_t(j)]);
            for (qsizetype j = 0; j < std::min(count, kAhead); ++j)
                list.prefetchRecordLine(cards[size_t(j)], columns);
        }
        if (i + 2 * kAhead < count)
            list.prefetchRecordStart(cards[size_t(i + 2 * kAhead)]);
        if (i + kAhead < count)
            list.prefetchRecordLine(cards[size_t(i + kAhead)], columns);
        visit(i);
    }
}

void flushWhenFull(ByteBuffer &buffer, ByteSink &out)
{
    if (buffer.size() >= kBlockBytes) {
        out.write(buffer.bytes());
        buffer.clear();
    }
}

}  // namespace

QByteArray escapedHtml(QStringView text)
{
    QByteArray out;
    out.reserve(text.size() + 8);
    const QByteArray utf8 = text.toUtf8();
    for (const char c : utf8) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

QByteArray escapedText(QStringView text)
{
    // A brewery's heading is this once for each brewery: the bytes between
    // those escaped go in runs, and a name with none is its UTF-8 as it is.
    const QByteArray utf8 = text.toUtf8();
    QByteArray out;
    qsizetype from = 0;
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const char c = utf8[i];
        const bool ampersand = c == '&' && (i + 1 == utf8.size() || startsReference(utf8[i + 1]));
        if (!ampersand && c != '<')
            continue;
        if (from == 0)
            out.reserve(utf8.size() + 16);
        out.append(utf8.constData() + from, i - from);
        out.append(ampersand ? "&amp;" : "&lt;");
        from = i + 1;
    }
    if (from == 0)
        return utf8;
    out.append(utf8.constData() + from, utf8.size() - from);
    return out;
}

QByteArray jsonString(QStringView text)
{
    QByteArray out = "\"";
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'"' || u == u'\\') {
            out += '\\';
            out += char(u);
        } else if (u < 0x20 || u == u'<' || u == u'>' || u == u'&' || u == 0x2028 || u == 0x2029 || c.isSurrogate()) {
            // A lone surrogate stays one too, instead of becoming "?" in UTF-8.
            out += "\\u" + QByteArray::number(u, 16).rightJustified(4, '0');
        } else {
            out += QStringView(&c, 1).toUtf8();
        }
    }
    out += '"';
    return out;
}

void writePhoneListFile(const CanView &rows, const ListFileInfo &info, ByteSink &out)
{
    const QByteArray style = resource(u"handy.css"_s);
    const QByteArray script = resource(u"handy.js"_s);

    const PageGroups page = groupCards(rows);
    const std::vector<Group> &countries = page.countries;
    const std::vector<Group> &breweries = page.breweries;
    const std::vector<qsizetype> &countryOrder = page.countryOrder;
    const std::vector<quint32> &cards = page.cards;
    const CanList &list = rows.list();

    ByteBuffer html;
    const QString edition = info.edition.trimmed();
    const QString title = edition.isEmpty() ? u"Dosenliste"_s : u"Dosenliste – "_s + edition;
    QStringList infoParts;
    if (!edition.isEmpty())
        infoParts.append(edition);
    infoParts.append(countText(rows.rowCount()));
    if (info.written.isValid())
        infoParts.append(u"geschrieben am "_s + info.written.toString(u"dd.MM.yyyy, HH:mm"_s));
    QByteArray top = "<!DOCTYPE html>\n<html lang=\"de\">\n<head>\n<meta charset=\"utf-8\">\n"
                     "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
                     "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'sha256-"
        + sha256(style) + "'; script-src 'sha256-" + sha256(script)
        + "'; img-src data:; base-uri 'none'; form-action 'none'\">\n"
          "<meta name=\"color-scheme\" content=\"light dark\">\n<meta name=\"referrer\" content=\"no-referrer\">\n"
          "<title>"
        + escapedHtml(title) + "</title>\n<style>" + style
        + "</style>\n</head>\n<body>\n<header>\n<h1>Dosenliste</h1>\n" + "<p class=\"info\">"
        + escapedHtml(infoParts.join(u" \u00b7 "_s)) + "</p>\n</header>\n"
        + "<div id=\"suche\" hidden>\n<input id=\"q\" type=\"search\" placeholder=\"Suchen…\" aria-label=\"Suchen\" "
          "autocomplete=\"off\" enterkeyhint=\"search\">\n<div class=\"zeile\">\n<p id=\"zahl\" aria-live=\"polite\">"
        + escapedHtml(countText(rows.rowCount()))
        + "</p>\n<label id=\"nurneu\" hidden><input id=\"neu\" type=\"checkbox\"> Nur neue</label>\n"
          "<button id=\"fehl\" type=\"button\" hidden>Fehlliste</button>\n</div>\n</div>\n";
    if (countries.size() > 1) {
        top += "<nav aria-label=\"Länder\">";
        for (size_t c = 0; c < countryOrder.size(); ++c)
            top += "<a href=\"#l" + QByteArray::number(c + 1) + "\">"
                + escapedHtml(shownName(countries[size_t(countryOrder[c])].text)) + "</a>";
        top += "</nav>\n";
    }
    top += "<main>\n";
    if (rows.rowCount() == 0)
        top += "<p class=\"leer\">Keine Dosen.</p>\n";
    html.append(top);

    // Per can in the order of the cards, its values whole where a card
    // cannot give them back.
    QByteArray exact;
    // The marks of the cans written, by record number; each text as JSON
    // once.
    QByteArray marks;
    const qsizetype markColumns = info.marks.headers.size();
    std::vector<QByteArray> markTexts;
    if (markColumns > 0) {
        markTexts.reserve(size_t(info.marks.texts.size()));
        for (const QString &text : info.marks.texts)
            markTexts.push_back(jsonString(text));
    }
    const auto addMark = [&](quint32 record) {
        if (markColumns == 0 || (size_t(record) + 1) * size_t(markColumns) > info.marks.cells.size())
            return;
        const quint32 *cells = &info.marks.cells[size_t(record) * size_t(markColumns)];
        qsizetype used = markColumns;
        while (used > 0 && cells[used - 1] == 0)
            --used;
        if (used == 0)
            return;
        marks += (marks.isEmpty() ? "\"" : ",\"") + QByteArray::number(record + 1) + "\":[";
        for (qsizetype col = 0; col < used; ++col)
            marks += (col == 0 ? "" : ",") + markTexts[cells[col]];
        marks += ']';
    };
    // Per brewery in the order of the headings, where the page finds its
    // cans' place.
    QByteArray placeStates;
    int placeStatesPending = 0;
    int placeStatesBits = 0;
    const auto addPlaceState = [&](int state) {
        placeStatesBits |= state << (2 * placeStatesPending);
        if (++placeStatesPending == 3) {
            placeStates += kLetters[placeStatesBits];
            placeStatesPending = 0;
            placeStatesBits = 0;
        }
    };
    qsizetype cardIndex = 0;
    for (size_t c = 0; c < countryOrder.size(); ++c) {
        const Group &land = countries[size_t(countryOrder[c])];
        // The page reads a group's name from its heading, where "(ohne
        // Angabe)" stands for none.
        static const QString noName = shownName({});
        const auto readsBack = [](const Group &group) {
            return group.text != noName && (flagsOf(group.name) & kChangedByParser) == 0;
        };
        const bool landReadsBack = readsBack(land);
        html.append(QByteArray("<details class=l open id=l" + QByteArray::number(c + 1) + "><summary><h2>"
                               + escapedText(shownName(land.text)) + "</h2> (" + thousands(land.cans).toUtf8()
                               + ")</summary><dl>"));
        qsizetype cardsInList = 0;
        for (const qsizetype b : land.breweries) {
            const Group &brewery = breweries[size_t(b)];
            const bool groupReadsBack = landReadsBack && readsBack(brewery);
            if (cardsInList >= kCardsPerList) {
                html.append("</dl><dl>");
                cardsInList = 0;
            }
            cardsInList += qsizetype(brewery.rows.size());
            const auto recordOfCard = [&](qsizetype i) { return cards[size_t(i)]; };
            // A place all the brewery's cans share (none as well) is said
            // once, in its heading: as the end of its name or on a line
            // below it.
            const TextView firstPlace = list.recordCell(brewery.rows[0], ColPlace);
            bool shared = true;
            for (size_t i = 1; i < brewery.rows.size() && shared; ++i)
                shared = list.recordCell(brewery.rows[i], ColPlace) == firstPlace;
            const int words = shared && groupReadsBack ? placeWordsOf(brewery.name, firstPlace) : 0;
            addPlaceState(!shared ? kPlaceOnCards : words > 0 ? words : kPlaceInHeading);
            html.append("<dt>");
            html.append(escapedText(shownName(brewery.text)));
            quint8 placeChanged = 0;
            if (shared && words == 0 && !firstPlace.isEmpty()) {
                html.append("\n");
                placeChanged = appendEscaped(html, firstPlace) & kChangedByParser;
            } else if (shared) {
                placeChanged = flagsOf(firstPlace) & kChangedByParser;
            }
            visitScattered(list, cards, brewery.rows, ColumnCount, [&](qsizetype i) {
                const quint32 record = recordOfCard(i);
                const CanList::RecordCells cells = list.recordCells(record);
                char *to = html.room(40);
                to = copyBytes(to, "<dd data-dose=");
                to = appendNumber(to, record + 1);
                if (record < info.newRecords.size() && info.newRecords[record])
                    to = copyBytes(to, " data-neu");
                html.advance(copyBytes(to, ">"));
                // The card is lines of text, its first the caption; below it
                // the place where the heading does not give it, and on a
                // line of their own the details up to the last that is
                // there, an empty one as nothing between two separators.
                quint8 changed = appendEscaped(html, cells[size_t(ColCaption)]) | placeChanged;
                const TextView place = shared ? TextView() : cells[size_t(ColPlace)];
                qsizetype details = qsizetype(kDetailColumns.size());
                while (details > 0 && cells[size_t(kDetailColumns[size_t(details - 1)])].isEmpty())
                    --details;
                if (!place.isEmpty() || details > 0)
                    html.append("\n");
                changed |= appendEscaped(html, place) & kChangedByParser;
                if (!shared && details > 0)
                    html.append("\n");
                // The page splits the details at the separator again.
                bool split = true;
                for (qsizetype d = 0; d < details; ++d) {
                    if (d > 0)
                        html.append(QByteArrayView(&kDetailSeparator, 1));
                    const quint8 flags = appendEscaped(html, cells[size_t(kDetailColumns[size_t(d)])]);
                    changed |= flags;
                    split = split && (flags & kSeparator) == 0;
                }
                if (!groupReadsBack || !split || (changed & kChangedByParser) != 0) {
                    exact += (exact.isEmpty() ? "\"" : ",\"") + QByteArray::number(cardIndex) + "\":[";
                    for (size_t col = 0; col < cells.size(); ++col)
                        exact += (col == 0 ? "" : ",") + jsonString(cells[col].toString());
                    exact += ']';
                }
                addMark(record);
                ++cardIndex;
                flushWhenFull(html, out);
            });
        }
        html.append("</dl></details>\n");
    }
    if (placeStatesPending > 0)
        placeStates += kLetters[placeStatesBits];
    QByteArray data = "{";
    if (markColumns > 0)
        data += "\"marken\":{\"fehl\":" + jsonString(info.wantStatus) + ",\"dosen\":{" + marks + "}},";
    html.append(QByteArray("</main>\n<script type=\"application/json\" id=\"daten\">" + data + "\"o\":\"" + placeStates
                           + "\",\"x\":{" + exact + "}}</script>\n<script>" + script
                           + "</script>\n</body>\n</html>\n"));
    out.write(html.bytes());
}
