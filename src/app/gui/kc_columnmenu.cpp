#include "kc_columnmenu.h"

#include "kc_busycursor.h"
#include "kc_columns.h"

#include <QHeaderView>
#include <QTreeView>

using namespace Qt::StringLiterals;

namespace {

constexpr int kDesignedWidths[ColumnCount] = {150, 180, 100, 100, 80, 80, 150, 50, 150, 150};

}  // namespace

void showDesignedColumns(QHeaderView *header)
{
    for (int column = 0; column < ColumnCount; ++column) {
        header->showSection(column);
        header->resizeSection(column, kDesignedWidths[column]);
    }
}

int firstShownColumn(const QHeaderView *header)
{
    for (int place = 0; place < header->count(); ++place) {
        const int column = header->logicalIndex(place);
        if (!header->isSectionHidden(column))
            return column;
    }
    return 0;
}

ColumnMenu::ColumnMenu(QTreeView *view, QWidget *parent) : QMenu(tr("&Spalten"), parent), m_view(view)
{
    setObjectName(u"pmColumns"_s);
    QHeaderView *header = view->header();
    for (int column = 0; column < ColumnCount; ++column) {
        QAction *action = addAction(columnHeader(column));
        action->setObjectName(u"acColumn%1"_s.arg(column));
        action->setCheckable(true);
        connect(action, &QAction::triggered, this,
                [header, column](bool shown) { header->setSectionHidden(column, !shown); });
        m_columns.append(action);
    }
    addSeparator();
    addAction(tr("Spaltenbreiten an&passen"), this, &ColumnMenu::fitColumnWidths)->setObjectName(u"acColumnsFit"_s);
    addAction(tr("&Standardansicht"), this, [header] {
        showDesignedColumns(header);
    })->setObjectName(u"acColumnsDefault"_s);
    connect(this, &QMenu::aboutToShow, this, &ColumnMenu::updateChecks);

    header->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(header, &QWidget::customContextMenuRequested, this,
            [this, header](const QPoint &at) { popup(header->viewport()->mapToGlobal(at)); });
}

void ColumnMenu::updateChecks()
{
    const QHeaderView *header = m_view->header();
    const int shown = header->count() - header->hiddenSectionCount();
    for (int column = 0; column < m_columns.size(); ++column) {
        const bool visible = !header->isSectionHidden(column);
        m_columns[column]->setChecked(visible);
        m_columns[column]->setEnabled(!visible || shown > 1);
    }
}

void ColumnMenu::fitColumnWidths()
{
    BusyCursor busy;
    // The view measures the rows on screen and those next to them, up to
    // the header's precision, not every row.
    for (int column = 0; column < ColumnCount; ++column) {
        if (!m_view->header()->isSectionHidden(column))
            m_view->resizeColumnToContents(column);
    }
}
