#include "kc_filtercmd.h"

#include "kc_busycursor.h"
#include "kc_cancount.h"
#include "kc_canmodel.h"
#include "kc_errordisplay.h"
#include "kc_filterbar.h"
#include "kc_filtercondition.h"
#include "kc_filterquery.h"
#include "kc_mainparts.h"

#include <QAction>
#include <QLineEdit>
#include <QMainWindow>
#include <QTreeView>
#include <QVBoxLayout>

#include <optional>

using namespace Qt::StringLiterals;

// The filter bar sits between the menu and the list, both in the central
// widget, so that the list keeps the rest of the window's client area.
ListFilter::ListFilter(MainWindowParts &parts) : QObject(&parts), m_parts(parts)
{
    setObjectName(u"listFilter"_s);
    parts.setFilter(*this);
    QTreeView &table = parts.table();
    QMainWindow &window = parts.window();
    auto *central = new QWidget(&window);
    central->setObjectName(u"pnCentral"_s);
    m_bar = new FilterBar(central);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar);
    layout->addWidget(&table, 1);
    window.setCentralWidget(central);
    QWidget::setTabOrder(m_bar->field(), &table);
    // The keys go to the list when the window opens, as they did before it
    // had a filter: Ctrl+F or a click reaches the field.
    table.setFocus();

    parts.addAction(parts.editMenu(), "acEditFilter", tr("&Filtern"), QKeySequence(Qt::CTRL | Qt::Key_F),
                    [this] { m_bar->focusField(); });

    connect(m_bar, &FilterBar::textEdited, this, [this](const QString &text) { runGuarded([&] { setText(text); }); });
    // Into the list with a row selected, the first unless one is current.
    connect(m_bar, &FilterBar::leftDownward, this, [this] {
        QTreeView &list = m_parts.table();
        const QModelIndex current = list.currentIndex();
        list.setCurrentIndex(current.isValid() ? current : m_parts.model().index(0, ColCaption));
        list.setFocus(Qt::TabFocusReason);
    });
    connect(m_bar, &FilterBar::conditionRemoved, this,
            [this](int index) { runGuarded([&] { removeCondition(index); }); });
    connect(&parts, &MainWindowParts::shownRowsChanged, this,
            [this] { m_bar->setCount(shownCansText(m_parts.document())); });
}

void ListFilter::addCondition(const ColumnCondition &condition)
{
    BusyCursor busy;
    m_parts.model().reset([&](CanListDocument &document) { document.addCondition(condition); });
    showConditions();
}

void ListFilter::removeCondition(int index)
{
    BusyCursor busy;
    m_parts.model().reset([&](CanListDocument &document) { document.removeCondition(index); });
    showConditions();
}

void ListFilter::showConditions()
{
    QStringList texts;
    for (const ColumnCondition &condition : m_parts.document().conditions())
        texts.append(condition.text());
    m_bar->setConditions(texts);
}

void ListFilter::setText(const QString &text)
{
    if (m_bar->text() != text)
        m_bar->setText(text);
    m_bar->setNotice(filterColumnNotice(text));
    if (text == m_parts.document().filterText())
        return;
    std::optional<BusyCursor> busy;
    if (!m_parts.document().filterIsQuick())
        busy.emplace();
    m_parts.model().reset([&](CanListDocument &document) { document.setFilterText(text); });
}
