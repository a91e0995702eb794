#include "kc_categories.h"

#include <QLocale>

#include <algorithm>
#include <numeric>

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

size_t ListDbCategories::ViewHash::operator()(QStringView s) const noexcept
{
    quint64 h = 14695981039346656037ull;
    for (const QChar c : s)
        h = (h ^ c.unicode()) * 1099511628211ull;
    return size_t(h);
}

qsizetype ListDbCategories::count(QStringView country, qsizetype row)
{
    // Exact texts first: a list has few distinct countries, so the collator
    // compares only those, never every row.
    const auto [it, added] = m_index.try_emplace(country, qsizetype(m_texts.size()));
    if (added) {
        m_texts.push_back({country, 1, row});
    } else {
        Text &text = m_texts[size_t(it->second)];
        ++text.count;
        text.firstRow = std::min(text.firstRow, row);
    }
    return it->second;
}

void ListDbCategories::order()
{
    // Texts that collate equal end up side by side, the one of the earliest
    // row in front, and it names the category.
    std::vector<size_t> byName(m_texts.size());
    std::iota(byName.begin(), byName.end(), size_t(0));
    std::sort(byName.begin(), byName.end(), [this](size_t a, size_t b) {
        const int c = m_collator.compare(m_texts[a].text, m_texts[b].text);
        return c != 0 ? c < 0 : m_texts[a].firstRow < m_texts[b].firstRow;
    });
    std::vector<Category> categories;
    std::vector<size_t> categoryOfText(m_texts.size());
    for (const size_t t : byName) {
        const QStringView text = m_texts[t].text;
        if (categories.empty() || m_collator.compare(categories.back().name, text) != 0)
            categories.push_back({text, 0});
        categories.back().count += m_texts[t].count;
        categoryOfText[t] = categories.size() - 1;
    }

    // Descending count, equal counts by name. Names of different categories
    // never collate equal, so the order is total, whatever the counts.
    std::vector<size_t> ranked(categories.size());
    std::iota(ranked.begin(), ranked.end(), size_t(0));
    std::sort(ranked.begin(), ranked.end(), [&](size_t a, size_t b) {
        if (categories[a].count != categories[b].count)
            return categories[a].count > categories[b].count;
        return m_collator.compare(categories[a].name, categories[b].name) < 0;
    });
    std::vector<qsizetype> rank(categories.size());
    for (size_t r = 0; r < ranked.size(); ++r) {
        rank[ranked[r]] = qsizetype(r);
        if (qsizetype(r) == kOwnCategories)
            m_names.append(otherCategory());
        m_names.append(categories[ranked[r]].name.toString());
    }

    m_categoryOf.reserve(m_texts.size());
    for (size_t t = 0; t < m_texts.size(); ++t) {
        const qsizetype r = rank[categoryOfText[t]];
        m_categoryOf.push_back(r < kOwnCategories ? m_names[r] : otherCategory());
    }
}
