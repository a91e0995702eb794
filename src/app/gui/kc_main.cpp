/*
 * Builds the main window of the can list: a tree view of the rows, a status bar of three panels,
 * the Datei and Hilfe menus, and the MainWindowParts object that every command object here is
 * given. Construction runs createComponents first, which makes the widgets, the parts, the
 * collaborators, the downloader and the project info. FormCreate comes second: it loads the
 * settings, restores the window layout, adds the view, statistics and mark commands and acts on
 * the first command-line argument. Most of the window's own handlers only forward to one of those
 * command objects. While the window lives, the global wKelvraCanMain points at it.
 */
#include "kc_main.h"

#include "kc_canmodel.h"
#include "kc_columnmenu.h"
#include "kc_comparecmd.h"
#include "kc_download.h"
#include "kc_downloadcmd.h"
#include "kc_dropcmd.h"
#include "kc_errordisplay.h"
#include "kc_expo.h"
#include "kc_filtercmd.h"
#include "kc_help.h"
#include "kc_hosts.h"
#include "kc_mainparts.h"
#include "kc_markscmd.h"
#include "kc_openlist.h"
#include "kc_printcmd.h"
#include "kc_savecmd.h"
#include "kc_selectioncmd.h"
#include "kc_sortarrow.h"
#include "kc_statisticscmd.h"
#include "kc_tablecommands.h"
#include "kc_viewmenu.h"
#include "kc_windowstate.h"
#include "kl_about.h"
#include "kl_fonts.h"
#include "kl_inifile.h"
#include "kl_msgbx.h"
#include "kl_placement.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QTreeView>

#include <algorithm>

using namespace Qt::StringLiterals;

// Set by the constructor, and cleared by the destructor only while it still names that window.
TwKelvraCanMain *wKelvraCanMain = nullptr;

namespace {

// Designed widths of panels 0, 1 and 2. Panels 0 and 1 are also capped at them, while panel 2 gets
// the stretch and takes whatever room is left.
constexpr int kPanelWidths[3] = {200, 170, 50};

// A status panel of its designed width wherever the window has room for
// it. On a screen too small for the three together (a large scale factor)
// it gives way, rather than push the window past the screen's edge.
class StatusPanel : public QLabel
{
public:
    StatusPanel(int width, QWidget *parent) : QLabel(parent), m_width(width) {}

    // Asks for the designed width, at the height a label needs for its text.
    QSize sizeHint() const override { return {m_width, QLabel::sizeHint().height()}; }
    QSize minimumSizeHint() const override
    {
        // With width 200 and 7-pixel characters the minimum is min(200, 21) = 21; a panel designed
        // narrower than three characters keeps its own width.
        return {std::min(m_width, fontMetrics().averageCharWidth() * 3), QLabel::minimumSizeHint().height()};
    }

private:
    int m_width;
};

}  // namespace

TwKelvraCanMain::TwKelvraCanMain(const QStringList &arguments, QWidget *parent) : QMainWindow(parent)
{
    // Set before anything else, so it already points here while createComponents and FormCreate
    // run.
    wKelvraCanMain = this;
    createComponents();
    FormCreate(arguments);
    setApplicationMainWindow(this);
}

TwKelvraCanMain::~TwKelvraCanMain()
{
    // Another window may have taken the global meanwhile; its pointer is left alone.
    if (wKelvraCanMain == this)
        wKelvraCanMain = nullptr;
}

