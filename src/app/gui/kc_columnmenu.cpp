/*
 * Decides which columns of the can table are shown and how wide they are. The free functions show
 * or hide the marks' columns together, restore the designed widths of the ten list columns, and
 * find the leftmost shown column. ColumnMenu has one checkable action per column, whose index
 * equals the column's logical index, and each action hides or shows its header section directly.
 * Just before the menu opens, updateChecks reads the header to set the checks. The same menu also
 * opens from a right-click on the header.
 */
#include "kc_columnmenu.h"

#include "kc_busycursor.h"
#include "kc_canmodel.h"
#include "kc_columns.h"
#include "kc_marks.h"

#include <QHeaderView>
#include <QTreeView>

using namespace Qt::StringLiterals;

namespace {

// Pixel widths indexed by logical column; kMarkWidths is indexed by column - ColumnCount, so with
// three entries the marks' columns are 10, 11 and 12.
constexpr int kDesignedWidths[ColumnCount] = {150, 180, 100, 100, 80, 80, 150, 50, 150, 150};
constexpr int kMarkWidths[int(MarkColumnEnd) - int(ColumnCount)] = {100, 70, 150};

}  // namespace

void showMarkColumns(QHeaderView *header, bool shown)
{
    // The bound on header->count() leaves a header with fewer sections (no model yet) untouched
    // instead of indexing past its end.
    for (int column = ColumnCount; column < MarkColumnEnd && column < header->count(); ++column) {
        header->setSectionHidden(column, !shown);
        // A section first shown has the header's default width, too narrow
        // for a note.
        if (shown && header->sectionSize(column) < kMarkWidths[column - ColumnCount])
            header->resizeSection(column, kMarkWidths[column - ColumnCount]);
    }
}

// True as soon as any one of the marks' columns is visible, even if the others are hidden.
bool showsMarkColumns(const QHeaderView *header)
{
    for (int column = ColumnCount; column < MarkColumnEnd && column < header->count(); ++column) {
        if (!header->isSectionHidden(column))
            return true;
    }
    return false;
}

// Only shows and resizes; sections the user moved keep their places, and the marks' columns keep
// their state.
void showDesignedColumns(QHeaderView *header)
{
    for (int column = 0; column < ColumnCount; ++column) {
        header->showSection(column);
        header->resizeSection(column, kDesignedWidths[column]);
    }
}

// Walks visual places, not logical indexes, so a column dragged to the far left is the one found;
// 0 when nothing is shown.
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
    for (int column = 0; column < MarkColumnEnd; ++column) {
        // Kept so that updateChecks can hide the separator together with the marks' actions.
        if (column == ColumnCount)
            m_markSeparator = addSeparator();
        QAction *action = addAction(column < ColumnCount ? columnHeader(column) : markColumnHeader(column));
        action->setObjectName(u"acColumn%1"_s.arg(column));
        action->setCheckable(true);
        // Checking an item changes only the header; the checks are read back from the header each
        // time the menu opens.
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

    // With a custom policy, the header sends its click position in viewport coordinates, which are
    // mapped to the screen for popup.
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(header, &QWidget::customContextMenuRequested, this,
            [this, header](const QPoint &at) { popup(header->viewport()->mapToGlobal(at)); });
}

void ColumnMenu::updateChecks()
{
    const QHeaderView *header = m_view->header();
    // With 13 sections of which 12 are hidden, shown is 1, so the one checked item is disabled and
    // the table can never hide every column.
    const int shown = header->count() - header->hiddenSectionCount();
    // The marks' columns are offered while the list has marks or shows them.
    const auto *model = qobject_cast<const CanListModel *>(m_view->model());
    const bool offersMarks = showsMarkColumns(header) || (model && !model->document().marks().isEmpty());
    m_markSeparator->setVisible(offersMarks);
    for (int column = ColumnCount; column < m_columns.size(); ++column)
        m_columns[column]->setVisible(offersMarks);
    for (int column = 0; column < m_columns.size(); ++column) {
        // A column the header doesn't have yet counts as hidden.
        const bool visible = column < header->count() && !header->isSectionHidden(column);
        m_columns[column]->setChecked(visible);
        m_columns[column]->setEnabled(!visible || shown > 1);
    }
}

void ColumnMenu::fitColumnWidths()
{
    // The cursor comes back when the function returns, whichever way it leaves.
    BusyCursor busy;
    // The view measures the rows on screen and those next to them, up to
    // the header's precision, not every row.
    for (int column = 0; column < m_view->header()->count(); ++column) {
        if (!m_view->header()->isSectionHidden(column))
            m_view->resizeColumnToContents(column);
    }
}
