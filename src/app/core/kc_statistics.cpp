/*
 * Counts the shown rows' values in four columns and turns each count into a table of entries with
 * a label, a count and a condition that selects those cans. countStatistics tallies the records in
 * two halves, merges the halves, and builds the country, brewery, storage and acquisition tables.
 * It then gives every entry its place in name order and tags each condition with its table's
 * title. chartEntries folds a table's tail into one bar, and countStatuses counts the mark
 * statuses of the shown rows.
 */
#include "kc_statistics.h"

#include "kc_categories.h"
#include "kc_sortvalue.h"
#include "kc_statisticstally.h"
#include "kc_twohalves.h"

#include <QCoreApplication>

#include <algorithm>
#include <map>
#include <numeric>
#include <span>

using namespace Qt::StringLiterals;

namespace {

// Breweries beyond this many, in ranked order, are folded into one "Sonstige" entry.
constexpr qsizetype kTopBreweries = 20;

QString noValueLabel()
{
    return QCoreApplication::translate("CanStatistics", "(ohne Angabe)");
}

// The empty value is labelled "(ohne Angabe)", but its condition still matches the empty text
// itself; ownValue false ranks it behind every named entry in rankNames.
StatisticsEntry valueEntry(int column, QStringView value, qsizetype count)
{
    StatisticsEntry entry;
    entry.label = value.isEmpty() ? noValueLabel() : value.toString();
    entry.count = count;
    entry.condition = ColumnCondition::sameAs(column, {value.toString()}, entry.label);
    entry.ownValue = !value.isEmpty();
    return entry;
}

// "Karton 2" before "Karton 10", whatever the case.
GermanCollator naturalCollator()
{
    // With digits compared by value, "Karton 2" sorts before "Karton 10".
    return GermanCollator(GermanCollator::DigitsByValue);
}

// Natural order of names; names that it cannot tell apart ("Karton 02" and
// "Karton 2") by their text.
bool naturalLess(const GermanCollator &natural, const GermanCollator &plain, QStringView a, QStringView b)
{
    // Only when the natural order calls the two names equal does the second collator decide.
    const int c = natural.compare(a, b);
    return c != 0 ? c < 0 : plain.compare(a, b) < 0;
}

// Sets each entry's nameRank to its place in name order while the entries themselves keep their
// order. Entries with a value of their own come first; stable_sort leaves ties in entry order.
void rankNames(std::vector<StatisticsEntry> &entries)
{
    const GermanCollator natural = naturalCollator();
    const GermanCollator plain = categoryCollator();
    std::vector<size_t> byName(entries.size());
    std::iota(byName.begin(), byName.end(), size_t(0));
    std::stable_sort(byName.begin(), byName.end(), [&](size_t a, size_t b) {
        const bool ownA = entries[a].ownValue;
        const bool ownB = entries[b].ownValue;
        if (ownA != ownB)
            return ownA;
        return naturalLess(natural, plain, entries[a].label, entries[b].label);
    });
    for (size_t rank = 0; rank < byName.size(); ++rank)
        entries[byName[rank]].nameRank = qsizetype(rank);
}

// Categories must be ordered before names and counts are read. At most kOwnCategories + 1 entries
// are made; the last one, when hasOther is set, stands for every category behind it. Its third
// field is -1, where acquisition entries carry a running total.
std::vector<StatisticsEntry> countryEntries(ListDbCategories &categories)
{
    categories.order();
    std::vector<StatisticsEntry> entries;
    const qsizetype shown = std::min(categories.names().size(), ListDbCategories::kOwnCategories + 1);
    for (qsizetype i = 0; i < shown; ++i) {
        const QString &name = categories.names()[i];
        const qsizetype count = categories.counts()[size_t(i)];
        if (i == ListDbCategories::kOwnCategories && categories.hasOther()) {
            // The countries folded into it are the categories behind it.
            entries.push_back(
                {name, count, -1, ColumnCondition::sameAs(ColCountry, categories.names().mid(i + 1), name), false, 0});
        } else {
            entries.push_back(valueEntry(ColCountry, name, count));
        }
    }
    return entries;
}

QString otherLabel()
{
    return QCoreApplication::translate("CanStatistics", "Sonstige");
}

// The entries folded into one: their counts added, their cans selected
// where every one of them names values of one column.
StatisticsEntry otherEntry(std::span<const StatisticsEntry> folded)
{
    // The counts are summed, and a condition is set only if every folded entry is a SameAs on one
    // column. Folded years (inYear) or mixed columns leave the condition unset, which chartEntries
    // checks with isValid. An empty span gives a count of 0 and no condition.
    StatisticsEntry other;
    other.label = otherLabel();
    other.ownValue = false;
    QStringList names;
    int column = folded.empty() ? -1 : folded.front().condition.column();
    for (const StatisticsEntry &entry : folded) {
        other.count += entry.count;
        if (entry.condition.rule() != ColumnCondition::Rule::SameAs || entry.condition.column() != column)
            column = -1;
        names.append(entry.condition.names());
    }
    if (column >= 0)
        other.condition = ColumnCondition::sameAs(column, std::move(names), other.label);
    return other;
}

// Groups the tallied texts with the category collator and ranks the groups with rankByCount. With
// 25 groups, the result is 20 entries plus one "Sonstige" entry holding the other 5 counts.
std::vector<StatisticsEntry> breweryEntries(const TextTally &tally)
{
    const GermanCollator collator = categoryCollator();
    const FoldedTally folded = foldTally(tally, collator);
    const std::vector<size_t> ranked = rankByCount(folded.groups, collator);
    std::vector<StatisticsEntry> entries;
    for (const size_t group : ranked)
        entries.push_back(valueEntry(ColBrewery, folded.groups[group].name, folded.groups[group].count));
    if (qsizetype(entries.size()) > kTopBreweries) {
        // The folded entry is built before resize, because the subspan reads the entries that
        // resize removes.
        const StatisticsEntry other = otherEntry(std::span(entries).subspan(size_t(kTopBreweries)));
        entries.resize(size_t(kTopBreweries));
        entries.push_back(other);
    }
    return entries;
}

std::vector<StatisticsEntry> storageEntries(const TextTally &tally)
{
    const GermanCollator plain = categoryCollator();
    const GermanCollator natural = naturalCollator();
    FoldedTally folded = foldTally(tally, plain);
    // Cans without a place are the ones still to be put away: behind all
    // places, as on the shelf.
    std::sort(folded.groups.begin(), folded.groups.end(), [&](const TallyGroup &a, const TallyGroup &b) {
        if (a.name.isEmpty() != b.name.isEmpty())
            return b.name.isEmpty();
        return naturalLess(natural, plain, a.name, b.name);
    });
    std::vector<StatisticsEntry> entries;
    for (const TallyGroup &group : folded.groups)
        entries.push_back(valueEntry(ColStorage, group.name, group.count));
    return entries;
}

// Each valid date value divided by 10000 is used as its year. std::map keeps the years ascending,
// so total is a running sum: with 1998:3 and 2001:5, the totals are 3 and 8. Texts that are not
// dates share one "ohne Datum" entry at the end, with no running total (-1).
std::vector<StatisticsEntry> acquisitionEntries(const TextTally &tally)
{
    std::map<int, qsizetype> years;
    qsizetype undated = 0;
    for (const TextTally::Text &text : tally.texts()) {
        const std::optional<quint32> date = dateValue(text.text);
        if (date)
            years[int(*date / 10000)] += text.count;
        else
            undated += text.count;
    }

    std::vector<StatisticsEntry> entries;
    qsizetype total = 0;
    for (const auto &[year, count] : years) {
        total += count;
        // The year is padded to four digits with zeros.
        const QString label = u"%1"_s.arg(year, 4, 10, QChar(u'0'));
        entries.push_back({label, count, total, ColumnCondition::inYear(ColAcquired, year, label), true, 0});
    }
    if (undated > 0) {
        const QString label = QCoreApplication::translate("CanStatistics", "ohne Datum");
        entries.push_back({label, undated, -1, ColumnCondition::undated(ColAcquired, label), false, 0});
    }
    return entries;
}

// The texts of the four columns counted, of the records from one number to
// another.
struct ColumnTallies
{
    TextTally countries;
    TextTally breweries;
    TextTally storage;
    TextTally acquired;

