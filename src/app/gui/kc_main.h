#pragma once

#include "kc_candocument.h"

#include <QMainWindow>

#include <memory>

class CanListModel;
class ListPrinter;
class FilterBar;
class ListDownloader;
class QAction;
class QActionGroup;
class QFileDialog;
class QLabel;
class QModelIndex;
class QTreeView;
class TIniFile;
class TkvProjectInfo;
class TwGoneCans;
class TwStatistics;

// The main window: the can list as a sortable report list, three status
// panels, the menu and the commands behind it.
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

    TIniFile &IniFile() const { return *FIniFile; }

    void LoadFromFile(const QString &Filename);
    void LoadFromStrings(const TextLines &Strings);
    void DownloadFile();
    void ExportCSV(const QString &Filename);
    void ExportListCSV(const QString &Filename, const QString &DBName);
    // Compares the list with an older edition read from the file: marks the
    // new rows and keeps the gone ones for their window. A file that is not
    // a list is reported as for Open, and the comparison stays as it was.
    void CompareWithFile(const QString &olderFile);

    // The list, and its rows as the list view shows them, in its order.
    const CanListDocument &document() const;
    CanView rows() const { return document().view(); }

    // The raw lines of the current list; empty means no list is loaded.
    const LoadedText &LoadedStrings() const { return document().text(); }

    // The quick filter's text, as if typed into the filter field; applied at
    // once.
    void setFilterText(const QString &text);
    QString filterText() const { return document().filterText(); }

    QString statusPanelText(int panel) const;
    void setStatusPanelText(int panel, const QString &text);

    QTreeView *lvDosen = nullptr;
    QStatusBar *stStatus = nullptr;
    QMenuBar *meMain = nullptr;
    QMenu *miFile = nullptr;
    QAction *N1 = nullptr;  // the separator above "Beenden": new file commands go before it
    QMenu *miHelp = nullptr;
    QObject *alActions = nullptr;
    QAction *acFileOpen = nullptr;
    QAction *acFileDownload = nullptr;
    QAction *acFileSave = nullptr;
    QAction *acFileExport = nullptr;
    QAction *acFilePrint = nullptr;
    QAction *acFilePdf = nullptr;
    QAction *acFileExit = nullptr;
    QAction *acFileCompare = nullptr;
    QAction *acFileGone = nullptr;
    QAction *acFileEndComparison = nullptr;
    QAction *acEditFilter = nullptr;
    QAction *acHelpHomepage = nullptr;
    QAction *acHelpRuvsBier = nullptr;
    QAction *acHelpListHomepage = nullptr;
    QAction *acHelpInfo = nullptr;
    QMenu *miViewSortBy = nullptr;
    QActionGroup *alSortColumns = nullptr;  // one radio item per column, in column order
    QAction *acViewDescending = nullptr;
    QAction *acViewByValue = nullptr;
    QAction *acViewStatistics = nullptr;
    QFileDialog *dOpen = nullptr;
    QFileDialog *dSave = nullptr;
    QFileDialog *dCompare = nullptr;
    ListDownloader *HTTP = nullptr;
    TkvProjectInfo *ProjectInfo = nullptr;

    // The menus "Bearbeiten" and "Ansicht", made with their first entry and
    // placed between "Datei" and "Hilfe".
    QMenu *editMenu();
    QMenu *viewMenu();

    // Before a command replaces a list whose captions were changed in place
    // and not yet written as a CSV or ListDB file, asks whether to go on;
    // false when the user answers "Nein", and the command then stops.
    bool confirmDiscardEdits();
    // Opens a list file as "Öffnen" does, after that question.
    void openListFile(const QString &path);
    // Shows a file dialog in the folder of the current list, else in the
    // folder last used, offering proposedName when it is not null; the
    // chosen file's folder becomes the one last used. Null when cancelled.
    QString chooseFile(QFileDialog *dialog, const QString &proposedName = {});

    QMenu *miRecent = nullptr;
    QMenu *pmColumns = nullptr;
    QMenu *pmRow = nullptr;
    QAction *acEditCopy = nullptr;
    QAction *acEditCopyWithHeadings = nullptr;
    QAction *acEditCaption = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

Q_SIGNALS:
    // The rows shown changed: another list, filter or sort.
    void shownRowsChanged();

private:
    void createComponents();
    void createFilterBar();
    void createComparisonCommands();
    void compareAgain();
    void endComparison();
    void showComparison();
    QMenu *menuBefore(QMenu *&menu, const char *name, const QString &title, QMenu *next);
    // An action of the window in the menu (before the entry "before", when
    // given); its handler runs guarded by the application's error display.
    QAction *addAction(QMenu *menu, const char *name, const QString &caption, const QKeySequence &shortcut,
                       void (TwKelvraCanMain::*handler)(), QAction *before = nullptr);
    void FormCreate(const QStringList &arguments);
    void prepareSaveDialog();
    // After a list was loaded: its edition, or why there is no list.
    void showLoaded(bool listed);
    // Writes the file and returns how many characters it replaced by "?".
    qsizetype writeList(FileType type, const QString &path, const QString &dbName = {});
    void createRecentMenu();
    void rememberListFile(const QString &path);
    void restoreWindowLayout();
    void createTableCommands();
    void updateRowCommands();
    void editCaption(const QModelIndex &cell);
    void copyCurrentRow(bool withHeadings);
    // Warns when no list is loaded, for the commands that need one.
    bool warnWithoutList();
    // The rows, columns and head as the window shows them now.
    ListPrinter listPrinter() const;

    void acFileOpenExecute();
    void acFileDownloadExecute();
    void acFileSaveExecute();
    void acFileExportExecute();
    void acFilePrintExecute();
    void acFilePdfExecute();
    void acFileExitExecute();
    void acFileCompareExecute();
    void acFileGoneExecute();
    void acEditCopyExecute();
    void acEditCopyWithHeadingsExecute();
    void acEditCaptionExecute();
    void acEditFilterExecute();
    void acHelpHomepageExecute();
    void acHelpRuvsBierExecute();
    void acHelpListHomepageExecute();
    void acHelpInfoExecute();
    void acViewStatisticsExecute();
    void lvDosenColumnClick(int column);

    void createViewMenu();
    void showSortOrder();
    void acViewDescendingExecute();
    void acViewByValueExecute();
    void changeSortOrder(const SortOrder &order, const QString &key, bool on);

    std::unique_ptr<TIniFile> FIniFile;
    // The Save dialog opens with the name and type last confirmed, not
    // those of a cancelled dialog.
    QString m_savedName;
    FileType m_savedType = FileType::ListText;
    CanListModel *m_model = nullptr;
    FilterBar *m_filterBar = nullptr;
    QLabel *m_panels[3] = {};
    QMenu *m_editMenu = nullptr;
    QMenu *m_viewMenu = nullptr;
    TwStatistics *m_statistics = nullptr;
    TwGoneCans *m_gone = nullptr;
};

// The application's single main window.
extern TwKelvraCanMain *wKelvraCanMain;
