#pragma once

#include "kc_canlist.h"

#include <QCollator>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

// The comparison of country names: the user's locale (German where the
// locale is C or POSIX, as the lists are German), ignoring letter case but
// not accents.
QCollator categoryCollator();

// The categories of the ListDB file: the countries of origin of the rows,
// the most frequent first. Countries that collate equal form one category,
// named after the first row (in row order) that has it.
class ListDbCategories
{
public:
    // Counts the country column of the rows.
    ListDbCategories(const CanList &rows, const QCollator &collator);

    // All categories by descending count, equal counts by name; where there
    // are more than fourteen, "Sonstige" is inserted as the fifteenth.
    const QStringList &names() const { return m_names; }

    // The category of a row with this country (a country of the rows): its
    // category's name among the first fourteen, else "Sonstige".
    const QString &categoryOf(QStringView country) const;

private:
    QStringList m_names;
    QHash<QStringView, qsizetype> m_distinct;  // exact country text -> index into m_categoryOf
    std::vector<QString> m_categoryOf;
};
