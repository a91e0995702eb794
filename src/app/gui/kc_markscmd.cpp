#include "kc_markscmd.h"

#include "kc_busycursor.h"
#include "kc_canmodel.h"
#include "kc_filtercmd.h"
#include "kc_mainparts.h"
#include "kc_markscsv.h"
#include "kc_marksstore.h"
#include "kc_tableselection.h"
#include "kl_error.h"
#include "kl_filechooser.h"
#include "kl_fileio.h"
#include "kl_msgbx.h"

#include <QAction>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTreeView>

using namespace Qt::StringLiterals;

MarkCommands::MarkCommands(MainWindowParts &parts) : QObject(&parts), m_parts(parts)
{
    setObjectName(u"markCommands"_s);
    QMainWindow &window = parts.window();
    auto *menu = new QMenu(tr("&Markieren"), window.menuBar());
    menu->setObjectName(u"miMarks"_s);
    // Before "Hilfe", the last menu.
    const QList<QAction *> menus = window.menuBar()->actions();
    window.menuBar()->insertMenu(menus.isEmpty() ? nullptr : menus.last(), menu);

    const auto status = [this](MarkStatus s, int count = 1) {
        return [this, s, count] { mark({ListMarks::Edit::SetStatus, s, count, {}}); };
    };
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
    m_undoAction->setEnabled(false);
    menu->addSeparator();
    parts.addAction(*menu, "acMarkWantList", tr("&Fehlliste"), {},
                    [this] { m_parts.filter().setText(u"status:suche"_s); });
    parts.addAction(*menu, "acMarkTradeList", tr("&Tauschliste"), {},
                    [this] { m_parts.filter().setText(u"status:doppelt"_s); });
    menu->addSeparator();
    parts.addAction(*menu, "acMarksExport", tr("Markierungen e&xportieren…"), {}, [this] { exportMarks(); });
    parts.addAction(*menu, "acMarksImport", tr("Markierungen &importieren…"), {}, [this] { importMarks(); });
    enableWithSelection(parts.table(), rowActions, SelectionUse::Selected);

    // The row menu offers the same marks for the rows it acts on.
    if (auto *rowMenu = window.findChild<QMenu *>(u"pmRow"_s)) {
        auto *sub = new QMenu(tr("&Markieren"), rowMenu);
        sub->setObjectName(u"pmRowMarks"_s);
        sub->addActions(rowActions);
        rowMenu->addSeparator();
        rowMenu->addMenu(sub);
    }

    m_withoutCan = new QLabel(window.statusBar());
    m_withoutCan->setObjectName(u"lbMarksWithoutCan"_s);
    m_withoutCan->setTextFormat(Qt::PlainText);
    window.statusBar()->addPermanentWidget(m_withoutCan);
    m_withoutCan->hide();

    parts.setListTaken([this](CanListDocument &document) { listTaken(document); });
    connect(&parts.model(), &QAbstractItemModel::modelReset, this, &MarkCommands::showMarksState);
}

MarkCommands::~MarkCommands() = default;

MarkStore &MarkCommands::store()
{
    if (!m_store)
        m_store = std::make_unique<MarkStore>(marksFilePath());
    return *m_store;
}

void MarkCommands::listTaken(CanListDocument &document)
{
    m_undo = {};
    m_undoAction->setEnabled(false);
    BusyCursor busy;
    document.loadMarks(store());
}

void MarkCommands::showMarksState()
{
    const ListMarks &marks = m_parts.document().marks();
    const qsizetype without = qsizetype(marks.withoutCan().size());
    m_withoutCan->setText(without == 1 ? tr("1 Markierung ohne Dose") : tr("%1 Markierungen ohne Dose").arg(without));
    m_withoutCan->setVisible(without > 0);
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
    if (selected.isEmpty())
        return;
    const std::vector<quint32> records(selected.view().records().begin(), selected.view().records().end());
    BusyCursor busy;
    try {
        m_parts.model().relayout([&](CanListDocument &doc) {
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
    if (ok)
        mark({ListMarks::Edit::SetGrade, MarkStatus::None, 1, grade.trimmed()});
}

void MarkCommands::markNote()
{
    bool ok = false;
    const QString note =
        QInputDialog::getText(&m_parts.window(), tr("Notiz"), tr("Notiz:"), QLineEdit::Normal, {}, &ok);
    if (ok)
        mark({ListMarks::Edit::SetNote, MarkStatus::None, 1, note});
}

void MarkCommands::undo()
{
    if (m_undo.isEmpty())
        return;
    BusyCursor busy;
    try {
        m_parts.model().relayout([&](CanListDocument &doc) {
            doc.marks().undo(store(), doc.list(), m_undo);
            doc.marksChanged();
        });
        m_undo = {};
        m_undoAction->setEnabled(false);
    } catch (const KvError &e) {
        ShowMessageDlg(e.message(), mtWarning, {mbOK}, 0);
    }
    showMarksState();
}

void MarkCommands::confirmChanges()
{
    const RowSelection selected = tableSelection(m_parts.table(), m_parts.document().view());
    const std::vector<quint32> records(selected.view().records().begin(), selected.view().records().end());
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
        m_importDialog->setFileMode(QFileDialog::ExistingFile);
        m_importDialog->setNameFilter(tr("Markierungen (*.csv)"));
    }
    const QString path = m_parts.chooseFile(m_importDialog);
    if (path.isNull())
        return;
    BusyCursor busy;
    const MarksCsvRead read = readMarksCsv(path);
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
        return;
    }
    showMarksState();
    ShowMessageDlg(tr("%1 Markierungen übernommen, %2 ohne Dose.").arg(imported.taken).arg(imported.withoutCan),
                   mtInformation, {mbOK}, 0);
}
