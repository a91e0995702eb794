#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <vector>

// One condition of a filter text, folded as the filter folds
// (kc_filterfold.h):
//   wort            the word occurs in one of the ten values
//   "zwei wörter"   the phrase, blanks included, occurs in one value
//   spalte:wert     the column's value is wert, without blanks at its ends;
//   spalte:"a b"    in "MHD" and "Anschaffung" a year of four digits also
//                   finds the dates of that year (the statistics' rule)
//   -wort, -spalte:wert    the same condition excludes the can
// spalte is the start of one column's header, or of its short name in the
// four-column CSV file ("Bezeichnung", "Ort", "Land"); a start that names
// no column or several, as "Reis:Lager", leaves the whole word a word. The
// columns of the marks ("Status", "Zustand", "Notiz", kc_marks.h) are named
// where no column of the list is; their conditions are met by the marks,
// not by the list's values.
struct FilterTerm
{
    QByteArray text;  // folded
    int column = -1;  // -1: anywhere in the record
    bool exclude = false;

    bool operator==(const FilterTerm &other) const = default;
};

size_t qHash(const FilterTerm &term, size_t seed = 0);

using FilterTerms = std::vector<FilterTerm>;

// The conditions of a filter text, each once, in the order typed. A text of
// blank-separated words without ':', '"' or a leading '-' gives the words
// as they always were. Terms with nothing to find (an empty word, "land:"
// while the value is still being typed) are left out; no terms: every row
// matches.
FilterTerms parseFilterText(QStringView text);

// The column whose header or short name starts with the folded name; -1
// when none does, or more than one. A column of the marks only where no
// column of the list has the name.
int filterColumnNamed(QStringView name);

// A "name:" in a filter text that names no one column, so that the whole
// word was searched as text: the name as typed and the columns it could
// mean (none when it starts no column's name).
struct FilterColumnMiss
{
    QString name;
    std::vector<int> columns;

    bool operator==(const FilterColumnMiss &other) const = default;
};

// The names of a filter text that name no column or several, each once, in
// the order typed. Only a name that starts with a letter counts: "12:30" is
// a time, not a column.
std::vector<FilterColumnMiss> filterColumnMisses(QStringView text);
// What the filter bar says about them, in German; empty when there are none:
// "„lnad“ ist keine Spalte – als Text gesucht".
QString filterColumnNotice(QStringView text);

// True when every row that matches terms also matches previous, so that the
// new result is found among the rows of the previous one: each previous
// condition follows from one of the new (a word from a longer word that holds
// it, an exclusion from a shorter one that it holds).
bool narrowsFilter(const FilterTerms &terms, const FilterTerms &previous);
