#pragma once

#include "kc_candocument.h"

#include <QMainWindow>

class DownloadCommand;
class DropCommand;
class HelpCommands;
class ListDownloader;
class MainWindowParts;
class OpenListCommand;
class QAction;
class QFileDialog;
class QLabel;
class QTreeView;
class TIniFile;
class TkvProjectInfo;
class WindowState;

// The main window: the can list as a sortable report list, three status
// panels and the menu. Every command is a collaborator that shares the
// window's parts (kc_mainparts.h) and never sees this class; the window's
// own members forward to them in one line. They are made in kc_main.cpp and
// found by their object names.
class TwKelvraCanMain : public QMainWindow
{
    Q_OBJECT
    Q_PROPERTY(int ColumnToSort READ ColumnToSort WRITE setColumnToSort)

public:
    // arguments: the command line without the program's name.
    explicit TwKelvraCanMain(const QStringList &arguments, QWidget *parent = nullptr);
    ~TwKelvraCanMain() override;

    int ColumnToSort() const { return document().sortColumn(); }
    // Stores the column and sorts the rows at once, also when it is unchanged.
    void setColumnToSort(int column);

    TIniFile &IniFile() const;

    void LoadFromFile(const QString &Filename);
    void LoadFromStrings(const ListLines &Strings);
    void DownloadFile();
    void ExportCSV(const QString &Filename);
    void ExportListCSV(const QString &Filename, const QString &DBName);

    // The list: its lines, its rows, and the rows shown in their order.
    const CanListDocument &document() const;
    // The raw lines of the current list; empty means no list is loaded.
    const LoadedText &LoadedStrings() const { return document().text(); }

    QTreeView *lvDosen = nullptr;
    QStatusBar *stStatus = nullptr;
    QMenuBar *meMain = nullptr;
    QObject *alActions = nullptr;
    QAction *acFileOpen = nullptr;
    QAction *acFileDownload = nullptr;
    QAction *acFileSave = nullptr;
    QAction *acFileExport = nullptr;
    QAction *acFileExit = nullptr;
    QAction *acHelpHomepage = nullptr;
    QAction *acHelpRuvsBier = nullptr;
    QAction *acHelpListHomepage = nullptr;
    QAction *acHelpLicence = nullptr;
    QAction *acHelpInfo = nullptr;
    QFileDialog *dOpen = nullptr;
    QFileDialog *dSave = nullptr;
    ListDownloader *HTTP = nullptr;
    TkvProjectInfo *ProjectInfo = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void createComponents();
    void createCollaborators();
    void FormCreate(const QStringList &arguments);
    void setStatusPanelText(int panel, const QString &text);

    void acFileOpenExecute();
    void acFileDownloadExecute();
    void acFileExportExecute();
    void acFileExitExecute();
    void acHelpHomepageExecute();
    void acHelpRuvsBierExecute();
    void acHelpListHomepageExecute();
    void acHelpLicenceExecute();
    void acHelpInfoExecute();
    void lvDosenColumnClick(int column);

    MainWindowParts *m_parts = nullptr;
    OpenListCommand *m_open = nullptr;
    DownloadCommand *m_download = nullptr;
    HelpCommands *m_help = nullptr;
    DropCommand *m_drop = nullptr;
    WindowState *m_state = nullptr;
};

// The application's single main window.
extern TwKelvraCanMain *wKelvraCanMain;
