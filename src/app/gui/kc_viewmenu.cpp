#include "kc_viewmenu.h"

#include "kc_busycursor.h"
#include "kc_canmodel.h"
#include "kc_errordisplay.h"
#include "kc_mainparts.h"
#include "kl_inifile.h"

#include <QAction>
#include <QActionGroup>
#include <QMainWindow>
#include <QMenu>
#include <QScopeGuard>

using namespace Qt::StringLiterals;

namespace {

const QString kSection = u"Ansicht"_s;
const QString kDescendingKey = u"Absteigend"_s;
const QString kByValueKey = u"NachWert"_s;

}  // namespace

ViewMenu::ViewMenu(MainWindowParts &parts) : QObject(&parts), m_parts(parts)
{
    setObjectName(u"viewMenu"_s);
    QMenu &menu = parts.viewMenu();
    QMenu *sortBy = menu.addMenu(tr("Sortieren &nach"));
    sortBy->setObjectName(u"miViewSortBy"_s);
    m_columns = new QActionGroup(&parts.window());
    m_columns->setObjectName(u"alSortColumns"_s);
    for (int column = 0; column < ColumnCount; ++column) {
        auto *action = new QAction(columnHeader(column), m_columns);
        action->setObjectName(u"acViewSortBy%1"_s.arg(column));
        action->setCheckable(true);
        sortBy->addAction(action);
        connect(action, &QAction::triggered, this,
                [this, column] { runGuarded([&] { m_parts.sortByColumn(column); }); });
    }
    m_descending = parts.addAction(menu, "acViewDescending", tr("&Absteigend"), {}, [this] {
        SortOrder order = m_parts.document().sortOrder();
        order.descending = m_descending->isChecked();
        changeSortOrder(order, kDescendingKey, order.descending);
    });
    m_byValue = parts.addAction(menu, "acViewByValue", tr("&Daten und Nummern nach Wert"), {}, [this] {
        SortOrder order = m_parts.document().sortOrder();
        order.byValue = m_byValue->isChecked();
        changeSortOrder(order, kByValueKey, order.byValue);
    });
    m_descending->setCheckable(true);
    m_byValue->setCheckable(true);

    // The choices of the last run; the sort column starts at the first.
    TIniFile &settings = parts.settings();
    SortOrder order = parts.document().sortOrder();
    order.descending = settings.ReadString(kSection, kDescendingKey, {}).toInt() != 0;
    order.byValue = settings.ReadString(kSection, kByValueKey, {}).toInt() != 0;
    parts.model().setSortOrder(order);
    connect(&parts.model(), &CanListModel::sortOrderChanged, this, &ViewMenu::showSortOrder);
    showSortOrder();
}

void ViewMenu::showSortOrder()
{
    const SortOrder &order = m_parts.document().sortOrder();
    const QList<QAction *> columns = m_columns->actions();
    if (order.column < columns.size()) {
        columns.at(order.column)->setChecked(true);
    } else if (QAction *checked = m_columns->checkedAction()) {
        // Sorted by a mark's column, which the menu does not name: none of
        // its columns is the sort column.
        m_columns->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
        checked->setChecked(false);
        m_columns->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
    }
    m_descending->setChecked(order.descending);
    m_byValue->setChecked(order.byValue);
}

void ViewMenu::changeSortOrder(const SortOrder &order, const QString &key, bool on)
{
    // The menu shows the order of the rows, also when the sort failed.
    const auto show = qScopeGuard([this] { showSortOrder(); });
    {
        BusyCursor busy;
        m_parts.model().setSortOrder(order);
    }
    // The rows are sorted before the choice is stored: a settings file that
    // cannot be written costs the next start the choice, not this one.
    m_parts.settings().WriteString(kSection, key, on ? u"1"_s : u"0"_s);
}
