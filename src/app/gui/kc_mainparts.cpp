/*
 * Implements the parts that the main window's commands share: the model shown in the table, the
 * status panels, the settings, menus and file dialogs built on first use, and steps that several
 * commands repeat. Actions made through addGuardedAction are owned by the action object and found
 * again by their object name among its direct children. takeList checks an incoming list first and
 * only then reloads the document inside a model reset, calling the listTaken hook there, so marks
 * are read before the table shows the list. chooseFile opens a dialog in the current list's folder
 * or the last one used, and stores the chosen file's folder.
 */
#include "kc_mainparts.h"

#include "kc_busycursor.h"
#include "kc_canmodel.h"
#include "kc_columnmenu.h"
#include "kc_errordisplay.h"
#include "kc_messages.h"
#include "kc_recentfiles.h"
#include "kc_remember.h"
#include "kl_filechooser.h"
#include "kl_inifile.h"
#include "kl_msgbx.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTreeView>

using namespace Qt::StringLiterals;

// The action is a direct child of owner, which is where action() looks for it by name; with a null
// handler nothing is connected here.
QAction *addGuardedAction(QObject &owner, QMenu &menu, const char *name, const QString &caption,
                          const QKeySequence &shortcut, std::function<void()> handler, QAction *before)
{
    auto *action = new QAction(caption, &owner);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcut(shortcut);
    // A null before appends the action at the end of the menu.
    menu.insertAction(before, action);
    // The handler is moved into the lambda, and the action is the connection's context, so the
    // connection ends when the action is destroyed.
    if (handler)
        QObject::connect(action, &QAction::triggered, action,
                         [handler = std::move(handler)] { runGuarded([&] { handler(); }); });
    return action;
}

// openDialog and saveDialog are kept as references to the window's own pointers, so a dialog made
// here is also what the window's dOpen and dSave hold. The parts are a child of the window and the
// model a child of the parts.
MainWindowParts::MainWindowParts(QMainWindow &window, QTreeView &table, QMenu &fileMenu, QAction &fileCommandsEnd,
                                 QMenu &helpMenu, QObject &actions, QFileDialog *&openDialog, QFileDialog *&saveDialog)
    : QObject(&window), m_window(window), m_table(table), m_fileMenu(fileMenu), m_fileCommandsEnd(fileCommandsEnd),
      m_helpMenu(helpMenu), m_actions(actions), m_openDialog(openDialog), m_saveDialog(saveDialog),
      m_model(new CanListModel(this))
{
    setObjectName(QStringLiteral("mainParts"));
    table.setModel(m_model);
    // Every change of the rows shown reaches the view through the model.
    connect(m_model, &QAbstractItemModel::modelReset, this, &MainWindowParts::shownRowsChanged);
    // A reset (another list) and a layout change (rows reordered or hidden in place) both end in
    // shownRowsChanged, so a listener connects to one signal only.
    connect(m_model, &QAbstractItemModel::layoutChanged, this, &MainWindowParts::shownRowsChanged);
}

MainWindowParts::~MainWindowParts() = default;

void MainWindowParts::setSettings(std::unique_ptr<TIniFile> settings)
{
    m_settings = std::move(settings);
}

void MainWindowParts::setStatusPanels(QLabel *first, QLabel *second, QLabel *third)
{
    m_panels[0] = first;
    m_panels[1] = second;
    m_panels[2] = third;
}

QString MainWindowParts::statusPanelText(int panel) const
{
    // panel must be 0, 1 or 2, and setStatusPanels must have run first.
    return m_panels[panel]->text();
}

void MainWindowParts::setStatusPanelText(int panel, const QString &text)
{
    m_panels[panel]->setText(text);
}

QAction &MainWindowParts::action(const char *name) const
{
    // Only direct children of the action object are searched; the assertion stops an unknown name
    // in debug builds only.
    auto *found = m_actions.findChild<QAction *>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
    Q_ASSERT(found);
    return *found;
}

void MainWindowParts::sortByColumn(int column)
{
    BusyCursor busy;
    m_model->sortByColumn(column);
}

void MainWindowParts::showLoaded(bool listed)
{
    // Without a list a warning is shown and the status panels keep their text.
    if (!listed) {
        ShowHeadlineDlg(listFormatHeadline(), listFormatMessage(), mtWarning, {mbOK}, 0);
        return;
    }
    // A null edition leaves the panel as it was; an empty but non-null one clears it.
    if (!document().edition().isNull())
        setStatusPanelText(1, document().edition());
    // A failed download is told until a list comes in.
    if (statusPanelText(0) == downloadFailedStatus())
        setStatusPanelText(0, tr("Bereit."));
}

const CanListDocument &MainWindowParts::document() const
{
    return m_model->document();
}

QAction *MainWindowParts::newFileGroup()
{
    // Each call adds one separator before the end entry and returns that entry. Two calls, each
    // followed by inserting before the returned entry, give two groups, each opened by a
    // separator, in call order.
    m_fileMenu.insertSeparator(&m_fileCommandsEnd);
    return &m_fileCommandsEnd;
}

