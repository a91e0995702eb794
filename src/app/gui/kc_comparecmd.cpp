#include "kc_main.h"

#include "kc_busycursor.h"
#include "kc_cancount.h"
#include "kc_canmodel.h"
#include "kc_columnmenu.h"
#include "kc_comparegone.h"
#include "kc_comparemark.h"
#include "kc_compareolder.h"
#include "kc_errordisplay.h"
#include "kc_filterbar.h"
#include "kc_messages.h"
#include "kl_msgbx.h"

#include <QAction>
#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenu>
#include <QSignalBlocker>
#include <QTreeView>

using namespace Qt::StringLiterals;

// The comparison's commands sit between the file commands and printing; its
// controls in the filter bar appear while a comparison lasts.
void TwKelvraCanMain::createComparisonCommands()
{
    const QList<QAction *> fileActions = miFile->actions();
    QAction *printing = fileActions.at(fileActions.indexOf(acFilePrint) - 1);
    acFileCompare = addAction(miFile, "acFileCompare", tr("Mit älterer Ausgabe ver&gleichen..."),
                              QKeySequence(Qt::CTRL | Qt::Key_K), &TwKelvraCanMain::acFileCompareExecute, printing);
    miFile->insertSeparator(acFileCompare);
    acFileGone = addAction(miFile, "acFileGone", {}, {}, &TwKelvraCanMain::acFileGoneExecute, printing);
    acFileEndComparison = addAction(miFile, "acFileEndComparison", tr("Vergleich bee&nden"), {},
                                    &TwKelvraCanMain::endComparison, printing);
    m_filterBar->addComparisonButton(acFileGone);
    m_filterBar->addComparisonButton(acFileEndComparison);
    connect(m_filterBar, &FilterBar::newOnlyToggled, this, [this](bool onlyNew) {
        runGuarded([&] {
            BusyCursor busy;
            m_model->relayout([&](CanListDocument &document) { document.setShowsOnlyNew(onlyNew); });
        });
    });
    // The "neu" sign stays before the first column shown. Hiding or showing
    // a column resizes its section, before the header counts it hidden or
    // shown: hence queued.
    connect(
        lvDosen->header(), &QHeaderView::sectionResized, this,
        [this] { m_model->setSignColumn(firstShownColumn(lvDosen->header())); }, Qt::QueuedConnection);
    // Every list loaded or downloaded replaces the records the comparison
    // was made for; the document has then ended it.
    connect(m_model, &QAbstractItemModel::modelReset, this, &TwKelvraCanMain::showComparison);
    // An edited caption counts with its new text. Queued, so that the editor
    // has closed before the rows may change.
    connect(
        m_model, &QAbstractItemModel::dataChanged, this,
        [this](const QModelIndex &, const QModelIndex &, const QList<int> &roles) {
            if (document().isCompared() && roles.contains(Qt::EditRole))
                runGuarded([this] { compareAgain(); });
        },
        Qt::QueuedConnection);

    dCompare = new QFileDialog(this, tr("Ältere Ausgabe zum Vergleich öffnen"));
    dCompare->setObjectName(u"dCompare"_s);
    dCompare->setAcceptMode(QFileDialog::AcceptOpen);
    dCompare->setFileMode(QFileDialog::ExistingFile);
    dCompare->setNameFilter(dOpen->nameFilters().join(u";;"_s));
    // Room for the "neu" sign; other rows have no icon.
    lvDosen->setIconSize(newRowSignSize());
    showComparison();
}

void TwKelvraCanMain::CompareWithFile(const QString &olderFile)
{
    // The gone rows sorted as the list is, from the start.
    std::shared_ptr<OlderEdition> older;
    {
        BusyCursor busy;
        older = OlderEdition::read(olderFile, document().sortOrder());
    }
    if (!older) {
        ShowHeadlineDlg(listFormatHeadline(), listFormatMessage(), mtWarning, {mbOK}, 0);
        return;
    }
    BusyCursor busy;
    m_model->setSignColumn(firstShownColumn(lvDosen->header()));
    m_model->relayout([&](CanListDocument &document) { document.compareWith(std::move(older)); });
    showComparison();
}

void TwKelvraCanMain::compareAgain()
{
    BusyCursor busy;
    if (m_gone)
        m_gone->changeGoneRows([this] { m_model->compareAgain(); });
    else
        m_model->compareAgain();
    showComparison();
}

void TwKelvraCanMain::endComparison()
{
    if (document().isCompared())
        m_model->relayout([](CanListDocument &document) { document.endComparison(); });
    showComparison();
}

// Shows the document's comparison, or that there is none; a gone cans'
// window of an edition no longer compared with goes.
void TwKelvraCanMain::showComparison()
{
    const std::shared_ptr<OlderEdition> &older = document().olderEdition();
    if (m_gone && m_gone->edition() != older) {
        delete m_gone;
        m_gone = nullptr;
    }
    m_filterBar->setComparedFile(older ? QFileInfo(older->path()).fileName() : QString());
    {
        const QSignalBlocker quiet(m_filterBar->newOnlyBox());
        m_filterBar->newOnlyBox()->setChecked(document().showsOnlyNew());
    }
    acFileGone->setText(older ? tr("En&tfernte Dosen (%1)...").arg(germanNumber(older->goneCount()))
                              : tr("En&tfernte Dosen..."));
    acFileGone->setEnabled(older != nullptr);
    acFileEndComparison->setEnabled(older != nullptr);
}

void TwKelvraCanMain::acFileCompareExecute()
{
    if (warnWithoutList())
        return;
    const QString chosen = chooseFile(dCompare);
    if (!chosen.isNull())
        CompareWithFile(chosen);
}

// Made on first use for the edition compared with.
void TwKelvraCanMain::acFileGoneExecute()
{
    if (!document().isCompared())
        return;
    if (!m_gone)
        m_gone = new TwGoneCans(document().olderEdition(), this);
    m_gone->show();
    m_gone->raise();
    m_gone->activateWindow();
}
