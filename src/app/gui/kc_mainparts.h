#pragma once

#include "kc_candocument.h"
#include "kc_filetypes.h"

#include <QKeySequence>
#include <QObject>

#include <functional>

class CanListModel;
class ListFilter;
class SaveCommand;
class QAction;
class QFileDialog;
class QMenu;
class QTreeView;
class TwKelvraCanMain;

// An action in the menu (before the entry "before", when given), owned by
// owner; its handler, when given, runs guarded by the application's error
// display.
QAction *addGuardedAction(QObject &owner, QMenu &menu, const char *name, const QString &caption,
                          const QKeySequence &shortcut, std::function<void()> handler, QAction *before = nullptr);

// What the main window's commands share: the list's model and table, the
// menus, the filter, and the steps that several commands take. Each command
// beyond the window's own is a collaborator that is given these parts, in a
// file of its own (kc_comparecmd, kc_printcmd, kc_savecmd, kc_statisticscmd,
// kc_tablecommands, kc_viewmenu, kc_filtercmd): a new command adds such a
// file and one line where the window makes its collaborators.
class MainWindowParts : public QObject
{
    Q_OBJECT

public:
    // Makes the list's model and shows it in the table. fileCommandsEnd: the
    // entry of the file menu before which the collaborators' commands go.
    MainWindowParts(TwKelvraCanMain &window, QTreeView &table, QMenu &fileMenu, QAction &fileCommandsEnd,
                    QMenu &helpMenu, QObject &actions);

    TwKelvraCanMain &window() const { return m_window; }
    CanListModel &model() const { return *m_model; }
    const CanListDocument &document() const;
    QTreeView &table() const { return m_table; }
    // The quick filter; made after the commands on the table, whose menu
    // entries come first.
    ListFilter &filter() const { return *m_filter; }
    void setFilter(ListFilter &filter) { m_filter = &filter; }
    // "Speichern...", which the question before edits are lost offers.
    void setSaveCommand(SaveCommand &save) { m_save = &save; }

    QMenu &fileMenu() const { return m_fileMenu; }
    // Starts a group of file commands, between the window's own and "Beenden",
    // after a separator; the actions added before the returned entry follow.
    QAction *newFileGroup();
    // The menus "Bearbeiten" and "Ansicht", made with their first entry and
    // placed between "Datei" and "Hilfe".
    QMenu &editMenu();
    QMenu &viewMenu();
    // An action of the window, in its action list.
    QAction *addAction(QMenu &menu, const char *name, const QString &caption, const QKeySequence &shortcut,
                       std::function<void()> handler, QAction *before = nullptr);

    // Before a command replaces a list whose captions were changed in place
    // and not yet written as a CSV or ListDB file, asks whether to save them
    // first, discard them or stop; false when the user stops (also by
    // cancelling the save), and the command then does nothing.
    bool confirmDiscardEdits();
    // Puts a list read or downloaded in place of the open one; false when it
    // is no list (kept only while no list is open). The table is reset only
    // when its list changes, so that a rejected file leaves the selection and
    // the scroll position too.
    bool takeList(CanListDocument::IncomingList incoming);
    // What belongs to a list itself (its marks) is read inside the reset
    // that puts the list in place, by the function given here, so that the
    // table shows the list with it at once.
    void setListTaken(std::function<void(CanListDocument &)> taken) { m_listTaken = std::move(taken); }
    void listTaken(CanListDocument &document) const
    {
        if (m_listTaken)
            m_listTaken(document);
    }
    // Opens a list file as "Öffnen" does, after that question.
    void openListFile(const QString &path);
    // Shows a file dialog in the folder of the current list, else in the
    // folder last used, offering proposedName when it is not null; the
    // chosen file's folder becomes the one last used. Null when cancelled.
    QString chooseFile(QFileDialog *dialog, const QString &proposedName = {});
    // The window's dialog for opening a list (dOpen), made on first use.
    QFileDialog *openDialog();
    // Warns when no list is loaded, for the commands that need one.
    bool warnWithoutList();
    // Writes the rows or the text shown as a file of the type and returns
    // how many characters it replaced by "?".
    qsizetype writeList(FileType type, const QString &path, const QString &dbName = {});

Q_SIGNALS:
    // The rows shown changed: another list, filter, sort or comparison.
    void shownRowsChanged();

private:
    QMenu &menuBefore(QMenu *&menu, const char *name, const QString &title, QMenu &next);

    TwKelvraCanMain &m_window;
    QTreeView &m_table;
    QMenu &m_fileMenu;
    QAction &m_fileCommandsEnd;
    QMenu &m_helpMenu;
    QObject &m_actions;
    CanListModel *m_model;
    ListFilter *m_filter = nullptr;
    SaveCommand *m_save = nullptr;
    QMenu *m_editMenu = nullptr;
    QMenu *m_viewMenu = nullptr;
    std::function<void(CanListDocument &)> m_listTaken;
};