QMenu &MainWindowParts::menuBefore(QMenu *&menu, const char *name, const QString &title, QMenu &next)
{
    // Made on the first call only and stored through the reference, so later calls return the same
    // menu.
    if (!menu) {
        QMenuBar *bar = m_window.menuBar();
        menu = new QMenu(title, bar);
        menu->setObjectName(QString::fromLatin1(name));
        bar->insertMenu(next.menuAction(), menu);
    }
    return *menu;
}

QMenu &MainWindowParts::viewMenu()
{
    return menuBefore(m_viewMenu, "miView", tr("&Ansicht"), m_helpMenu);
}

QMenu &MainWindowParts::editMenu()
{
    // Edit goes before View when View exists, else before Help; either order of first calls ends
    // as Edit, View, Help. Example: View first gives View, Help, then Edit before View; Edit first
    // gives Edit, Help, then View before Help.
    return menuBefore(m_editMenu, "miEdit", tr("&Bearbeiten"), m_viewMenu ? *m_viewMenu : m_helpMenu);
}

QAction *MainWindowParts::addAction(QMenu &menu, const char *name, const QString &caption, const QKeySequence &shortcut,
                                    std::function<void()> handler, QAction *before)
{
    return addGuardedAction(m_actions, menu, name, caption, shortcut, std::move(handler), before);
}

bool MainWindowParts::confirmDiscardEdits()
{
    // Nothing to lose: true at once, without a question.
    if (!document().hasUnsavedCaptions())
        return true;
    // Enter and Escape both stop: nothing is lost by a key pressed in haste.
    switch (ShowChoiceDlg({}, tr("Die geänderten Bezeichnungen wurden noch nicht gespeichert."), mtConfirmation,
                          {{tr("&Speichern..."), mrYes}, {tr("&Verwerfen"), mrNo}, {tr("Abbrechen"), mrCancel}},
                          mrCancel, 0)) {
    case mrYes:
        // With no save function set, "Speichern..." counts as stopping.
        return m_saveEdits && m_saveEdits();
    case mrNo:
        return true;
    default:
        return false;
    }
}

bool MainWindowParts::takeList(CanListDocument::IncomingList incoming)
{
    // reset returns what the lambda returns, so the caller learns whether the list was loaded.
    if (!document().takes(incoming))
        return false;
    return m_model->reset([&](CanListDocument &doc) {
        // The marks hook runs only for a list that loaded.
        const bool listed = doc.load(std::move(incoming));
        if (listed)
            listTaken(doc);
        return listed;
    });
}

void MainWindowParts::openListFile(const QString &path)
{
    // The question comes first; stopping there leaves the opener uncalled.
    if (confirmDiscardEdits() && m_openList)
        m_openList(path);
}

QFileDialog *MainWindowParts::openDialog()
{
    // Assigning through this reference stores the new dialog in the window's own pointer.
    QFileDialog *&dialog = m_openDialog;
    if (!dialog) {
        dialog = new QFileDialog(&m_window, tr("Dosenliste öffnen"));
        dialog->setObjectName(u"dOpen"_s);
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        dialog->setFileMode(QFileDialog::AnyFile);
        dialog->setNameFilter(tr("Davizazavadezun (*.txt)"));
        dialog->setDefaultSuffix(u"txt"_s);
    }
    return dialog;
}

QString MainWindowParts::chooseFile(QFileDialog *dialog, const QString &proposedName)
{
    // Requires setSettings to have run.
    TIniFile &settings = *m_settings;
    const QString folder = RecentFiles::startFolder(document().filePath(), RecentFiles::lastFolder(settings));
    if (!folder.isEmpty())
        dialog->setDirectory(folder);
    // After the folder: setting the folder clears the name field.
    if (!proposedName.isNull())
        dialog->selectFile(proposedName);
    const QString chosen = FileChooser::exec(dialog);
    // A cancelled dialog gives a null string and leaves the last folder unchanged.
    if (!chosen.isNull())
        rememberQuietly([&] { RecentFiles::setLastFolder(settings, QFileInfo(chosen).absolutePath()); });
    return chosen;
}

bool MainWindowParts::warnWithoutList()
{
    // True means it warned, so callers return at once on true.
    if (document().hasText())
        return false;
    ShowMessageDlg(tr("Es ist keine Dosenliste geladen."), mtWarning, {mbOK}, 0);
    return true;
}

qsizetype MainWindowParts::writeList(FileType type, const QString &path, const QString &dbName)
{
    // Whether marks are written follows whether their columns are shown in the header at the
    // moment of writing.
    m_model->setWritesMarks(showsMarkColumns(m_table.header()));
    const qsizetype replaced = document().writeFile(type, path, dbName);
    m_model->markWritten(type);
    return replaced;
}
