#include "kc_categories.h"

#include <QLocale>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// ListDB offers fifteen categories: the fourteen most frequent countries
// and one for all others.
constexpr qsizetype kOwnCategories = 14;

const QString &otherCategory()
{
    static const QString other = u"Sonstige"_s;
    return other;
}

struct Category
{
    QStringView name;
    qsizetype count;
};

} // namespace

QCollator categoryCollator()
{
    QLocale locale;
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::German, QLocale::Germany);
    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

ListDbCategories::ListDbCategories(const CanList &rows, const QCollator &collator)
{
    // Count the exact texts first: a list has few distinct countries, so the
    // collator compares only those, never every row. They are numbered in the
    // order of their first row.
    std::vector<QStringView> texts;
    std::vector<qsizetype> counts;
    for (qsizetype row = 0; row < rows.rowCount(); ++row) {
        const QStringView country = rows.cell(row, ColCountry);
        const auto it = m_distinct.constFind(country);
        if (it != m_distinct.cend()) {
            ++counts[size_t(*it)];
        } else {
            m_distinct.insert(country, qsizetype(texts.size()));
            texts.push_back(country);
            counts.push_back(1);
        }
    }

    // Texts that collate equal end up side by side; the stable sort keeps the
    // one of the earliest row in front, and it names the category.
    std::vector<qsizetype> byName(texts.size());
    for (size_t i = 0; i < byName.size(); ++i)
        byName[i] = qsizetype(i);
    std::stable_sort(byName.begin(), byName.end(), [&](qsizetype a, qsizetype b) {
        return collator.compare(texts[size_t(a)], texts[size_t(b)]) < 0;
    });
    std::vector<Category> categories;
    std::vector<size_t> categoryOfText(texts.size());
    for (const qsizetype t : byName) {
        const QStringView text = texts[size_t(t)];
        if (categories.empty() || collator.compare(categories.back().name, text) != 0)
            categories.push_back({text, 0});
        categories.back().count += counts[size_t(t)];
        categoryOfText[size_t(t)] = categories.size() - 1;
    }

    // Descending count, equal counts by name. Names of different categories
    // never collate equal, so the order is total, whatever the counts.
    std::vector<size_t> order(categories.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (categories[a].count != categories[b].count)
            return categories[a].count > categories[b].count;
        return collator.compare(categories[a].name, categories[b].name) < 0;
    });
    std::vector<qsizetype> rank(categories.size());
    for (size_t r = 0; r < order.size(); ++r) {
        rank[order[r]] = qsizetype(r);
        if (qsizetype(r) == kOwnCategories)
            m_names.append(otherCategory());
        m_names.append(categories[order[r]].name.toString());
    }

    m_categoryOf.reserve(texts.size());
    for (size_t t = 0; t < texts.size(); ++t) {
        const size_t category = categoryOfText[t];
        m_categoryOf.push_back(rank[category] < kOwnCategories ? m_names[rank[category]] : otherCategory());
    }
}

const QString &ListDbCategories::categoryOf(QStringView country) const
{
    const auto it = m_distinct.constFind(country);
    return it != m_distinct.cend() ? m_categoryOf[size_t(*it)] : otherCategory();
}
