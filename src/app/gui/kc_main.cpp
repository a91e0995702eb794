#include "kc_main.h"

#include "kc_busycursor.h"
#include "kc_canmodel.h"
#include "kc_columnmenu.h"
#include "kc_download.h"
#include "kc_errordisplay.h"
#include "kc_hosts.h"
#include "kc_messages.h"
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

    m_model = new CanListModel(this);
    lvDosen = new QTreeView(this);
    lvDosen->setObjectName(u"lvDosen"_s);
    lvDosen->setModel(m_model);
    lvDosen->setRootIsDecorated(false);
    lvDosen->setItemsExpandable(false);
    lvDosen->setUniformRowHeights(true);
    lvDosen->setAllColumnsShowFocus(true);
    lvDosen->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvDosen->setSelectionMode(QAbstractItemView::SingleSelection);
    lvDosen->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    lvDosen->setSortingEnabled(false);
    QHeaderView *header = lvDosen->header();
    header->setSectionsClickable(true);
    header->setSectionsMovable(false);
    header->setSortIndicatorShown(false);
    header->setStretchLastSection(false);
    showDesignedColumns(header);
    connect(header, &QHeaderView::sectionClicked, this,
            [this](int column) { runGuarded([&] { lvDosenColumnClick(column); }); });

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

    miFile = meMain->addMenu(tr("&Datei"));
    miFile->setObjectName(u"miFile"_s);
    acFileOpen = addAction(miFile, "acFileOpen", tr("&Öffnen..."), QKeySequence(Qt::CTRL | Qt::Key_O),
                           &TwKelvraCanMain::acFileOpenExecute);
    acFileDownload = addAction(miFile, "acFileDownload", tr("&Download von ") + kListOwnerHost,
                               QKeySequence(Qt::CTRL | Qt::Key_D), &TwKelvraCanMain::acFileDownloadExecute);
    acFileSave = addAction(miFile, "acFileSave", tr("&Speichern..."), QKeySequence(Qt::CTRL | Qt::Key_S),
                           &TwKelvraCanMain::acFileSaveExecute);
    acFileExport = addAction(miFile, "acFileExport", tr("&Exportieren..."), QKeySequence(Qt::CTRL | Qt::Key_E),
                             &TwKelvraCanMain::acFileExportExecute);
    N1 = miFile->addSeparator();
    N1->setObjectName(u"N1"_s);
    acFilePrint = addAction(miFile, "acFilePrint", tr("Dr&ucken..."), QKeySequence(Qt::CTRL | Qt::Key_P),
                            &TwKelvraCanMain::acFilePrintExecute, N1);
    miFile->insertSeparator(acFilePrint);
    acFilePdf = addAction(miFile, "acFilePdf", tr("Als &PDF speichern..."),
                          QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P), &TwKelvraCanMain::acFilePdfExecute, N1);
    acFileExit = addAction(miFile, "acFileExit", tr("&Beenden"), {}, &TwKelvraCanMain::acFileExitExecute);

    miHelp = meMain->addMenu(tr("&Hilfe"));
    miHelp->setObjectName(u"miHelp"_s);
    acHelpHomepage = addAction(miHelp, "acHelpHomepage", u'&' + kMakerDomain + tr("-Homepage..."), {},
                               &TwKelvraCanMain::acHelpHomepageExecute);
    acHelpRuvsBier =
        addAction(miHelp, "acHelpRuvsBier", tr("&Ruv's Bier Homepage..."), {}, &TwKelvraCanMain::acHelpRuvsBierExecute);
    acHelpListHomepage = addAction(miHelp, "acHelpListHomepage", tr("&List Homepage..."), {},
                                   &TwKelvraCanMain::acHelpListHomepageExecute);
    acHelpInfo = addAction(miHelp, "acHelpInfo", tr("&Info..."), {}, &TwKelvraCanMain::acHelpInfoExecute);
    createTableCommands();
    setAcceptDrops(true);
    createFilterBar();

    dOpen = new QFileDialog(this, tr("Dosenliste öffnen"));
    dOpen->setObjectName(u"dOpen"_s);
    dOpen->setAcceptMode(QFileDialog::AcceptOpen);
    dOpen->setFileMode(QFileDialog::AnyFile);
    dOpen->setNameFilter(tr("Davizazavadezun (*.txt)"));
    dOpen->setDefaultSuffix(u"txt"_s);

    dSave = new QFileDialog(this, tr("Dosenliste speichern"));
    dSave->setObjectName(u"dSave"_s);
    dSave->setAcceptMode(QFileDialog::AcceptSave);
    dSave->setFileMode(QFileDialog::AnyFile);
    dSave->setDefaultSuffix(u"txt"_s);
    prepareSaveDialog();
    createComparisonCommands();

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

