#include "kc_windowstate.h"

#include "kc_columnmenu.h"
#include "kc_mainparts.h"
#include "kc_remember.h"
#include "kc_windowlayout.h"
#include "kl_inifile.h"
#include "kl_placement.h"

#include <QHeaderView>
#include <QMainWindow>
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

WindowState::WindowState(MainWindowParts &parts) : QObject(&parts), m_parts(&parts)
{
    setObjectName(QStringLiteral("windowState"));
}

void WindowState::restoreWindowLayout()
{
    QMainWindow &window = m_parts->window();
    // Nothing stored (the first start): the window keeps its designed size.
    // Either way it opens inside the screen: a size saved on a larger screen
    // or at another scale, or damaged in the file, is fitted to this one.
    const WindowLayout layout = readWindowLayout(m_parts->settings());
    placeWindow(&window, window.size(), layout.frame);
    if (!layout.bars.isEmpty())
        window.restoreState(layout.bars);
    QHeaderView *header = m_parts->table().header();
    if (!layout.columns.isEmpty() && !header->restoreState(layout.columns))
        showDesignedColumns(header);
    // A table without a column would show nothing, not even a header to
    // right-click.
    if (header->hiddenSectionCount() == header->count())
        showDesignedColumns(header);
}

bool WindowState::closing()
{
    if (!m_parts->confirmDiscardEdits())
        return false;
    QMainWindow &window = m_parts->window();
    const WindowLayout layout{window.saveGeometry(), window.saveState(), columnsWithoutSort(m_parts->table().header())};
    rememberQuietly([&] { writeWindowLayout(m_parts->settings(), layout); });
    return true;
}