void TwKelvraCanMain::createComponents()
{
    setObjectName(u"wKelvraCanMain"_s);
    setWindowTitle(tr("kelvraCan (Davizazavadezu für Zoru Vavo)"));
    setFont(fontOrDefault(u"MS Sans Serif"_s, 11));

    lvDosen = new QTreeView(this);
    lvDosen->setObjectName(u"lvDosen"_s);
    lvDosen->setRootIsDecorated(false);
    lvDosen->setItemsExpandable(false);
    lvDosen->setUniformRowHeights(true);
    lvDosen->setAllColumnsShowFocus(true);
    lvDosen->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvDosen->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Editing starts with a click on a row that is already selected, or with the platform's edit
    // key, never with a double click or with typing.
    lvDosen->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    // The view's own sorting stays off; a header click sorts through lvDosenColumnClick and the
    // parts instead.
    lvDosen->setSortingEnabled(false);

    stStatus = new QStatusBar(this);
    stStatus->setObjectName(u"stStatus"_s);
    stStatus->setFixedHeight(19);
    // Filled by the loop below and later handed to the parts, which write the panels' texts.
    QLabel *panels[3] = {};
    for (int i = 0; i < 3; ++i) {
        QLabel *&panel = panels[i];
        panel = new StatusPanel(kPanelWidths[i], stStatus);
        panel->setObjectName(u"stStatusPanel%1"_s.arg(i));
        // The panels show file names and lines of the list, never markup.
        panel->setTextFormat(Qt::PlainText);
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        // Panel 2 stays uncapped and gets stretch 1, so it grows with the window.
        if (i < 2)
            panel->setMaximumWidth(kPanelWidths[i]);
        stStatus->addWidget(panel, i == 2 ? 1 : 0);
    }
    panels[0]->setText(tr("Bereit."));
    setStatusBar(stStatus);

    meMain = menuBar();
    meMain->setObjectName(u"meMain"_s);
    alActions = new QObject(this);
    alActions->setObjectName(u"alActions"_s);
    // Wraps the member handler in a std::function for addGuardedAction. A null handler gives an
    // empty function, for an action whose command object supplies its own handler, like
    // acFileSave.
    const auto add = [this](QMenu *menu, const char *name, const QString &caption, const QKeySequence &shortcut,
                            void (TwKelvraCanMain::*handler)()) {
        return addGuardedAction(*alActions, *menu, name, caption, shortcut,
                                handler ? std::function<void()>([this, handler] { (this->*handler)(); })
                                        : std::function<void()>());
    };

    QMenu *fileMenu = meMain->addMenu(tr("&Datei"));
    fileMenu->setObjectName(u"miFile"_s);
    acFileOpen = add(fileMenu, "acFileOpen", tr("&Öffnen..."), QKeySequence(Qt::CTRL | Qt::Key_O),
                     &TwKelvraCanMain::acFileOpenExecute);
    // The caption names the host the list is downloaded from.
    acFileDownload = add(fileMenu, "acFileDownload", tr("&Download von ") + kListOwnerHost,
                         QKeySequence(Qt::CTRL | Qt::Key_D), &TwKelvraCanMain::acFileDownloadExecute);
    // Its handler is the save command's (kc_savecmd).
    acFileSave = add(fileMenu, "acFileSave", tr("&Speichern..."), QKeySequence(Qt::CTRL | Qt::Key_S), nullptr);
    acFileExport = add(fileMenu, "acFileExport", tr("&Exportieren..."), QKeySequence(Qt::CTRL | Qt::Key_E),
                       &TwKelvraCanMain::acFileExportExecute);
    // Kept by name and handed to MainWindowParts along with the menus.
    QAction *N1 = fileMenu->addSeparator();
    N1->setObjectName(u"N1"_s);
    acFileExit = add(fileMenu, "acFileExit", tr("&Beenden"), {}, &TwKelvraCanMain::acFileExitExecute);

    QMenu *miHelp = meMain->addMenu(tr("&Hilfe"));
    miHelp->setObjectName(u"miHelp"_s);
    // The mnemonic is the first letter of the maker domain.
    acHelpHomepage = add(miHelp, "acHelpHomepage", u'&' + kMakerDomain + tr("-Homepage..."), {},
                         &TwKelvraCanMain::acHelpHomepageExecute);
    acHelpRuvsBier =
        add(miHelp, "acHelpRuvsBier", tr("&Ruv's Bier Homepage..."), {}, &TwKelvraCanMain::acHelpRuvsBierExecute);
    acHelpListHomepage =
        add(miHelp, "acHelpListHomepage", tr("&List Homepage..."), {}, &TwKelvraCanMain::acHelpListHomepageExecute);
    acHelpLicence = add(miHelp, "acHelpLicence", tr("Li&zenz..."), {}, &TwKelvraCanMain::acHelpLicenceExecute);
    acHelpInfo = add(miHelp, "acHelpInfo", tr("&Info..."), {}, &TwKelvraCanMain::acHelpInfoExecute);

    // Made before createCollaborators, since every command object is built on these parts.
    m_parts = new MainWindowParts(*this, *lvDosen, *fileMenu, *N1, *miHelp, *alActions, dOpen, dSave);
    m_parts->setStatusPanels(panels[0], panels[1], panels[2]);
    QHeaderView *header = lvDosen->header();
    header->setSectionsClickable(true);
    // Columns keep their designed order; only clicks, for sorting, are taken.
    header->setSectionsMovable(false);
    header->setStretchLastSection(false);
    showDesignedColumns(header);
    showSortArrows(header);
    // The header turns its arrow on a click by itself; the arrow shows the
    // order the rows have, also when the sort failed.
    connect(header, &QHeaderView::sectionClicked, this, [this, header](int column) {
        // runGuarded catches an error of the sort, so the arrow below is still set.
        runGuarded([&] { lvDosenColumnClick(column); });
        setSortArrow(header, document().sortOrder());
    });

    // dOpen and dSave are made on first use (MainWindowParts::openDialog,
    // SaveCommand): a file dialog costs tens of milliseconds to make and to
    // destroy, and most runs open none.
    createCollaborators();
    // A sort started anywhere but the header moves the arrow too, through the model's signal; the
    // next line sets it for the starting order.
    connect(&m_parts->model(), &CanListModel::sortOrderChanged, this,
            [this, header] { setSortArrow(header, document().sortOrder()); });
    setSortArrow(header, document().sortOrder());

    // Made before DownloadCommand, which is given it.
    HTTP = new ListDownloader(this);
    HTTP->setObjectName(u"HTTP"_s);
    // Loaded here, before the creation handler can show a message, so that
    // every message dialog is already titled with the project name.
    ProjectInfo = new TkvProjectInfo(this);
    ProjectInfo->setObjectName(u"ProjectInfo"_s);
    ProjectInfo->setProjectName(u"kelvraCan"_s);
    ProjectInfo->setProjectIdent(u"kvcan"_s);
    ProjectInfo->setProjectIcon(QPixmap(u":/pictures/kvcan.png"_s));
    ProjectInfo->setUseVersionInfo(true);
    // After the setters, so that loading uses the name, ident and icon just given.
    ProjectInfo->Loaded();
    setWindowIcon(ProjectInfo->ProjectIcon());
    // Both commands need HTTP and ProjectInfo, so they are made after them.
    m_download = new DownloadCommand(*m_parts, *HTTP);
    m_help = new HelpCommands(*m_parts, *ProjectInfo);

    // The designed client area; the windowing system places the window.
    resize(767, 494 + meMain->sizeHint().height());
}

