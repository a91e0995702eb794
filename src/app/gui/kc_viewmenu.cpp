// The menu "Ansicht" of the main window: the sort column, chosen as with a
// header click, and the two choices of order, remembered for the next start.

#include "kc_busycursor.h"
#include "kc_canmodel.h"
#include "kc_errordisplay.h"
#include "kc_main.h"
#include "kl_inifile.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QScopeGuard>

using namespace Qt::StringLiterals;

namespace {

const QString kSection = u"Ansicht"_s;
const QString kDescendingKey = u"Absteigend"_s;
const QString kByValueKey = u"NachWert"_s;

}  // namespace

void TwKelvraCanMain::createViewMenu()
{
    QMenu *menu = viewMenu();
    miViewSortBy = menu->addMenu(tr("Sortieren &nach"));
    miViewSortBy->setObjectName(u"miViewSortBy"_s);
    alSortColumns = new QActionGroup(this);
    alSortColumns->setObjectName(u"alSortColumns"_s);
    for (int column = 0; column < ColumnCount; ++column) {
        auto *action = new QAction(columnHeader(column), alSortColumns);
        action->setObjectName(u"acViewSortBy%1"_s.arg(column));
        action->setCheckable(true);
        miViewSortBy->addAction(action);
        connect(action, &QAction::triggered, this, [this, column] { runGuarded([&] { setColumnToSort(column); }); });
    }
    acViewDescending =
        addAction(menu, "acViewDescending", tr("&Absteigend"), {}, &TwKelvraCanMain::acViewDescendingExecute);
    acViewByValue = addAction(menu, "acViewByValue", tr("&Daten und Nummern nach Wert"), {},
                              &TwKelvraCanMain::acViewByValueExecute);
    acViewDescending->setCheckable(true);
    acViewByValue->setCheckable(true);

    // The choices of the last run; the sort column starts at the first.
    SortOrder order = document().sortOrder();
    order.descending = IniFile().ReadString(kSection, kDescendingKey, {}).toInt() != 0;
    order.byValue = IniFile().ReadString(kSection, kByValueKey, {}).toInt() != 0;
    m_model->setSortOrder(order);
    connect(m_model, &CanListModel::sortOrderChanged, this, &TwKelvraCanMain::showSortOrder);
    showSortOrder();
}

void TwKelvraCanMain::showSortOrder()
{
    const SortOrder &order = document().sortOrder();
    alSortColumns->actions().at(order.column)->setChecked(true);
    acViewDescending->setChecked(order.descending);
    acViewByValue->setChecked(order.byValue);
}

void TwKelvraCanMain::acViewDescendingExecute()
{
    SortOrder order = document().sortOrder();
    order.descending = acViewDescending->isChecked();
    changeSortOrder(order, kDescendingKey, order.descending);
}

void TwKelvraCanMain::acViewByValueExecute()
{
    SortOrder order = document().sortOrder();
    order.byValue = acViewByValue->isChecked();
    changeSortOrder(order, kByValueKey, order.byValue);
}

void TwKelvraCanMain::changeSortOrder(const SortOrder &order, const QString &key, bool on)
{
    // The menu shows the order of the rows, also when the sort failed.
    const auto show = qScopeGuard([this] { showSortOrder(); });
    {
        BusyCursor busy;
        m_model->setSortOrder(order);
    }
    // The rows are sorted before the choice is stored: a settings file that
    // cannot be written costs the next start the choice, not this one.
    IniFile().WriteString(kSection, key, on ? u"1"_s : u"0"_s);
}
