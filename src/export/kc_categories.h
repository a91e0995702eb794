#pragma once

#include <QCollator>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <unordered_map>
#include <vector>

// The comparison of country names: the user's locale (German where the
// locale is C or POSIX, as the lists are German), ignoring letter case but
// not accents.
QCollator categoryCollator();

// The categories of the ListDB file: the countries of origin of the rows,
// the most frequent first. Countries that collate equal form one category,
// named after the first row (in row order) that has it. The countries are
// views: their texts must live as long as this object.
class ListDbCategories
{
public:
    explicit ListDbCategories(QCollator collator) : m_collator(std::move(collator)) {}

    // Counts a row's country; rows may come in any order. Returns the number
    // of the country's exact text, for categoryOf.
    qsizetype count(QStringView country, qsizetype row);

    // Orders the categories by descending count, equal counts by name; where
    // there are more than fourteen, "Sonstige" is inserted as the fifteenth.
    // Call once, after counting.
    void order();

    const QStringList &names() const { return m_names; }

    // The number of exact texts counted.
    qsizetype textCount() const { return qsizetype(m_texts.size()); }

    // The category of the rows with that text: its category's name among the
    // first fourteen, else "Sonstige".
    const QString &categoryOf(qsizetype text) const { return m_categoryOf[size_t(text)]; }

private:
    // Country names are short, and a million rows are counted: a plain FNV-1a
    // beats Qt's general-purpose string hash by far.
    struct ViewHash
    {
        size_t operator()(QStringView s) const noexcept;
    };
    struct Text
    {
        QStringView text;
        qsizetype count;
        qsizetype firstRow;
    };

    QCollator m_collator;
    std::unordered_map<QStringView, qsizetype, ViewHash> m_index;  // exact text -> index into m_texts
    std::vector<Text> m_texts;
    QStringList m_names;
    std::vector<QString> m_categoryOf;  // per text
};
