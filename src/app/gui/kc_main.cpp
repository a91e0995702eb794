#include "kc_main.h"

#include "kc_busycursor.h"
#include "kc_canmodel.h"
#include "kc_columnmenu.h"
#include "kc_comparecmd.h"
#include "kc_download.h"
#include "kc_errordisplay.h"
#include "kc_expo.h"
#include "kc_filtercmd.h"
#include "kc_hosts.h"
#include "kc_mainparts.h"
#include "kc_printcmd.h"
#include "kc_savecmd.h"
#include "kc_selectioncmd.h"
#include "kc_statisticscmd.h"
#include "kc_tablecommands.h"
#include "kc_viewmenu.h"
#include "kl_about.h"
#include "kl_fonts.h"
#include "kl_inifile.h"
#include "kl_msgbx.h"
#include "kl_placement.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QTreeView>

using namespace Qt::StringLiterals;

TwKelvraCanMain *wKelvraCanMain = nullptr;

namespace {

constexpr int kPanelWidths[2] = {200, 170};

}  // namespace

TwKelvraCanMain::TwKelvraCanMain(const QStringList &arguments, QWidget *parent) : QMainWindow(parent)
{
    wKelvraCanMain = this;
    createComponents();
    FormCreate(arguments);
    setApplicationMainWindow(this);
}

TwKelvraCanMain::~TwKelvraCanMain()
{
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
    lvDosen->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    lvDosen->setSortingEnabled(false);

    stStatus = new QStatusBar(this);
    stStatus->setObjectName(u"stStatus"_s);
    stStatus->setFixedHeight(19);
    for (int i = 0; i < 3; ++i) {
        m_panels[i] = new QLabel(stStatus);
        m_panels[i]->setObjectName(u"stStatusPanel%1"_s.arg(i));
        // The panels show file names and lines of the list, never markup.
        m_panels[i]->setTextFormat(Qt::PlainText);
        m_panels[i]->setFrameShape(QFrame::Panel);
        m_panels[i]->setFrameShadow(QFrame::Sunken);
        if (i < 2)
            m_panels[i]->setFixedWidth(kPanelWidths[i]);
        else
            m_panels[i]->setMinimumWidth(50);
        stStatus->addWidget(m_panels[i], i == 2 ? 1 : 0);
    }
    m_panels[0]->setText(tr("Bereit."));
    setStatusBar(stStatus);

    meMain = menuBar();
    meMain->setObjectName(u"meMain"_s);
    alActions = new QObject(this);
    alActions->setObjectName(u"alActions"_s);
    const auto add = [this](QMenu *menu, const char *name, const QString &caption, const QKeySequence &shortcut,
                            void (TwKelvraCanMain::*handler)()) {
        return addGuardedAction(*alActions, *menu, name, caption, shortcut,
                                handler ? std::function<void()>([this, handler] { (this->*handler)(); })
                                        : std::function<void()>());
    };

    m_fileMenu = meMain->addMenu(tr("&Datei"));
    m_fileMenu->setObjectName(u"miFile"_s);
    acFileOpen = add(m_fileMenu, "acFileOpen", tr("&Öffnen..."), QKeySequence(Qt::CTRL | Qt::Key_O),
                     &TwKelvraCanMain::acFileOpenExecute);
    acFileDownload = add(m_fileMenu, "acFileDownload", tr("&Download von ") + kListOwnerHost,
                         QKeySequence(Qt::CTRL | Qt::Key_D), &TwKelvraCanMain::acFileDownloadExecute);
    // Its handler is the save command's (kc_savecmd).
    acFileSave = add(m_fileMenu, "acFileSave", tr("&Speichern..."), QKeySequence(Qt::CTRL | Qt::Key_S), nullptr);
    acFileExport = add(m_fileMenu, "acFileExport", tr("&Exportieren..."), QKeySequence(Qt::CTRL | Qt::Key_E),
                       &TwKelvraCanMain::acFileExportExecute);
    QAction *N1 = m_fileMenu->addSeparator();
    N1->setObjectName(u"N1"_s);
    acFileExit = add(m_fileMenu, "acFileExit", tr("&Beenden"), {}, &TwKelvraCanMain::acFileExitExecute);

    QMenu *miHelp = meMain->addMenu(tr("&Hilfe"));
    miHelp->setObjectName(u"miHelp"_s);
    acHelpHomepage = add(miHelp, "acHelpHomepage", u'&' + kMakerDomain + tr("-Homepage..."), {},
                         &TwKelvraCanMain::acHelpHomepageExecute);
    acHelpRuvsBier =
        add(miHelp, "acHelpRuvsBier", tr("&Ruv's Bier Homepage..."), {}, &TwKelvraCanMain::acHelpRuvsBierExecute);
    acHelpListHomepage =
        add(miHelp, "acHelpListHomepage", tr("&List Homepage..."), {}, &TwKelvraCanMain::acHelpListHomepageExecute);
    acHelpLicence =
        add(miHelp, "acHelpLicence", tr("Li&zenz..."), {}, &TwKelvraCanMain::acHelpLicenceExecute);
    acHelpInfo = add(miHelp, "acHelpInfo", tr("&Info..."), {}, &TwKelvraCanMain::acHelpInfoExecute);

    m_parts = new MainWindowParts(*this, *lvDosen, *m_fileMenu, *N1, *miHelp, *alActions);
    QHeaderView *header = lvDosen->header();
    header->setSectionsClickable(true);
    header->setSectionsMovable(false);
    header->setSortIndicatorShown(false);
    header->setStretchLastSection(false);
    showDesignedColumns(header);
    connect(header, &QHeaderView::sectionClicked, this,
            [this](int column) { runGuarded([&] { lvDosenColumnClick(column); }); });
    setAcceptDrops(true);

    // dOpen and dSave are made on first use (MainWindowParts::openDialog,
    // SaveCommand): a file dialog costs tens of milliseconds to make and to
    // destroy, and most runs open none.
    createCollaborators();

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
    ProjectInfo->Loaded();
    setWindowIcon(ProjectInfo->ProjectIcon());

    // The designed client area; the windowing system places the window.
    resize(767, 494 + meMain->sizeHint().height());
}

