#include "kc_statisticschart.h"

#include "kc_germannumber.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QHorizontalBarSeries>
#include <QLineSeries>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Beyond that many columns, their names and numbers no longer fit side by
// side and are turned upright.
constexpr qsizetype kUprightLabelsAcross = 12;

QString chartTitle(StatisticsKind kind)
{
    switch (kind) {
    case StatisticsKind::Countries:
        return StatisticsChart::tr("Dosen je Herkunftsland");
    case StatisticsKind::Breweries:
        return StatisticsChart::tr("Die 20 Brauereien mit den meisten Dosen");
    case StatisticsKind::Storage:
        return StatisticsChart::tr("Dosen je Aufbewahrungsort");
    case StatisticsKind::Acquisitions:
        return StatisticsChart::tr("Zugänge je Jahr");
    }
    return {};
}

// An axis takes each category once; a country named "Sonstige" and the bar
// of all other countries both need theirs. An invisible mark tells them apart.
QString uniqueCategory(QString label, const QStringList &taken)
{
    while (taken.contains(label))
        label += QChar(0x200B);
    return label;
}

// Qt Charts draws axis labels as rich text, with no way to ask for plain
// text, and a list's values may hold anything: "<img src=…>" would make the
// chart read that file. Escaped, every character shows as typed; a blank
// that rich text would fold away (beside another, at either end) becomes a
// non-breaking one, which it keeps and reads back as a blank.
QString shownAsTyped(const QString &value)
{
    QString blanksKept = value;
    for (qsizetype i = 0; i < blanksKept.size(); ++i) {
        if (blanksKept[i] == u' '
            && (i == 0 || i == blanksKept.size() - 1 || blanksKept[i - 1] == u' ' || blanksKept[i - 1] == QChar::Nbsp))
            blanksKept[i] = QChar::Nbsp;
    }
    return blanksKept.toHtmlEscaped();
}

// Counts are whole numbers, and so are the axis's marks: Qt's nice numbers
// put marks at halves ("0 0 1 1" for counts of one). A step of 1, 2 or 5
// times a power of ten, at most eight steps; a tenth more than the largest
// count leaves room for its number.
QValueAxis *countAxis(qsizetype largest)
{
    const double top = double(std::max<qsizetype>(largest, 1)) * 1.1;
    double step = 1;
    for (int grow = 0; top / step > 8; grow = (grow + 1) % 3)
        step *= grow == 1 ? 2.5 : 2;
    const double steps = std::ceil(top / step);
    auto *axis = new QValueAxis;
    axis->setLabelFormat(u"%d"_s);
    axis->setRange(0, steps * step);
    axis->setTickCount(int(steps) + 1);
    return axis;
}

}  // namespace

StatisticsChart::StatisticsChart(StatisticsKind kind, const std::vector<StatisticsEntry> &entries)
    : m_across(kind != StatisticsKind::Acquisitions), m_shown(chartEntries(entries, kMaxBars))
{
    setAnimationOptions(QChart::NoAnimation);
    QString title = chartTitle(kind);
    if (m_shown.size() < entries.size()) {
        title += u'\n'
            + tr("die ersten %1 von %2, die übrigen als „Sonstige“, alle in der Tabelle")
                  .arg(germanNumber(kMaxBars - 1), germanNumber(qsizetype(entries.size())));
    }
    setTitle(title);
    addBars(kind, m_shown);
    if (kind == StatisticsKind::Acquisitions)
        addRunningTotal(m_shown);
    else
        legend()->hide();
}

void StatisticsChart::addBars(StatisticsKind kind, const std::vector<StatisticsEntry> &entries)
{
    const qsizetype bars = std::min(qsizetype(entries.size()), kMaxBars);
    // Across, the first category is drawn at the bottom: the first entry goes
    // last, so that the chart reads from the top like the table.
    for (qsizetype bar = 0; bar < bars; ++bar)
        m_entryOfBar.push_back(m_across ? bars - 1 - bar : bar);

    auto *set = new QBarSet(kind == StatisticsKind::Acquisitions ? tr("Zugänge") : tr("Dosen"));
    QStringList categories;
    qsizetype largest = 0;
    for (const qsizetype entry : m_entryOfBar) {
        const StatisticsEntry &e = entries[size_t(entry)];
        set->append(double(e.count));
        categories.append(uniqueCategory(shownAsTyped(e.label), categories));
        largest = std::max(largest, e.count);
    }
    connect(set, &QBarSet::clicked, this, [this](int bar) { Q_EMIT entryClicked(m_entryOfBar[size_t(bar)]); });

    QAbstractBarSeries *series = m_across ? static_cast<QAbstractBarSeries *>(new QHorizontalBarSeries)
                                          : static_cast<QAbstractBarSeries *>(new QBarSeries);
    series->append(set);
    series->setLabelsVisible(true);
    series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    series->setLabelsPrecision(15);  // whole numbers, never "1.2e+06"
    addSeries(series);

    auto *names = new QBarCategoryAxis;
    names->append(categories);
    // Each bar has room for its name (the chart grows and scrolls); the axis
    // would cut names short all the same once there are many.
    names->setTruncateLabels(false);
    if (!m_across && categories.size() > kUprightLabelsAcross) {
        names->setLabelsAngle(-90);
        series->setLabelsAngle(-90);
    }
    QValueAxis *counts = countAxis(largest);
    addAxis(names, m_across ? Qt::AlignLeft : Qt::AlignBottom);
    addAxis(counts, m_across ? Qt::AlignBottom : Qt::AlignLeft);
    series->attachAxis(names);
    series->attachAxis(counts);
    // The theme writes the numbers in white, for inside the bars; they stand
    // beside them.
    set->setLabelColor(counts->labelsColor());
}

void StatisticsChart::addRunningTotal(const std::vector<StatisticsEntry> &entries)
{
    auto *line = new QLineSeries;
    line->setName(tr("Summe"));
    qsizetype largest = 0;
    for (qsizetype bar = 0; bar < barCount(); ++bar) {
        const qsizetype total = entries[size_t(m_entryOfBar[size_t(bar)])].runningTotal;
        if (total < 0)
            continue;
        line->append(double(bar), double(total));
        largest = std::max(largest, total);
    }
    addSeries(line);
    // The line shares the years with the bars, and has an axis of its own on
    // the right: the total soon dwarfs the yearly counts.
    line->attachAxis(axes(Qt::Horizontal).constFirst());
    QValueAxis *totals = countAxis(largest);
    addAxis(totals, Qt::AlignRight);
    line->attachAxis(totals);
    legend()->setAlignment(Qt::AlignBottom);
}