// The commands beyond the window's own, each in a file of its own. The order
// is the order of their menu entries.
void TwKelvraCanMain::createCollaborators()
{
    // Only DropCommand is kept, because the window's drag and drop events forward to it.
    m_drop = new DropCommand(*m_parts);
    new TableCommands(*m_parts);
    new SelectionCommands(*m_parts);
    // Replaces the central widget with the filter bar above lvDosen.
    new ListFilter(*m_parts);
    new SaveCommand(*m_parts);
    new CompareCommands(*m_parts);
    new PrintCommands(*m_parts);
}

void TwKelvraCanMain::FormCreate(const QStringList &arguments)
{
    // Comes first in FormCreate, before anything reads IniFile or the settings.
    m_parts->setSettings(std::make_unique<TIniFile>(settingsFile()));
    // Said once: the program goes on with its defaults.
    if (const QString refusal = IniFile().refusal(); !refusal.isEmpty())
        ShowMessageDlg(refusal, mtWarning, {mbOK}, 0);
    m_open = new OpenListCommand(*m_parts);
    m_state = new WindowState(*m_parts);
    // Needs the settings loaded above.
    m_state->restoreWindowLayout();
    // The view menu's commands remember their choices in the settings.
    new ViewMenu(*m_parts);
    new StatisticsCommand(*m_parts);
    new MarkCommands(*m_parts);
    // An error here ends the creation handler early; the window opens anyway.
    runGuarded([&] {
        // Only the first argument counts: /D in any case starts a download, an existing path that
        // is no folder is loaded, and anything else is ignored.
        if (!arguments.isEmpty()) {
            const QString &first = arguments.first();
            if (first.compare(u"/D", Qt::CaseInsensitive) == 0)
                DownloadFile();
            else if (QFileInfo::exists(first) && !QFileInfo(first).isDir())
                LoadFromFile(first);
        }
        // Set again after a load or download has written its own text; skipped when an error ends
        // the block early.
        setStatusPanelText(0, tr("Bereit."));
    });
}