// The commands beyond the window's own, each in a file of its own. The order
// is the order of their menu entries.
void TwKelvraCanMain::createCollaborators()
{
    new TableCommands(*m_parts);
    new SelectionCommands(*m_parts);
    new ListFilter(*m_parts);
    new SaveCommand(*m_parts);
    new CompareCommands(*m_parts);
    new PrintCommands(*m_parts);
}

void TwKelvraCanMain::FormCreate(const QStringList &arguments)
{
    FIniFile = std::make_unique<TIniFile>(settingsFile());
    // Said once: the program goes on with its defaults.
    if (const QString refusal = IniFile().refusal(); !refusal.isEmpty())
        ShowMessageDlg(refusal, mtWarning, {mbOK}, 0);
    createRecentMenu();
    restoreWindowLayout();
    // The view menu's commands remember their choices in the settings.
    new ViewMenu(*m_parts);
    new StatisticsCommand(*m_parts);
    // An error here ends the creation handler early; the window opens anyway.
    runGuarded([&] {
        if (!arguments.isEmpty()) {
            const QString &first = arguments.first();
            if (first.compare(u"/D", Qt::CaseInsensitive) == 0)
                DownloadFile();
            else if (QFileInfo::exists(first) && !QFileInfo(first).isDir())
                LoadFromFile(first);
        }
        setStatusPanelText(0, tr("Bereit."));
    });
}

void TwKelvraCanMain::setColumnToSort(int column)
{
    BusyCursor busy;
    m_parts->model().sortByColumn(column);
}

void TwKelvraCanMain::lvDosenColumnClick(int column)
{
    setColumnToSort(column);
}

void TwKelvraCanMain::setStatusPanelText(int panel, const QString &text)
{
    m_panels[panel]->setText(text);
}

const CanListDocument &TwKelvraCanMain::document() const
{
    return m_parts->document();
}

void TwKelvraCanMain::ExportCSV(const QString &Filename)
{
    m_parts->writeList(FileType::Utf8Csv, Filename);
}

void TwKelvraCanMain::ExportListCSV(const QString &Filename, const QString &DBName)
{
    m_parts->writeList(FileType::ListDbCsv, Filename, DBName);
}

void TwKelvraCanMain::acFileDownloadExecute()
{
    if (m_parts->confirmDiscardEdits())
        DownloadFile();
}

void TwKelvraCanMain::acFileExportExecute()
{
    if (m_parts->warnWithoutList())
        return;
    TwExportList dialog(this, IniFile(), document());
    dialog.Execute();
}

void TwKelvraCanMain::acFileExitExecute()
{
    close();
}
