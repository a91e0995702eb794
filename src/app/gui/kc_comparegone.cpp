/*
 * Lists the older edition's rows in a dialog with a label, a table and a button box. The
 * constructor wraps the edition's document in a CanListModel through an aliasing shared pointer,
 * and then adds the table's context commands and sets the count text. Sorting, copying and saving
 * read the rows through document(), which is the model's document, at the moment they run.
 * changeGoneRows runs the caller's new comparison inside the model's relayout and then rewrites
 * the count. The save dialog is built on the first save and kept, so its folder and chosen type
 * carry over to the next save.
 */
#include "kc_comparegone.h"

#include "kc_busycursor.h"
#include "kc_canmodel.h"
#include "kc_columnmenu.h"
#include "kc_compareolder.h"
#include "kc_errordisplay.h"
#include "kc_germannumber.h"
#include "kc_messages.h"
#include "kc_tableselection.h"
#include "kl_filechooser.h"
#include "kl_msgbx.h"
#include "kl_placement.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TwGoneCans::TwGoneCans(std::shared_ptr<OlderEdition> edition, QWidget *parent)
    : QDialog(parent), m_edition(std::move(edition))
{
    setObjectName(u"wGoneCans"_s);
    setWindowTitle(tr("Entfernte Dosen"));
    // The model shares the edition's list, and keeps the edition while the
    // window lives.
    m_model = new CanListModel(std::shared_ptr<CanListDocument>(m_edition, &m_edition->document()), this);
    m_text = new QLabel(this);
    m_text->setObjectName(u"txGone"_s);
    // The label shows the older file's name, which may contain markup characters; plain text shows
    // them as they are.
    m_text->setTextFormat(Qt::PlainText);

    lvGone = new QTreeView(this);
    lvGone->setObjectName(u"lvGone"_s);
    lvGone->setAccessibleName(tr("Entfernte Dosen"));
    lvGone->setModel(m_model);
    lvGone->setRootIsDecorated(false);
    lvGone->setUniformRowHeights(true);
    lvGone->setAllColumnsShowFocus(true);
    lvGone->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvGone->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvGone->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvGone->header()->setSectionsClickable(true);
    // The header only reports clicks, and the model sorts in the handler below, so the view's own
    // sort indicator stays hidden.
    lvGone->header()->setSortIndicatorShown(false);
    lvGone->header()->setStretchLastSection(false);
    showDesignedColumns(lvGone->header());
    m_text->setBuddy(lvGone);
    // Each click sorts the whole model by that column; an error goes to the error display instead
    // of leaving the slot.
    connect(lvGone->header(), &QHeaderView::sectionClicked, this, [this](int column) {
        runGuarded([&] {
            const BusyCursor busy;
            m_model->sortByColumn(column);
        });
    });

    auto *buttons = new QDialogButtonBox(this);
    btSave = buttons->addButton(tr("&Speichern..."), QDialogButtonBox::ActionRole);
    btSave->setObjectName(u"btSave"_s);
    btClose = buttons->addButton(tr("S&chließen"), QDialogButtonBox::RejectRole);
    btClose->setObjectName(u"btClose"_s);
    btSaveSelection = buttons->addButton(tr("Aus&wahl speichern..."), QDialogButtonBox::ActionRole);
    btSaveSelection->setObjectName(u"btSaveSelection"_s);
    connect(btSave, &QPushButton::clicked, this, [this] { runGuarded([this] { btSaveClick(false); }); });
    // "Schließen" has the reject role, so clicking it closes the dialog the same way Escape does.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    // The stretch factor of 1 gives all extra height to the table, while the label and buttons
    // keep their natural height.
    layout->addWidget(lvGone, 1);
    layout->addWidget(buttons);
    // This must come after the buttons are made, because addRowCommands reads btSaveSelection's
    // text and connects to it.
    addRowCommands();

    // The count is written here once; after this, only changeGoneRows updates it.
    showGoneCount();
    placeWindow(this, QSize(760, 400));
}

