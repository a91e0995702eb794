/*
 * Builds the "Markieren" menu, a matching submenu in the row menu and a status bar count of marks
 * without a can, and carries out the mark commands on the selected rows. Every change to the marks
 * runs inside the model's relayout with doc.marksChanged, so the table updates once, and then
 * showMarksState refreshes the count, the window of marks without a can and a warning about the
 * mark store. The MarkStore is made on first use. When a list is taken, listTaken, run by the
 * parts inside their reset, clears the undo, loads the list's marks and sets a flag that the
 * modelReset handler consumes to decide on the mark columns. Undo keeps only the last applied
 * edit; every other change clears it.
 */
#include "kc_markscmd.h"

#include "kc_busycursor.h"
#include "kc_canmodel.h"
#include "kc_columnmenu.h"
#include "kc_filtercmd.h"
#include "kc_mainparts.h"
#include "kc_markscsv.h"
#include "kc_marksstore.h"
#include "kc_markswithoutcan.h"
#include "kc_tableselection.h"
#include "kl_error.h"
#include "kl_filechooser.h"
#include "kl_fileio.h"
#include "kl_msgbx.h"

#include <QAction>
#include <QEvent>
#include <QFileDialog>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QStatusBar>
#include <QTreeView>

#include <utility>

using namespace Qt::StringLiterals;

// A child of the parts, so it is destroyed with them.
MarkCommands::MarkCommands(MainWindowParts &parts) : QObject(&parts), m_parts(parts)
{
    setObjectName(u"markCommands"_s);
    QMainWindow &window = parts.window();
    QMenuBar *menuBar = window.menuBar();
    auto *menu = new QMenu(tr("&Markieren"), menuBar);
    menu->setObjectName(u"miMarks"_s);
    // Before "Hilfe", the last menu.
    const QList<QAction *> menus = menuBar->actions();
    // With no menus yet, a null entry appends the new menu.
    menuBar->insertMenu(menus.isEmpty() ? nullptr : menus.last(), menu);

    // Builds a handler per status; count defaults to 1, so "Habe ich" and "Suche ich" mark one of
    // each.
    const auto status = [this](MarkStatus s, int count = 1) {
        return [this, s, count] { mark({ListMarks::Edit::SetStatus, s, count, {}}); };
    };
    // These entries need selected rows: they are enabled with the selection and shared with the
    // row menu; undo and the lists stay outside.
    QList<QAction *> rowActions;
    rowActions
        << parts.addAction(*menu, "acMarkHave", tr("&Habe ich"), QKeySequence(u"Ctrl+1"_s), status(MarkStatus::Have))
        << parts.addAction(*menu, "acMarkWant", tr("&Suche ich"), QKeySequence(u"Ctrl+2"_s), status(MarkStatus::Want))
        << parts.addAction(*menu, "acMarkDouble", tr("&Doppelt…"), QKeySequence(u"Ctrl+3"_s), [this] { markDouble(); })
        << parts.addAction(*menu, "acMarkGrade", tr("&Zustand…"), {}, [this] { markGrade(); })
        << parts.addAction(*menu, "acMarkNote", tr("&Notiz…"), {}, [this] { markNote(); })
        << parts.addAction(*menu, "acMarkRemove", tr("Markierung &entfernen"), {},
                           [this] {
                               mark({ListMarks::Edit::Remove, MarkStatus::None, 1, {}});
                           })
        << parts.addAction(*menu, "acMarkConfirm", tr("Dose geändert: neue Werte &übernehmen"), {},
                           [this] { confirmChanges(); });
    menu->addSeparator();
    m_undoAction = parts.addAction(*menu, "acMarkUndo", tr("Markieren &rückgängig"), QKeySequence(u"Ctrl+Z"_s),
                                   [this] { undo(); });
    // Nothing to undo until a mark is applied.
    m_undoAction->setEnabled(false);
    menu->addSeparator();
    // filter() is called when the entry is triggered, so the filter set by then is the one used.
    parts.addAction(*menu, "acMarkWantList", tr("&Fehlliste"), {},
                    [this] { m_parts.filter().setText(u"status:suche"_s); });
    parts.addAction(*menu, "acMarkTradeList", tr("&Tauschliste"), {},
                    [this] { m_parts.filter().setText(u"status:doppelt"_s); });
    menu->addSeparator();
    parts.addAction(*menu, "acMarksExport", tr("Markierungen e&xportieren…"), {}, [this] { exportMarks(); });
    parts.addAction(*menu, "acMarksImport", tr("Markierungen &importieren…"), {}, [this] { importMarks(); });
    parts.addAction(*menu, "acMarksWithoutCan", tr("Markierungen &ohne Dose…"), {}, [this] { showWithoutCan(); });
    enableWithSelection(parts.table(), rowActions, SelectionUse::Selected);

    // The row menu offers the same marks for the rows it acts on.
    if (auto *rowMenu = parts.window().findChild<QMenu *>(u"pmRow"_s)) {
        auto *sub = new QMenu(tr("&Markieren"), rowMenu);
        sub->setObjectName(u"pmRowMarks"_s);
        sub->addActions(rowActions);
        rowMenu->addSeparator();
        rowMenu->addMenu(sub);
    }

    // Hidden until there is at least one mark without a can.
    m_withoutCan = new QLabel(window.statusBar());
    m_withoutCan->setObjectName(u"lbMarksWithoutCan"_s);
    m_withoutCan->setTextFormat(Qt::PlainText);
    window.statusBar()->addPermanentWidget(m_withoutCan);
    m_withoutCan->hide();
    // A click on the count opens the window of those marks, as the menu does.
    m_withoutCan->setCursor(Qt::PointingHandCursor);
    m_withoutCan->setToolTip(tr("Markierungen ohne Dose zeigen"));
    m_withoutCan->installEventFilter(this);

    // Runs inside the parts' reset, before the table shows the new list.
    parts.setListTaken([this](CanListDocument &document) { listTaken(document); });
    // Mark columns are hidden until a list with marks is taken.
    showMarkColumns(parts.table().header(), false);
    connect(&parts.model(), &QAbstractItemModel::modelReset, this, [this] {
        // std::exchange reads and clears the flag, so columns are decided once per taken list and
        // not on other resets; they are offered when the new list has marks.
        if (std::exchange(m_listTaken, false)) {
            m_columnsOffered = !m_parts.document().marks().isEmpty();
            showMarkColumns(m_parts.table().header(), m_columnsOffered);
        }
        showMarksState();
    });
}

