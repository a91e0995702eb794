#pragma once

#include "kc_canlist.h"

#include <QString>
#include <QStringList>

#include <vector>

// An exact condition on the values of one column: the cans that a bar of
// the statistics counted, so that a click on the bar shows exactly those. It
// groups values as the statistics do: names that collate equal (German,
// letter case ignored, accents counted) are one, and a year holds the dates
// that the value sort reads in it.
class ColumnCondition
{
public:
    enum class Rule {
        SameAs,   // the value collates equal to one of the names
        InYear,   // the value is a date of the year
        Undated,  // the value is no date (or empty)
    };

    ColumnCondition() = default;
    static ColumnCondition sameAs(int column, QStringList names, QString label);
    static ColumnCondition inYear(int column, int year, QString label);
    static ColumnCondition undated(int column, QString label);
    // The cans whose value in the column is this one, named by the value
    // without the blanks at its ends: "Filtern nach" on a cell.
    static ColumnCondition ofValue(int column, const QString &value);

    // False for the condition made by default, which selects nothing.
    bool isValid() const { return m_column >= 0; }
    int column() const { return m_column; }
    Rule rule() const { return m_rule; }
    const QStringList &names() const { return m_names; }
    int year() const { return m_year; }
    // What it selects as the statistics name it ("Büro 1", "Sonstige",
    // "(ohne Angabe)", "2013", "ohne Datum").
    const QString &label() const { return m_label; }
    // Where the condition was made, when it names the column better than
    // its header does: the statistics' tab ("Brauereien"), so that the
    // "Sonstige" of two tabs read apart.
    const QString &source() const { return m_source; }
    void setSource(QString source) { m_source = std::move(source); }
    // The source, else the column, and the label: "Aufbewahrung: Büro 1",
    // "Brauereien: Sonstige".
    QString text() const;

    // Per record of the list, whether its value meets the condition.
    std::vector<quint8> matchingRecords(const CanList &list) const;

    bool operator==(const ColumnCondition &other) const = default;

private:
    int m_column = -1;
    Rule m_rule = Rule::SameAs;
    QStringList m_names;
    int m_year = 0;
    QString m_label;
    QString m_source;
};
