#pragma once

#include "kc_sortcollation.h"
#include "kc_statisticstally.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

// The comparison of country names: German, ignoring letter case but not
// accents, on every machine alike, so that a list gives the same file
// everywhere.
GermanCollator categoryCollator();

// The categories of the ListDB file: the countries of origin of the rows,
// the most frequent first. Countries that collate equal form one category,
// named after the first row (in row order) that has it. The countries are
// views: their texts must live as long as this object.
class ListDbCategories
{
public:
    // ListDB offers fifteen categories: the fourteen most frequent countries
    // and one for all others.
    static constexpr qsizetype kOwnCategories = 14;

    // The countries of a tally are counted already.
    explicit ListDbCategories(GermanCollator collator, TextTally countries = {})
        : m_collator(std::move(collator)), m_tally(std::move(countries))
    {
    }

    // Counts a row's country; rows may come in any order. Returns the number
    // of the country's exact text, for categoryOf.
    qsizetype count(TextView country, qsizetype row) { return m_tally.add(country, row); }

    // Orders the categories by descending count, equal counts by name; where
    // there are more than fourteen, "Sonstige" is inserted as the fifteenth.
    // Call once, after counting.
    void order();

    const QStringList &names() const { return m_names; }
    // The rows of each of names(); the inserted "Sonstige" has those of all
    // the categories behind it.
    const std::vector<qsizetype> &counts() const { return m_counts; }
    // Whether names() holds the inserted "Sonstige" at its fifteenth place.
    bool hasOther() const { return m_names.size() > kOwnCategories; }

    // The number of exact texts counted.
    qsizetype textCount() const { return qsizetype(m_tally.texts().size()); }

    // The category of the rows with that text: its category's name among the
    // first fourteen, else "Sonstige".
    const QString &categoryOf(qsizetype text) const { return m_categoryOf[size_t(text)]; }

private:
    GermanCollator m_collator;
    TextTally m_tally;
    QStringList m_names;
    std::vector<qsizetype> m_counts;
    std::vector<QString> m_categoryOf;  // per text
};
