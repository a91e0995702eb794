#include "kc_comparecmd.h"

#include "kc_busycursor.h"
#include "kc_canmodel.h"
#include "kc_columnmenu.h"
#include "kc_comparechanged.h"
#include "kc_comparechanges.h"
#include "kc_comparegone.h"
#include "kc_comparemark.h"
#include "kc_compareolder.h"
#include "kc_errordisplay.h"
#include "kc_filterbar.h"
#include "kc_filtercmd.h"
#include "kc_germannumber.h"
#include "kc_mainparts.h"
#include "kc_messages.h"
#include "kl_msgbx.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QMainWindow>
#include <QMenu>
#include <QSignalBlocker>
#include <QTreeView>

using namespace Qt::StringLiterals;

// The comparison's commands sit between the file commands and printing; its
// controls in the filter bar appear while a comparison lasts.
CompareCommands::CompareCommands(MainWindowParts &parts) : QObject(&parts), m_parts(parts)
{
    setObjectName(u"compareCommands"_s);
    QMenu &file = parts.fileMenu();
    QAction *end = parts.newFileGroup();
    parts.addAction(
        file, "acFileCompare", tr("Mit älterer Ausgabe ver&gleichen..."), QKeySequence(Qt::CTRL | Qt::Key_K),
        [this] { acFileCompareExecute(); }, end);
    m_gone = parts.addAction(
        file, "acFileGone", {}, {}, [this] { acFileGoneExecute(); }, end);
    m_changed = parts.addAction(
        file, "acFileChanged", {}, {}, [this] { acFileChangedExecute(); }, end);
    m_end = parts.addAction(
        file, "acFileEndComparison", tr("Vergleich bee&nden"), {}, [this] { endComparison(); }, end);
    FilterBar &bar = parts.filter().bar();
    bar.addComparisonButton(m_gone);
    bar.addComparisonButton(m_changed);
    bar.addComparisonButton(m_end);
    connect(&bar, &FilterBar::newOnlyToggled, this, [this](bool onlyNew) {
        runGuarded([&] {
            BusyCursor busy;
            m_parts.model().relayout([&](CanListDocument &document) { document.setShowsOnlyNew(onlyNew); });
        });
    });
    // The "neu" sign stays before the first column shown. Hiding or showing
    // a column resizes its section, before the header counts it hidden or
    // shown: hence queued.
    QHeaderView *header = parts.table().header();
    connect(
        header, &QHeaderView::sectionResized, this,
        [this, header] { m_parts.model().setSignColumn(firstShownColumn(header)); }, Qt::QueuedConnection);
    // Every list loaded or downloaded replaces the records the comparison
    // was made for; the document has then ended it.
    connect(&parts.model(), &QAbstractItemModel::modelReset, this, &CompareCommands::showComparison);
    // An edited caption counts with its new text. Queued, so that the editor
    // has closed before the rows may change.
    connect(
        &parts.model(), &QAbstractItemModel::dataChanged, this,
        [this](const QModelIndex &, const QModelIndex &, const QList<int> &roles) {
            if (m_parts.document().isCompared() && roles.contains(Qt::EditRole))
                runGuarded([this] { compareAgain(); });
        },
        Qt::QueuedConnection);
    // Room for the "neu" sign; other rows have no icon.
    parts.table().setIconSize(newRowSignSize());
    parts.table().setItemDelegate(new MarkedRowDelegate(&parts.table()));
    showComparison();
}

void CompareCommands::compareWithFile(const QString &olderFile)
{
    // The gone rows sorted as the list is, from the start.
    std::shared_ptr<OlderEdition> older;
    {
        BusyCursor busy;
        older = OlderEdition::read(olderFile, m_parts.document().sortOrder());
    }
    if (!older) {
        ShowHeadlineDlg(listFormatHeadline(), listFormatMessage(), mtWarning, {mbOK}, 0);
        return;
    }
    const qsizetype nulLine = older->document().text().nulLine;
    {
        BusyCursor busy;
        m_parts.model().setSignColumn(firstShownColumn(m_parts.table().header()));
        m_parts.model().relayout([&](CanListDocument &document) { document.compareWith(std::move(older)); });
        showComparison();
    }
    // Compared with less than the file holds: the cans after the NUL count
    // as new.
    if (nulLine > 0)
        ShowMessageDlg(nulCharacterWarning(nulLine, QDir::toNativeSeparators(olderFile)), mtWarning, {mbOK}, 0);
}

