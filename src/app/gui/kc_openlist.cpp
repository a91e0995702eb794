#include "kc_main.h"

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
#include <QLabel>
#include <QMenu>

void TwKelvraCanMain::LoadFromFile(const QString &Filename)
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

void TwKelvraCanMain::LoadFromStrings(const ListLines &Strings)
{
    bool listed = hasListHeader(Strings);
    if (listed) {
        BusyCursor busy;
        listed = m_parts->model().reset([&](CanListDocument &doc) { return doc.appendRecords(Strings); });
    }
    showLoaded(listed);
}

void TwKelvraCanMain::showLoaded(bool listed)
{
    if (!listed) {
        ShowHeadlineDlg(listFormatHeadline(), listFormatMessage(), mtWarning, {mbOK}, 0);
        return;
    }
    if (!document().edition().isNull())
        setStatusPanelText(1, document().edition());
    // A failed download is told until a list comes in.
    if (m_panels[0]->text() == downloadFailedStatus())
        setStatusPanelText(0, tr("Bereit."));
}

void TwKelvraCanMain::acFileOpenExecute()
{
    if (!m_parts->confirmDiscardEdits())
        return;
    const QString chosen = m_parts->chooseFile(m_parts->openDialog());
    if (!chosen.isNull())
        LoadFromFile(chosen);
}

void TwKelvraCanMain::createRecentMenu()
{
    auto *menu = new RecentFilesMenu(IniFile(), this);
    // Beside "Öffnen...", where a user looks for another list to open.
    m_fileMenu->insertMenu(acFileDownload, menu);
    menu->refresh();
    connect(m_fileMenu, &QMenu::aboutToShow, menu, &RecentFilesMenu::refresh);
    connect(menu, &RecentFilesMenu::fileChosen, this,
            [this](const QString &path) { runGuarded([&] { m_parts->openListFile(path); }); });
}

void TwKelvraCanMain::rememberListFile(const QString &path)
{
    rememberQuietly([&] { RecentFiles::remember(IniFile(), path); });
}