    // Records in [from, to) whose row is kNotShown are skipped; the others add their four cells
    // under their row number.
    void count(const CanList &list, const std::vector<quint32> &rowOf, quint32 from, quint32 to)
    {
        for (quint32 record = from; record < to; ++record) {
            const quint32 row = rowOf[record];
            if (row == CanView::kNotShown)
                continue;
            countries.add(list.recordCell(record, ColCountry), row);
            breweries.add(list.recordCell(record, ColBrewery), row);
            storage.add(list.recordCell(record, ColStorage), row);
            acquired.add(list.recordCell(record, ColAcquired), row);
        }
    }

    void merge(const ColumnTallies &other)
    {
        countries.merge(other.countries);
        breweries.merge(other.breweries);
        storage.merge(other.storage);
        acquired.merge(other.acquired);
    }
};

}  // namespace

CanStatistics countStatistics(const CanView &rows)
{
    const CanList &list = rows.list();
    // Visited in file order, where the lines lie in memory one after the
    // other, and in two halves at once on large lists; the row numbers keep
    // the names of folded values those of the earliest row shown.
    const std::vector<quint32> rowOf = rows.rowsOfRecords();
    // inTwoHalves gives the two halves' tallies as a pair; the second is merged into the first
    // before any table is built.
    auto [tallies, secondTallies] = inTwoHalves(rowOf.size(), [&](size_t from, size_t to) {
        ColumnTallies half;
        half.count(list, rowOf, quint32(from), quint32(to));
        return half;
    });
    tallies.merge(secondTallies);

    CanStatistics statistics;
    statistics.shownRows = rows.rowCount();
    statistics.allRows = list.recordCount();
    // The country tally is moved into the categories, so tallies.countries must not be read after
    // this.
    ListDbCategories countries(categoryCollator(), std::move(tallies.countries));
    statistics.tables[size_t(StatisticsKind::Countries)] = countryEntries(countries);
    statistics.tables[size_t(StatisticsKind::Breweries)] = breweryEntries(tallies.breweries);
    statistics.tables[size_t(StatisticsKind::Storage)] = storageEntries(tallies.storage);
    statistics.tables[size_t(StatisticsKind::Acquisitions)] = acquisitionEntries(tallies.acquired);
    // Name ranks and sources are set only after all four tables exist.
    for (int kind = 0; kind < kStatisticsKinds; ++kind) {
        std::vector<StatisticsEntry> &table = statistics.tables[size_t(kind)];
        rankNames(table);
        for (StatisticsEntry &entry : table)
            entry.condition.setSource(statisticsTitle(StatisticsKind(kind)));
    }
    return statistics;
}

