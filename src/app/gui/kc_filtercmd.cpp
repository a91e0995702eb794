#include "kc_main.h"

#include "kc_busycursor.h"
#include "kc_cancount.h"
#include "kc_canmodel.h"
#include "kc_errordisplay.h"
#include "kc_filterbar.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QTreeView>
#include <QVBoxLayout>

#include <optional>

using namespace Qt::StringLiterals;

// The filter bar sits between the menu and the list, both in the central
// widget, so that the list keeps the rest of the window's client area.
void TwKelvraCanMain::createFilterBar()
{
    auto *central = new QWidget(this);
    central->setObjectName(u"pnCentral"_s);
    m_filterBar = new FilterBar(central);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_filterBar);
    layout->addWidget(lvDosen, 1);
    setCentralWidget(central);
    setTabOrder(m_filterBar->field(), lvDosen);
    // The keys go to the list when the window opens, as they did before it
    // had a filter: Ctrl+F or a click reaches the field.
    lvDosen->setFocus();

    acEditFilter = addAction(editMenu(), "acEditFilter", tr("&Filtern"), QKeySequence(Qt::CTRL | Qt::Key_F),
                             &TwKelvraCanMain::acEditFilterExecute);

    connect(m_filterBar, &FilterBar::textEdited, this,
            [this](const QString &text) { runGuarded([&] { setFilterText(text); }); });
    // Into the list with a row selected, the first unless one is current.
    connect(m_filterBar, &FilterBar::leftDownward, this, [this] {
        const QModelIndex current = lvDosen->currentIndex();
        lvDosen->setCurrentIndex(current.isValid() ? current : m_model->index(0, ColCaption));
        lvDosen->setFocus(Qt::TabFocusReason);
    });
    // Every change of the rows shown reaches the view through the model.
    const auto shownChanged = [this] {
        m_filterBar->setCount(shownCansText(document()));
        Q_EMIT shownRowsChanged();
    };
    connect(m_model, &QAbstractItemModel::modelReset, this, shownChanged);
    connect(m_model, &QAbstractItemModel::layoutChanged, this, shownChanged);
}

void TwKelvraCanMain::setFilterText(const QString &text)
{
    if (m_filterBar->text() != text)
        m_filterBar->setText(text);
    if (text == filterText())
        return;
    std::optional<BusyCursor> busy;
    if (!document().filterIsQuick())
        busy.emplace();
    m_model->reset([&](CanListDocument &document) { document.setFilterText(text); });
}

void TwKelvraCanMain::acEditFilterExecute()
{
    m_filterBar->focusField();
}