void CompareCommands::compareAgain()
{
    BusyCursor busy;
    if (m_goneWindow)
        m_goneWindow->changeGoneRows([this] { m_parts.model().compareAgain(); });
    else
        m_parts.model().compareAgain();
    showComparison();
}

void CompareCommands::endComparison()
{
    if (m_parts.document().isCompared())
        m_parts.model().relayout([](CanListDocument &document) { document.endComparison(); });
    showComparison();
}

// Shows the document's comparison, or that there is none; a gone cans'
// window of an edition no longer compared with goes.
void CompareCommands::showComparison()
{
    const std::shared_ptr<OlderEdition> &older = m_parts.document().olderEdition();
    if (m_goneWindow && m_goneWindow->edition() != older) {
        delete m_goneWindow;
        m_goneWindow = nullptr;
    }
    if (m_changedWindow && (!older || older->changedCount() == 0)) {
        delete m_changedWindow;
        m_changedWindow = nullptr;
    } else if (m_changedWindow) {
        m_changedWindow->showChanges(*older, m_parts.document().list());
    }
    FilterBar &bar = m_parts.filter().bar();
    bar.setComparedFile(older ? QFileInfo(older->path()).fileName() : QString());
    {
        const QSignalBlocker quiet(bar.newOnlyBox());
        bar.newOnlyBox()->setChecked(m_parts.document().showsOnlyNew());
    }
    m_gone->setText(older ? tr("En&tfernte Dosen (%1)...").arg(germanNumber(older->goneCount()))
                          : tr("En&tfernte Dosen..."));
    m_gone->setEnabled(older != nullptr);
    const qsizetype changed = older ? older->changedCount() : 0;
    m_changed->setText(changed > 0 ? tr("&Geänderte Dosen (%1)...").arg(germanNumber(changed))
                                   : tr("&Geänderte Dosen..."));
    m_changed->setEnabled(changed > 0);
    bar.setComparisonCounts(older ? comparisonCountsText(older->newCount(), older->goneCount(), changed) : QString());
    m_end->setEnabled(older != nullptr);
}

// The dialog is made on first use and kept, with the folder last chosen.
void CompareCommands::acFileCompareExecute()
{
    if (m_parts.warnWithoutList())
        return;
    if (!m_dialog) {
        QMainWindow &window = m_parts.window();
        m_dialog = new QFileDialog(&window, tr("Ältere Ausgabe zum Vergleich öffnen"));
        m_dialog->setObjectName(u"dCompare"_s);
        m_dialog->setAcceptMode(QFileDialog::AcceptOpen);
        m_dialog->setFileMode(QFileDialog::ExistingFile);
        m_dialog->setNameFilter(m_parts.openDialog()->nameFilters().join(u";;"_s));
    }
    const QString chosen = m_parts.chooseFile(m_dialog);
    if (!chosen.isNull())
        compareWithFile(chosen);
}

// Made on first use, and follows the comparison while it is open.
void CompareCommands::acFileChangedExecute()
{
    const std::shared_ptr<OlderEdition> &older = m_parts.document().olderEdition();
    if (!older || older->changedCount() == 0)
        return;
    if (!m_changedWindow)
        m_changedWindow = new TwChangedCans(&m_parts.window());
    m_changedWindow->showChanges(*older, m_parts.document().list());
    m_changedWindow->show();
    m_changedWindow->raise();
    m_changedWindow->activateWindow();
}

// Made on first use for the edition compared with.
void CompareCommands::acFileGoneExecute()
{
    if (!m_parts.document().isCompared())
        return;
    if (!m_goneWindow)
        m_goneWindow = new TwGoneCans(m_parts.document().olderEdition(), &m_parts.window());
    m_goneWindow->show();
    m_goneWindow->raise();
    m_goneWindow->activateWindow();
}