QMenu *TwKelvraCanMain::menuBefore(QMenu *&menu, const char *name, const QString &title, QMenu *next)
{
    if (!menu) {
        menu = new QMenu(title, meMain);
        menu->setObjectName(QString::fromLatin1(name));
        meMain->insertMenu(next->menuAction(), menu);
    }
    return menu;
}

QMenu *TwKelvraCanMain::viewMenu()
{
    return menuBefore(m_viewMenu, "miView", tr("&Ansicht"), miHelp);
}

QMenu *TwKelvraCanMain::editMenu()
{
    return menuBefore(m_editMenu, "miEdit", tr("&Bearbeiten"), m_viewMenu ? m_viewMenu : miHelp);
}

QAction *TwKelvraCanMain::addAction(QMenu *menu, const char *name, const QString &caption, const QKeySequence &shortcut,
                                    void (TwKelvraCanMain::*handler)(), QAction *before)
{
    auto *action = new QAction(caption, alActions);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcut(shortcut);
    menu->insertAction(before, action);
    connect(action, &QAction::triggered, this, [this, handler] { runGuarded([&] { (this->*handler)(); }); });
    return action;
}

void TwKelvraCanMain::FormCreate(const QStringList &arguments)
{
    FIniFile = std::make_unique<TIniFile>(settingsFile());
    createRecentMenu();
    restoreWindowLayout();
    createViewMenu();
    viewMenu()->addSeparator();
    acViewStatistics = addAction(viewMenu(), "acViewStatistics", tr("&Statistik..."), QKeySequence(Qt::Key_F9),
                                 &TwKelvraCanMain::acViewStatisticsExecute);
    // An error here ends the creation handler early; the window opens anyway.
    runGuarded([&] {
        if (!arguments.isEmpty()) {
            const QString &first = arguments.first();
            if (first.compare(u"/D", Qt::CaseInsensitive) == 0)
                DownloadFile();
            else if (QFileInfo(first).isFile())
                LoadFromFile(first);
        }
        setStatusPanelText(0, tr("Bereit."));
    });
}

void TwKelvraCanMain::setColumnToSort(int column)
{
    BusyCursor busy;
    m_model->sortByColumn(column);
}

void TwKelvraCanMain::lvDosenColumnClick(int column)
{
    setColumnToSort(column);
}

QString TwKelvraCanMain::statusPanelText(int panel) const
{
    return m_panels[panel]->text();
}

void TwKelvraCanMain::setStatusPanelText(int panel, const QString &text)
{
    m_panels[panel]->setText(text);
}

void TwKelvraCanMain::LoadFromFile(const QString &Filename)
{
    if (!QFileInfo(Filename).isFile())
        return;
    bool listed = false;
    {
        BusyCursor busy;
        listed = m_model->reset([&](CanListDocument &document) { return document.loadFile(Filename); });
    }
    showLoaded(listed);
    if (listed)
        rememberListFile(Filename);
    setStatusPanelText(2, Filename);
    // Saved back, the list would silently lose what followed the NUL.
    if (LoadedStrings().nulLine > 0)
        ShowMessageDlg(nulCharacterWarning(LoadedStrings().nulLine), mtWarning, {mbOK}, 0);
}

void TwKelvraCanMain::LoadFromStrings(const TextLines &Strings)
{
    bool listed = false;
    {
        BusyCursor busy;
        listed = m_model->reset([&](CanListDocument &document) { return document.appendRecords(Strings); });
    }
    showLoaded(listed);
}

const CanListDocument &TwKelvraCanMain::document() const
{
    return m_model->document();
}

void TwKelvraCanMain::showLoaded(bool listed)
{
    if (!listed)
        ShowHeadlineDlg(listFormatHeadline(), listFormatMessage(), mtWarning, {mbOK}, 0);
    else if (!document().edition().isNull())
        setStatusPanelText(1, document().edition());
}

void TwKelvraCanMain::acFileOpenExecute()
{
    if (!confirmDiscardEdits())
        return;
    const QString chosen = chooseFile(dOpen);
    if (!chosen.isNull())
        LoadFromFile(chosen);
}

void TwKelvraCanMain::acFileDownloadExecute()
{
    if (confirmDiscardEdits())
        DownloadFile();
}

void TwKelvraCanMain::acFileExitExecute()
{
    close();
}
