#include "kc_openlist.h"

#include "kc_busycursor.h"
#include "kc_canmodel.h"
#include "kc_errordisplay.h"
#include "kc_mainparts.h"
#include "kc_messages.h"
#include "kc_recentfiles.h"
#include "kc_recentmenu.h"
#include "kc_remember.h"
#include "kl_inifile.h"
#include "kl_msgbx.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenu>

OpenListCommand::OpenListCommand(MainWindowParts &parts) : QObject(&parts), m_parts(&parts)
{
    setObjectName(QStringLiteral("openListCommand"));
    parts.setListOpener([this](const QString &path) { LoadFromFile(path); });
    createRecentMenu();
}

void OpenListCommand::LoadFromFile(const QString &Filename)
{
    // What is there but no regular file (a pipe, a device) is refused by
    // the reader, with its reason.
    if (!QFileInfo::exists(Filename))
        return;
    bool listed = false;
    bool taken = false;
    {
        BusyCursor busy;
        // Read beside the open list: an error leaves it as it was, and the
        // error display says why.
        CanListDocument::IncomingList incoming = document().readList(Filename);
        taken = document().takes(incoming);
        listed = m_parts->takeList(std::move(incoming));
    }
    showLoaded(listed);
    if (listed)
        rememberListFile(Filename);
    if (!taken)
        return;
    // As Windows users read paths: C:\Users\..., however the path came in.
    setStatusPanelText(2, QDir::toNativeSeparators(Filename));
    // Saved back, the list would silently lose what followed the NUL.
    if (LoadedStrings().nulLine > 0)
        ShowMessageDlg(nulCharacterWarning(LoadedStrings().nulLine), mtWarning, {mbOK}, 0);
}

void OpenListCommand::LoadFromStrings(const ListLines &Strings)
{
    bool listed = hasListHeader(Strings);
    if (listed) {
        BusyCursor busy;
        listed = m_parts->model().reset([&](CanListDocument &doc) {
            const bool appended = doc.appendRecords(Strings);
            if (appended)
                m_parts->listTaken(doc);
            return appended;
        });
    }
    showLoaded(listed);
}

void OpenListCommand::acFileOpenExecute()
{
    if (!m_parts->confirmDiscardEdits())
        return;
    const QString chosen = m_parts->chooseFile(m_parts->openDialog());
    if (!chosen.isNull())
        LoadFromFile(chosen);
}

void OpenListCommand::createRecentMenu()
{
    auto *menu = new RecentFilesMenu(IniFile(), &m_parts->window());
    // Beside "Öffnen...", where a user looks for another list to open.
    QMenu &fileMenu = m_parts->fileMenu();
    fileMenu.insertMenu(&m_parts->action("acFileDownload"), menu);
    menu->refresh();
    connect(&fileMenu, &QMenu::aboutToShow, menu, &RecentFilesMenu::refresh);
    connect(menu, &RecentFilesMenu::fileChosen, this,
            [this](const QString &path) { runGuarded([&] { m_parts->openListFile(path); }); });
}

void OpenListCommand::rememberListFile(const QString &path)
{
    rememberQuietly([&] { RecentFiles::remember(IniFile(), path); });
}

const CanListDocument &OpenListCommand::document() const
{
    return m_parts->document();
}

TIniFile &OpenListCommand::IniFile() const
{
    return m_parts->settings();
}

void OpenListCommand::setStatusPanelText(int panel, const QString &text)
{
    m_parts->setStatusPanelText(panel, text);
}

void OpenListCommand::showLoaded(bool listed)
{
    m_parts->showLoaded(listed);
}