MarkCommands::~MarkCommands() = default;

MarkStore &MarkCommands::store()
{
    // Made on first use from marksFilePath and kept for later lists.
    if (!m_store)
        m_store = std::make_unique<MarkStore>(marksFilePath());
    return *m_store;
}

void MarkCommands::listTaken(CanListDocument &document)
{
    // An undo of the previous list does not apply to this one.
    m_undo = {};
    m_undoAction->setEnabled(false);
    m_listTaken = true;
    BusyCursor busy;
    document.loadMarks(store());
}

bool MarkCommands::eventFilter(QObject *watched, QEvent *event)
{
    // Only a left-button release on the count opens the window and is consumed; every other event
    // goes on to the base class.
    if (watched == m_withoutCan && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        showWithoutCan();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void MarkCommands::showWithoutCan()
{
    // The window is made and connected once, as a child of the main window; later calls only
    // refresh and raise it.
    if (!m_withoutCanWindow) {
        m_withoutCanWindow = new TwMarksWithoutCan(&m_parts.window());
        connect(m_withoutCanWindow, &TwMarksWithoutCan::assignRequested, this, &MarkCommands::assignWithoutCan);
        connect(m_withoutCanWindow, &TwMarksWithoutCan::removeRequested, this, &MarkCommands::removeWithoutCan);
    }
    m_withoutCanWindow->showMarks(m_parts.document().marks().withoutCan());
    m_withoutCanWindow->show();
    m_withoutCanWindow->raise();
    m_withoutCanWindow->activateWindow();
}

void MarkCommands::assignWithoutCan(qsizetype index)
{
    // The window's index may be out of date; an index past the current list does nothing.
    if (index >= qsizetype(m_parts.document().marks().withoutCan().size()))
        return;
    const RowSelection selected = tableSelection(m_parts.table(), m_parts.document().view());
    // Zero or several selected rows: information and no change.
    if (selected.view().rowCount() != 1) {
        ShowMessageDlg(tr("Bitte wählen Sie in der Liste genau eine Dose aus, der die Markierung gehören soll."),
                       mtInformation, {mbOK}, 0);
        return;
    }
    const quint32 record = selected.view().recordAt(0);
    // Only an already marked can asks before its mark is replaced; a No leaves it.
    if (m_parts.document().marks().isMarked(record)
        && ShowMessageDlg(tr("Die ausgewählte Dose ist schon markiert. Ihre Markierung ersetzen?"), mtConfirmation,
                          {mbYes, mbNo}, 0)
            != mrYes)
        return;
    changeWithoutCan([&](CanListDocument &doc) { doc.marks().assign(store(), doc.list(), index, record); });
}

void MarkCommands::removeWithoutCan(qsizetype index)
{
    if (index >= qsizetype(m_parts.document().marks().withoutCan().size()))
        return;
    if (ShowMessageDlg(tr("Die Markierung ohne Dose löschen?"), mtConfirmation, {mbYes, mbNo}, 0) != mrYes)
        return;
    changeWithoutCan([&](CanListDocument &doc) { doc.marks().removeWithoutCan(store(), index); });
}

// After a successful change the undo is cleared; on a KvError its message is shown and the undo
// kept. The marks state is refreshed in both cases.
void MarkCommands::changeWithoutCan(const std::function<void(CanListDocument &)> &change)
{
    BusyCursor busy;
    try {
        m_parts.model().relayout([&](CanListDocument &doc) {
            change(doc);
            doc.marksChanged();
        });
        // What was undone before this is no longer what the marks were.
        m_undo = {};
        m_undoAction->setEnabled(false);
    } catch (const KvError &e) {
        ShowMessageDlg(e.message(), mtWarning, {mbOK}, 0);
    }
    showMarksState();
}

void MarkCommands::showMarksState()
{
    const ListMarks &marks = m_parts.document().marks();
    // The first marks of a list show their columns; hidden by the user
    // after that, they stay hidden until the next list.
    if (!m_columnsOffered && !marks.isEmpty()) {
        m_columnsOffered = true;
        showMarkColumns(m_parts.table().header(), true);
    }
    // Example: 1 gives "1 Markierung ohne Dose", 3 gives "3 Markierungen ohne Dose", 0 hides the
    // label.
    const qsizetype without = qsizetype(marks.withoutCan().size());
    m_withoutCan->setText(without == 1 ? tr("1 Markierung ohne Dose") : tr("%1 Markierungen ohne Dose").arg(without));
    m_withoutCan->setVisible(without > 0);
    if (m_withoutCanWindow)
        m_withoutCanWindow->showMarks(marks.withoutCan());
    // Each distinct store problem is shown once; the same text again stays silent, and nothing is
    // shown before the store exists.
    if (m_store && !m_store->problem().isEmpty() && m_store->problem() != m_problemShown) {
        m_problemShown = m_store->problem();
        ShowMessageDlg(m_problemShown, mtWarning, {mbOK}, 0);
    }
}

void MarkCommands::mark(const ListMarks::Edit &edit)
{
    if (m_parts.warnWithoutList())
        return;
    const RowSelection selected = tableSelection(m_parts.table(), m_parts.document().view());
    // An empty selection does nothing, without a message.
    if (selected.isEmpty())
        return;
    const std::vector<quint32> records(selected.view().records().begin(), selected.view().records().end());
    BusyCursor busy;
    try {
        m_parts.model().relayout([&](CanListDocument &doc) {
            // m_undo is replaced only when apply returns; if it throws, the previous undo and the
            // action's state stay.
            m_undo = doc.marks().apply(store(), doc.list(), records, edit);
            doc.marksChanged();
        });
        m_undoAction->setEnabled(true);
    } catch (const KvError &e) {
        ShowMessageDlg(e.message(), mtWarning, {mbOK}, 0);
    }
    showMarksState();
}

void MarkCommands::markDouble()
{
    bool ok = false;
    // Starts at 2, accepts 1 to 9999; cancelling sets ok to false and marks nothing.
    const int count = QInputDialog::getInt(&m_parts.window(), tr("Doppelt"), tr("Anzahl:"), 2, 1, 9999, 1, &ok);
    if (ok)
        mark({ListMarks::Edit::SetStatus, MarkStatus::Double, count, {}});
}

void MarkCommands::markGrade()
{
    bool ok = false;
    const QString grade = QInputDialog::getText(&m_parts.window(), tr("Zustand"),
                                                tr("Zustand (1 bester … 5 schlechtester, z. B. 1-, 1/2, 2+):"),
                                                QLineEdit::Normal, {}, &ok);
    // The grade is trimmed; an empty entry is passed on as it is.
    if (ok)
        mark({ListMarks::Edit::SetGrade, MarkStatus::None, 1, grade.trimmed()});
}

void MarkCommands::markNote()
{
    bool ok = false;
    const QString note =
        QInputDialog::getText(&m_parts.window(), tr("Notiz"), tr("Notiz:"), QLineEdit::Normal, {}, &ok);
    // The note is passed untrimmed.
    if (ok)
        mark({ListMarks::Edit::SetNote, MarkStatus::None, 1, note});
}

void MarkCommands::undo()
{
    if (m_undo.isEmpty())
        return;
    // Through changeWithoutCan, so the undo is cleared afterwards: one step of undo only.
    changeWithoutCan([this](CanListDocument &doc) { doc.marks().undo(store(), doc.list(), m_undo); });
}

void MarkCommands::confirmChanges()
{
    const RowSelection selected = tableSelection(m_parts.table(), m_parts.document().view());
    const std::vector<quint32> records(selected.view().records().begin(), selected.view().records().end());
    // Nothing selected: nothing changes and no message is shown.
    if (records.empty())
        return;
    try {
        m_parts.model().relayout([&](CanListDocument &doc) {
            doc.marks().confirmChange(store(), doc.list(), records);
            doc.marksChanged();
        });
    } catch (const KvError &e) {
        ShowMessageDlg(e.message(), mtWarning, {mbOK}, 0);
    }
}

void MarkCommands::exportMarks()
{
    if (m_parts.warnWithoutList())
        return;
    // Made once and kept, so later exports start with the same dialog.
    if (!m_exportDialog) {
        m_exportDialog = new QFileDialog(&m_parts.window(), tr("Markierungen exportieren"));
        m_exportDialog->setObjectName(u"dMarksExport"_s);
        m_exportDialog->setAcceptMode(QFileDialog::AcceptSave);
        m_exportDialog->setNameFilter(tr("Markierungen (*.csv)"));
        m_exportDialog->setDefaultSuffix(u"csv"_s);
    }
    const QString path = m_parts.chooseFile(m_exportDialog, tr("Markierungen.csv"));
    if (path.isNull())
        return;
    BusyCursor busy;
    const CanListDocument &document = m_parts.document();
    // Writes the CSV built from the current list's marks to the chosen path.
    writeFileAtomically(path, marksCsv(document.marks().csvRows(document.list())));
}

void MarkCommands::importMarks()
{
    if (m_parts.warnWithoutList())
        return;
    if (!m_importDialog) {
        m_importDialog = new QFileDialog(&m_parts.window(), tr("Markierungen importieren"));
        m_importDialog->setObjectName(u"dMarksImport"_s);
        m_importDialog->setAcceptMode(QFileDialog::AcceptOpen);
        // Only an existing file can be chosen.
        m_importDialog->setFileMode(QFileDialog::ExistingFile);
        m_importDialog->setNameFilter(tr("Markierungen (*.csv)"));
    }
    const QString path = m_parts.chooseFile(m_importDialog);
    if (path.isNull())
        return;
    BusyCursor busy;
    const MarksCsvRead read = readMarksCsv(path);
    // A file that could not be read shows its error and leaves the marks unchanged.
    if (!read.error.isEmpty()) {
        ShowMessageDlg(read.error, mtWarning, {mbOK}, 0);
        return;
    }
    ListMarks::Imported imported;
    try {
        m_parts.model().relayout([&](CanListDocument &doc) {
            imported = doc.marks().import(store(), doc.list(), read.rows);
            doc.marksChanged();
        });
    } catch (const KvError &e) {
        ShowMessageDlg(e.message(), mtWarning, {mbOK}, 0);
        // On a failed import neither the state nor the summary is shown.
        return;
    }
    showMarksState();
    // Example: 12 marks found with their can and 3 without give "12 Markierungen übernommen, 3
    // ohne Dose."
    ShowMessageDlg(tr("%1 Markierungen übernommen, %2 ohne Dose.").arg(imported.taken).arg(imported.withoutCan),
                   mtInformation, {mbOK}, 0);
}
