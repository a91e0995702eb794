/*
 * Builds column conditions for the statistics' bars and turns one of them into per-record flags.
 * matchingRecords sorts the names with the category collator and judges each distinct cell text
 * once, by a binary search for SameAs, by the year of its date value for InYear, or by the absence
 * of a date for Undated. It then copies that verdict to every record holding the same text.
 */
#include "kc_filtercondition.h"

#include "kc_categories.h"
#include "kc_sortvalue.h"
#include "kc_statisticstally.h"

#include <QCoreApplication>

#include <algorithm>

ColumnCondition ColumnCondition::sameAs(int column, QStringList names, QString label)
{
    ColumnCondition condition;
    condition.m_column = column;
    condition.m_rule = Rule::SameAs;
    condition.m_names = std::move(names);
    condition.m_label = std::move(label);
    return condition;
}

ColumnCondition ColumnCondition::inYear(int column, int year, QString label)
{
    ColumnCondition condition;
    condition.m_column = column;
    condition.m_rule = Rule::InYear;
    condition.m_year = year;
    condition.m_label = std::move(label);
    return condition;
}

ColumnCondition ColumnCondition::undated(int column, QString label)
{
    ColumnCondition condition;
    condition.m_column = column;
    condition.m_rule = Rule::Undated;
    condition.m_label = std::move(label);
    return condition;
}

ColumnCondition ColumnCondition::ofValue(int column, const QString &value)
{
    // The untrimmed value is the name to match, and only the label is trimmed: " Büro 1 " is
    // labelled "Büro 1".
    return sameAs(column, {value}, value.trimmed());
}

QString ColumnCondition::text() const
{
    // The source, when set, names the condition in place of the column header.
    return QCoreApplication::translate("ColumnCondition", "%1: %2")
        .arg(m_source.isEmpty() ? columnHeader(m_column) : m_source, m_label);
}

std::vector<quint8> ColumnCondition::matchingRecords(const CanList &list) const
{
    const qsizetype records = list.recordCount();
    std::vector<quint8> flags(size_t(records), 0);
    // A default condition gives all zeros, still one flag per record.
    if (!isValid())
        return flags;
    const GermanCollator collator = categoryCollator();
    QStringList names = m_names;
    // Sorted with the same collator as the search below, which lower_bound needs.
    std::sort(names.begin(), names.end(),
              [&](const QString &a, const QString &b) { return collator.compare(a, b) < 0; });
    const auto meets = [&](TextView value) {
        switch (m_rule) {
        case Rule::SameAs: {
            const QString text = value.toString();
            const auto at =
                std::lower_bound(names.cbegin(), names.cend(), text,
                                 [&](const QString &name, QStringView v) { return collator.compare(name, v) < 0; });
            // lower_bound gives the first name that does not collate below the text; it matches
            // only if it also collates equal.
            return at != names.cend() && collator.compare(*at, text) == 0;
        }
        case Rule::InYear: {
            const std::optional<quint32> date = dateValue(value);
            // The year is the date value divided by 10000, so 20130415 would count for 2013.
            return date && int(*date / 10000) == m_year;
        }
        case Rule::Undated:
            return !dateValue(value).has_value();
        }
        // Reached only for a rule value outside the enum.
        return false;
    };
    // A list repeats its values many times: each different text is judged
    // once, as the statistics count them.
    TextTally texts;
    std::vector<quint8> verdicts;
    for (qsizetype record = 0; record < records; ++record) {
        const TextView value = list.recordCell(quint32(record), m_column);
        const size_t text = size_t(texts.add(value, record));
        // A new distinct text gets the next index, which equals verdicts.size(). For the records
        // "A", "B", "A", meets runs twice.
        if (text == verdicts.size())
            verdicts.push_back(quint8(meets(value)));
        flags[size_t(record)] = verdicts[text];
    }
    return flags;
}
