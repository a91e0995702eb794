#include "kc_selectioncmd.h"

#include "kc_busycursor.h"
#include "kc_canmodel.h"
#include "kc_mainparts.h"
#include "kc_messages.h"
#include "kc_tableselection.h"
#include "kl_msgbx.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenu>
#include <QTreeView>

using namespace Qt::StringLiterals;

SelectionCommands::SelectionCommands(MainWindowParts &parts) : QObject(&parts), m_parts(parts)
{
    setObjectName(u"selectionCommands"_s);
    QTreeView &table = parts.table();
    QAction *selectAll = parts.addAction(parts.editMenu(), "acEditSelectAll", tr("&Alles auswählen"),
                                         QKeySequence(Qt::CTRL | Qt::Key_A), [&table] { table.selectAll(); });
    // Where the table has the focus; in a text field Ctrl+A selects its text.
    selectAll->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    table.addAction(selectAll);
    QAction *save = parts.addAction(
        parts.fileMenu(), "acFileSaveSelection", tr("Aus&wahl speichern..."), {}, [this] { saveSelection(); },
        &parts.action("acFileExport"));
    enableWithSelection(table, {save}, SelectionUse::Selected);
}

// The dialog is made on first use and kept, with the name and the type last
// chosen.
void SelectionCommands::saveSelection()
{
    if (tableSelection(m_parts.table(), m_parts.document().view()).isEmpty())
        return;
    const QList<FileType> types = rowFileTypes();
    if (!m_dialog) {
        m_dialog = new QFileDialog(&m_parts.window(), tr("Auswahl speichern"));
        m_dialog->setObjectName(u"dSaveSelection"_s);
        m_dialog->setAcceptMode(QFileDialog::AcceptSave);
        m_dialog->setFileMode(QFileDialog::AnyFile);
        QStringList filters;
        for (const FileType type : types)
            filters.append(fileTypeFilter(type));
        m_dialog->setNameFilters(filters);
        // A name typed without extension gets the one of the chosen type.
        connect(m_dialog, &QFileDialog::filterSelected, this, [this, types](const QString &filter) {
            const FileType type = types.value(m_dialog->nameFilters().indexOf(filter), m_savedType);
            m_dialog->setDefaultSuffix(fileTypeInfo(type).suffix.toString());
        });
    }
    m_dialog->selectNameFilter(fileTypeFilter(m_savedType));
    m_dialog->setDefaultSuffix(fileTypeInfo(m_savedType).suffix.toString());
    const QString path = m_parts.chooseFile(m_dialog, QFileInfo(m_savedName).fileName());
    if (path.isNull())
        return;
    m_savedName = path;
    m_savedType = types.value(m_dialog->nameFilters().indexOf(m_dialog->selectedNameFilter()), m_savedType);
    // Taken after the dialog: the list may have changed while it was open.
    const RowSelection rows = tableSelection(m_parts.table(), m_parts.document().view());
    qsizetype replaced = 0;
    {
        const BusyCursor busy;
        // A part of the list: the captions edited in the other rows are
        // still unsaved.
        replaced = writeRowsFile(m_savedType, rows.view(), path, {}, m_parts.document().listFileInfo(m_savedType));
        m_parts.model().markWritten(m_savedType, rows.view());
    }
    if (replaced)
        ShowMessageDlg(replacedCharactersMessage(replaced), mtWarning, {mbOK}, 0);
}