void TwKelvraCanMain::setColumnToSort(int column)
{
    m_parts->sortByColumn(column);
}

void TwKelvraCanMain::lvDosenColumnClick(int column)
{
    setColumnToSort(column);
}

void TwKelvraCanMain::setStatusPanelText(int panel, const QString &text)
{
    m_parts->setStatusPanelText(panel, text);
}

TIniFile &TwKelvraCanMain::IniFile() const
{
    return m_parts->settings();
}

void TwKelvraCanMain::LoadFromFile(const QString &Filename)
{
    m_open->LoadFromFile(Filename);
}

void TwKelvraCanMain::LoadFromStrings(const ListLines &Strings)
{
    m_open->LoadFromStrings(Strings);
}

void TwKelvraCanMain::DownloadFile()
{
    m_download->DownloadFile();
}

void TwKelvraCanMain::acFileOpenExecute()
{
    m_open->acFileOpenExecute();
}

void TwKelvraCanMain::closeEvent(QCloseEvent *event)
{
    // closing() decides, and an ignored event keeps the window open.
    if (m_state->closing())
        QMainWindow::closeEvent(event);
    else
        event->ignore();
}

void TwKelvraCanMain::dragEnterEvent(QDragEnterEvent *event)
{
    m_drop->dragEnterEvent(event);
}

void TwKelvraCanMain::dropEvent(QDropEvent *event)
{
    m_drop->dropEvent(event);
}

void TwKelvraCanMain::acHelpHomepageExecute()
{
    m_help->acHelpHomepageExecute();
}

void TwKelvraCanMain::acHelpRuvsBierExecute()
{
    m_help->acHelpRuvsBierExecute();
}

void TwKelvraCanMain::acHelpListHomepageExecute()
{
    m_help->acHelpListHomepageExecute();
}

void TwKelvraCanMain::acHelpLicenceExecute()
{
    m_help->acHelpLicenceExecute();
}

void TwKelvraCanMain::acHelpInfoExecute()
{
    m_help->acHelpInfoExecute();
}

const CanListDocument &TwKelvraCanMain::document() const
{
    return m_parts->document();
}

void TwKelvraCanMain::ExportCSV(const QString &Filename)
{
    // Plain UTF-8 CSV, without the database name the ListDB form needs.
    m_parts->writeList(FileType::Utf8Csv, Filename);
}

void TwKelvraCanMain::ExportListCSV(const QString &Filename, const QString &DBName)
{
    // The ListDB CSV that the export dialog's converter reads.
    m_parts->writeList(FileType::ListDbCsv, Filename, DBName);
}

void TwKelvraCanMain::acFileDownloadExecute()
{
    // A download replaces the list, so unsaved edits are confirmed first; a refusal leaves the
    // list as it is.
    if (m_parts->confirmDiscardEdits())
        DownloadFile();
}

void TwKelvraCanMain::acFileExportExecute()
{
    // A true result means the user was warned that no list is loaded, and the dialog is not made.
    if (m_parts->warnWithoutList())
        return;
    TwExportList dialog(this, IniFile(), document());
    // The result is not used; the dialog itself writes the file and runs the converter.
    dialog.Execute();
}

void TwKelvraCanMain::acFileExitExecute()
{
    // Goes through closeEvent, so Beenden passes the same check as the close box.
    close();
}