// The rows selected, for a list of what to look for at a swap meet; in the
// table's context menu, with the keys of the main window's table.
void TwGoneCans::addRowCommands()
{
    // Builds one copy action on the table, and withHeadings selects which of the two copy variants
    // it is. WidgetWithChildrenShortcut limits Ctrl+C to this table, so the same keys in the main
    // window are not taken.
    const auto add = [this](const char *name, const QString &caption, const QKeySequence &shortcut, bool withHeadings) {
        auto *action = new QAction(caption, lvGone);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(shortcut);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(action, &QAction::triggered, this, [this, withHeadings] {
            runGuarded([&] {
                // The rows are taken when the action fires, not when it is made; with no rows, the
                // clipboard is left untouched.
                const RowSelection rows = rowsToCopy(*lvGone, document().view());
                if (!rows.isEmpty())
                    copyRowsToClipboard(rows.view(), withHeadings);
            });
        });
        lvGone->addAction(action);
        return action;
    };
    QAction *copy = add("acGoneCopy", tr("&Kopieren"), QKeySequence(Qt::CTRL | Qt::Key_C), false);
    QAction *copyWithHeadings = add("acGoneCopyWithHeadings", tr("Kopieren mit &Überschriften"),
                                    QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C), true);
    auto *selectAll = new QAction(tr("&Alles auswählen"), lvGone);
    selectAll->setObjectName(u"acGoneSelectAll"_s);
    selectAll->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    selectAll->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(selectAll, &QAction::triggered, lvGone, &QAbstractItemView::selectAll);
    lvGone->addAction(selectAll);
    // One action serves both the context menu and the button: a click on the button triggers the
    // action, and the action's enabled state is copied onto the button whenever it changes.
    auto *saveSelection = new QAction(btSaveSelection->text(), lvGone);
    saveSelection->setObjectName(u"acGoneSaveSelection"_s);
    connect(saveSelection, &QAction::triggered, this, [this] { runGuarded([this] { btSaveClick(true); }); });
    connect(btSaveSelection, &QPushButton::clicked, saveSelection, &QAction::trigger);
    connect(saveSelection, &QAction::changed, btSaveSelection,
            [this, saveSelection] { btSaveSelection->setEnabled(saveSelection->isEnabled()); });
    lvGone->addAction(saveSelection);
    // The context menu lists the table's actions in the order they were added: copy, copy with
    // headings, select all, save selection.
    lvGone->setContextMenuPolicy(Qt::ActionsContextMenu);
    enableWithSelection(*lvGone, {copy, copyWithHeadings}, SelectionUse::SelectedOrCurrent);
    enableWithSelection(*lvGone, {saveSelection}, SelectionUse::Selected);
}

// The model's relayout hands the callback the document, which is ignored here; change() is
// expected to act on the edition directly.
void TwGoneCans::changeGoneRows(const std::function<void()> &change)
{
    m_model->relayout([&](CanListDocument &) { change(); });
    showGoneCount();
}

void TwGoneCans::showGoneCount()
{
    // For example, a count of 1 gives the singular sentence, and a count of 1234 goes through
    // germanNumber into the plural sentence together with the file name.
    const qsizetype gone = m_edition->goneCount();
    // Only the file name is shown, never its folder.
    const QString older = QFileInfo(m_edition->path()).fileName();
    m_text->setText(gone == 1 ? tr("1 Dose aus „%1“ fehlt in der aktuellen Liste.").arg(older)
                              : tr("%1 Dosen aus „%2“ fehlen in der aktuellen Liste.").arg(germanNumber(gone), older));
}

const CanListDocument &TwGoneCans::document() const
{
    return m_model->document();
}

void TwGoneCans::btSaveClick(bool onlySelected)
{
    // Made on first use, in the older edition's folder.
    if (!dSave) {
        dSave = new QFileDialog(this, tr("Entfernte Dosen speichern"));
        dSave->setObjectName(u"dSave"_s);
        dSave->setAcceptMode(QFileDialog::AcceptSave);
        QStringList filters;
        for (const FileType type : rowFileTypes())
            filters.append(fileTypeFilter(type));
        dSave->setNameFilters(filters);
        dSave->setDefaultSuffix(u"csv"_s);
        // A name typed without extension gets the one of the chosen type:
        // not every type is a CSV file.
        connect(dSave, &QFileDialog::filterSelected, this, [this](const QString &filter) {
            // Filters were added in rowFileTypes order, so a filter's index maps back to its type;
            // a filter that is not found gives -1, and value() then falls back to Utf8Csv.
            const FileType chosen = rowFileTypes().value(dSave->nameFilters().indexOf(filter), FileType::Utf8Csv);
            dSave->setDefaultSuffix(fileTypeInfo(chosen).suffix.toString());
        });
        const QFileInfo olderFile(m_edition->path());
        // With a relative path, the dialog keeps its default folder.
        if (olderFile.isAbsolute())
            dSave->setDirectory(olderFile.absolutePath());
    }
    // A null path means the user cancelled, and nothing is written.
    const QString path = FileChooser::exec(dSave);
    if (path.isNull())
        return;
    // Uses the same index mapping as the filter handler, applied to the filter that was actually
    // chosen.
    const FileType type =
        rowFileTypes().value(dSave->nameFilters().indexOf(dSave->selectedNameFilter()), FileType::Utf8Csv);
    qsizetype replaced = 0;
    {
        const BusyCursor busy;
        // Taken after the dialog: comparing again may have changed the rows.
        if (onlySelected)
            replaced = writeRowsFile(type, tableSelection(*lvGone, document().view()).view(), path, {},
                                     document().listFileInfo(type));
        else
            replaced = document().writeFile(type, path);
    }
    // replaced holds the writer's count of replaced characters; with 0, no warning is shown.
    if (replaced)
        ShowMessageDlg(replacedCharactersMessage(replaced), mtWarning, {mbOK}, 0);
}
