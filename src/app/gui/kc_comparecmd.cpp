#include "kc_main.h"

#include "kc_busycursor.h"
#include "kc_cancount.h"
#include "kc_canmodel.h"
#include "kc_columnmenu.h"
#include "kc_compare.h"
#include "kc_comparegone.h"
#include "kc_comparemark.h"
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
    // was made for; the document has then dropped its marks.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        if (wGone && !document().isCompared())
            endComparison();
    });
    // An edited caption counts with its new text. Queued, so that the editor
    // has closed before the rows may change.
    connect(
        m_model, &QAbstractItemModel::dataChanged, this,
        [this] {
            if (wGone)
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
    // The gone rows sorted as the list is, from the start: set before the
    // rows exist, the order costs no second sort.
    CanListDocument older;
    older.setSortOrder(document().sortOrder());
    bool listed = false;
    {
        BusyCursor busy;
        listed = older.loadFile(olderFile);
    }
    if (!listed) {
        ShowHeadlineDlg(listFormatHeadline(), listFormatMessage(), mtWarning, {mbOK}, 0);
        return;
    }
    BusyCursor busy;
    EditionComparison found = compareEditions(document().list(), older.list());
    auto *gone = new TwGoneCans(std::move(older), olderFile, std::move(found.isGone), this);
    delete wGone;
    wGone = gone;
    m_model->setSignColumn(firstShownColumn(lvDosen->header()));
    m_model->relayout([&](CanListDocument &document) { document.setNewRecords(std::move(found.isNew)); });
    showComparison();
}

void TwKelvraCanMain::compareAgain()
{
    BusyCursor busy;
    EditionComparison found = compareEditions(document().list(), wGone->document().list());
    // The gone rows may change while the new ones stay (a can renamed to
    // another gone can): the main list is laid out again only when needed.
    if (found.isNew != document().newRecords())
        m_model->relayout([&](CanListDocument &document) { document.setNewRecords(std::move(found.isNew)); });
    wGone->setGoneRecords(std::move(found.isGone));
    showComparison();
}

void TwKelvraCanMain::endComparison()
{
    if (document().isCompared())
        m_model->relayout([](CanListDocument &document) { document.endComparison(); });
    delete wGone;
    wGone = nullptr;
    showComparison();
}

void TwKelvraCanMain::showComparison()
{
    const bool compared = wGone != nullptr;
    m_filterBar->setComparedFile(compared ? QFileInfo(wGone->olderFile()).fileName() : QString());
    {
        const QSignalBlocker quiet(m_filterBar->newOnlyBox());
        m_filterBar->newOnlyBox()->setChecked(document().showsOnlyNew());
    }
    acFileGone->setText(compared ? tr("En&tfernte Dosen (%1)...").arg(germanNumber(wGone->goneCount()))
                                 : tr("En&tfernte Dosen..."));
    acFileGone->setEnabled(compared);
    acFileEndComparison->setEnabled(compared);
}

void TwKelvraCanMain::acFileCompareExecute()
{
    if (warnWithoutList())
        return;
    const QString chosen = chooseFile(dCompare);
    if (!chosen.isNull())
        CompareWithFile(chosen);
}

void TwKelvraCanMain::acFileGoneExecute()
{
    if (!wGone)
        return;
    wGone->show();
    wGone->raise();
    wGone->activateWindow();
}
