#include "kc_main.h"

#include "kc_columnmenu.h"
#include "kc_mainparts.h"
#include "kc_remember.h"
#include "kc_windowlayout.h"
#include "kl_placement.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QSignalBlocker>
#include <QTreeView>

namespace {

// The header's state without the sort column: the list opens sorted by the
// caption column at every start, whatever was clicked before.
QByteArray columnsWithoutSort(QHeaderView *header)
{
    const QSignalBlocker quiet(header);
    const int section = header->sortIndicatorSection();
    const Qt::SortOrder order = header->sortIndicatorOrder();
    header->setSortIndicator(-1, Qt::AscendingOrder);
    QByteArray state = header->saveState();
    header->setSortIndicator(section, order);
    return state;
}

}  // namespace

void TwKelvraCanMain::restoreWindowLayout()
{
    // Nothing stored (the first start): the window keeps its designed size.
    // Either way it opens inside the screen: a size saved on a larger screen
    // or at another scale, or damaged in the file, is fitted to this one.
    const WindowLayout layout = readWindowLayout(IniFile());
    placeWindow(this, size(), layout.frame);
    if (!layout.bars.isEmpty())
        restoreState(layout.bars);
    QHeaderView *header = lvDosen->header();
    if (!layout.columns.isEmpty() && !header->restoreState(layout.columns))
        showDesignedColumns(header);
    // A table without a column would show nothing, not even a header to
    // right-click.
    if (header->hiddenSectionCount() == header->count())
        showDesignedColumns(header);
}

void TwKelvraCanMain::closeEvent(QCloseEvent *event)
{
    if (!m_parts->confirmDiscardEdits()) {
        event->ignore();
        return;
    }
    const WindowLayout layout{saveGeometry(), saveState(), columnsWithoutSort(lvDosen->header())};
    rememberQuietly([&] { writeWindowLayout(IniFile(), layout); });
    QMainWindow::closeEvent(event);
}
