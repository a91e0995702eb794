#pragma once

#include "kc_candocument.h"
#include "kc_filetypes.h"

#include <QKeySequence>
#include <QObject>

#include <functional>
#include <memory>

class CanListModel;
class ListFilter;
class QAction;
class QFileDialog;
class QLabel;
class QMainWindow;
class QMenu;
class QTreeView;
class TIniFile;

// An action in the menu (before the entry "before", when given), owned by
// owner; its handler, when given, runs guarded by the application's error
// display.
QAction *addGuardedAction(QObject &owner, QMenu &menu, const char *name, const QString &caption,
                          const QKeySequence &shortcut, std::function<void()> handler, QAction *before = nullptr);

// What the main window's commands share: the window as their dialogs'
// parent, the list's model and table, the menus and actions, the status
// panels, the settings, the filter, and the steps that several commands take.
// Every command is a collaborator that is given these parts, in a file of
// its own (kc_openlist, kc_downloadcmd, kc_dropcmd, kc_help, kc_windowstate,
// kc_comparecmd, kc_printcmd, kc_savecmd, kc_statisticscmd, kc_tablecommands,
// kc_viewmenu, kc_filtercmd, ...): it sees the parts, never the window's class,
// and the window's own members forward to it in one line. A new command adds
// such a file and one line where the window makes its collaborators.
class MainWindowParts : public QObject
{
    Q_OBJECT

public:
    // Makes the list's model and shows it in the table. fileCommandsEnd: the
    // entry of the file menu before which the collaborators' commands go.
    // openDialog and saveDialog: where the window keeps its file dialogs,
    // which the commands make on first use.
    MainWindowParts(QMainWindow &window, QTreeView &table, QMenu &fileMenu, QAction &fileCommandsEnd, QMenu &helpMenu,
                    QObject &actions, QFileDialog *&openDialog, QFileDialog *&saveDialog);
    ~MainWindowParts() override;

    QMainWindow &window() const { return m_window; }
    CanListModel &model() const { return *m_model; }
    const CanListDocument &document() const;
    QTreeView &table() const { return m_table; }
    // The quick filter; made after the commands on the table, whose menu
    // entries come first.
    ListFilter &filter() const { return *m_filter; }
    void setFilter(ListFilter &filter) { m_filter = &filter; }
    // "Speichern...", which the question before edits are lost offers: true
    // when the edits were saved.
    void setSaveEdits(std::function<bool()> saveEdits) { m_saveEdits = std::move(saveEdits); }
    // How a list file is opened (the open command's), for the recent files,
    // a dropped file and a file named at the start.
    void setListOpener(std::function<void(const QString &)> open) { m_openList = std::move(open); }

    // The settings file, made while the window is created.
    TIniFile &settings() const { return *m_settings; }
    void setSettings(std::unique_ptr<TIniFile> settings);
    // The status bar's three panels, numbered from the left.
    void setStatusPanels(QLabel *first, QLabel *second, QLabel *third);
    QString statusPanelText(int panel) const;
    void setStatusPanelText(int panel, const QString &text);
    // An action of the window by its object name (acFileSave, ...).
    QAction &action(const char *name) const;
    // The window's file dialog for saving the list (dSave), made by the save
    // command on first use.
    QFileDialog *&saveDialog() const { return m_saveDialog; }
    // Sorts the rows by the column, with a busy cursor: a header click, the
    // view menu and ColumnToSort.
    void sortByColumn(int column);
    // After a list was read or downloaded: its edition in the status bar, or
    // why there is no list.
    void showLoaded(bool listed);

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

    QMainWindow &m_window;
    QTreeView &m_table;
    QMenu &m_fileMenu;
    QAction &m_fileCommandsEnd;
    QMenu &m_helpMenu;
    QObject &m_actions;
    QFileDialog *&m_openDialog;
    QFileDialog *&m_saveDialog;
    CanListModel *m_model;
    ListFilter *m_filter = nullptr;
    std::function<bool()> m_saveEdits;
    std::function<void(const QString &)> m_openList;
    std::unique_ptr<TIniFile> m_settings;
    QLabel *m_panels[3] = {};
    QMenu *m_editMenu = nullptr;
    QMenu *m_viewMenu = nullptr;
    std::function<void(CanListDocument &)> m_listTaken;
};