QString statisticsTitle(StatisticsKind kind)
{
    switch (kind) {
    case StatisticsKind::Countries:
        return QCoreApplication::translate("CanStatistics", "Länder");
    case StatisticsKind::Breweries:
        return QCoreApplication::translate("CanStatistics", "Brauereien");
    case StatisticsKind::Storage:
        return QCoreApplication::translate("CanStatistics", "Aufbewahrung");
    case StatisticsKind::Acquisitions:
        return QCoreApplication::translate("CanStatistics", "Zugänge");
    }
    // Reached only for a value outside the four kinds.
    return {};
}

// A table that fits, or bars below 1, comes back unchanged. Otherwise the first bars - 1 entries
// stay and the rest fold into one: with 30 entries and 10 bars, 9 stay and one holds the other 21.
std::vector<StatisticsEntry> chartEntries(const std::vector<StatisticsEntry> &entries, qsizetype bars)
{
    if (qsizetype(entries.size()) <= bars || bars < 1)
        return entries;
    std::vector<StatisticsEntry> shown(entries.begin(), entries.begin() + (bars - 1));
    StatisticsEntry other = otherEntry(std::span(entries).subspan(size_t(bars - 1)));
    // The folded condition needs the source again, because otherEntry builds a new condition;
    // without a valid condition there is nothing to tag.
    if (other.condition.isValid())
        other.condition.setSource(entries.front().condition.source());
    // entries.size() is past every nameRank in the table, so the folded bar comes last in name
    // order.
    other.nameRank = qsizetype(entries.size());
    shown.push_back(std::move(other));
    return shown;
}

// Each shown row is counted once by its record's status. A doubled record also adds its
// doubleCount to toTrade.
StatusCounts countStatuses(const CanView &rows, const ListMarks &marks)
{
    StatusCounts counts;
    for (qsizetype row = 0; row < rows.rowCount(); ++row) {
        const quint32 record = rows.recordAt(row);
        switch (marks.status(record)) {
        case MarkStatus::None:
            ++counts.none;
            break;
        case MarkStatus::Have:
            ++counts.have;
            break;
        case MarkStatus::Want:
            ++counts.want;
            break;
        case MarkStatus::Double:
            ++counts.doubled;
            counts.toTrade += marks.doubleCount(record);
            break;
        }
    }
    return counts;
}
