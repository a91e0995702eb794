#pragma once

#include "kc_canview.h"
#include "kc_filtercondition.h"
#include "kc_markslist.h"

#include <QString>

#include <array>
#include <vector>

// The four questions a collector asks of a list, in the order the
// statistics window shows them.
enum class StatisticsKind : int {
    Countries,     // cans per country of origin, as the ListDB categories count them
    Breweries,     // the breweries with the most cans
    Storage,       // cans per storage place, in the natural order of the names
    Acquisitions,  // cans per year of acquisition
};
inline constexpr int kStatisticsKinds = 4;

// One bar of a chart and one row of its table.
struct StatisticsEntry
{
    QString label;
    qsizetype count = 0;
    // Acquisitions per year: the cans acquired up to the end of the year;
    // -1 everywhere else.
    qsizetype runningTotal = -1;
    // The condition that selects exactly the rows counted, among the rows
    // counted: a click on the entry shows them in the main window.
    ColumnCondition condition;
    // False for entries that stand for no value of their own ("Sonstige",
    // "ohne Datum", empty values).
    bool ownValue = true;
    // The entry's place when a table is ordered by the labels: natural order,
    // entries without a value of their own last.
    qsizetype nameRank = 0;
};

struct CanStatistics
{
    qsizetype shownRows = 0;
    qsizetype allRows = 0;
    bool onlyNew = false;  // the rows counted are the new ones of a comparison
    std::array<std::vector<StatisticsEntry>, kStatisticsKinds> tables;

    const std::vector<StatisticsEntry> &table(StatisticsKind kind) const { return tables[size_t(kind)]; }
};

// Counts the rows of the view for the four statistics. Each table adds up
// to the rows counted: the breweries beyond the first twenty, like the
// countries beyond the ListDB categories, are one entry "Sonstige", whose
// condition selects exactly their cans. Every condition names its tab.
CanStatistics countStatistics(const CanView &rows);

// The name of a statistic's tab: "Länder", "Brauereien", "Aufbewahrung",
// "Zugänge".
QString statisticsTitle(StatisticsKind kind);

// The entries as a chart of at most bars bars shows them: beyond the first
// bars - 1, the rest are one bar "Sonstige" that adds their counts (and
// selects their cans where each of them names values of one column), so
// that the chart adds up as the table does.
std::vector<StatisticsEntry> chartEntries(const std::vector<StatisticsEntry> &entries, qsizetype bars);

// The rows shown by the status of their marks: the collection ("Habe"), the
// want list ("Suche"), the trade list ("Doppelt", and how many cans it
// offers, the sum of their numbers) and the cans without a status.
struct StatusCounts
{
    qsizetype none = 0;
    qsizetype have = 0;
    qsizetype want = 0;
    qsizetype doubled = 0;
    qsizetype toTrade = 0;
};

StatusCounts countStatuses(const CanView &rows, const ListMarks &marks);
