#include "kc_main.h"

#include "kc_errordisplay.h"
#include "kc_recentfiles.h"
#include "kc_recentmenu.h"
#include "kc_remember.h"
#include "kl_filechooser.h"
#include "kl_inifile.h"
#include "kl_msgbx.h"

#include <QFileDialog>
#include <QFileInfo>

bool TwKelvraCanMain::confirmDiscardEdits()
{
    if (!document().hasUnsavedCaptions())
        return true;
    return ShowMessageDlg(tr("Die geänderten Bezeichnungen wurden nicht gespeichert. Trotzdem fortfahren?"),
                          mtConfirmation, {mbYes, mbNo}, 0)
        == mrYes;
}

void TwKelvraCanMain::openListFile(const QString &path)
{
    if (confirmDiscardEdits())
        LoadFromFile(path);
}

QString TwKelvraCanMain::chooseFile(QFileDialog *dialog, const QString &proposedName)
{
    const QString folder = RecentFiles::startFolder(document().filePath(), RecentFiles::lastFolder(IniFile()));
    if (!folder.isEmpty())
        dialog->setDirectory(folder);
    // After the folder: setting the folder clears the name field.
    if (!proposedName.isNull())
        dialog->selectFile(proposedName);
    const QString chosen = FileChooser::exec(dialog);
    if (!chosen.isNull())
        rememberQuietly([&] { RecentFiles::setLastFolder(IniFile(), QFileInfo(chosen).absolutePath()); });
    return chosen;
}

void TwKelvraCanMain::createRecentMenu()
{
    auto *menu = new RecentFilesMenu(IniFile(), this);
    miRecent = menu;
    // Beside "Öffnen...", where a user looks for another list to open.
    miFile->insertMenu(acFileDownload, menu);
    menu->refresh();
    connect(miFile, &QMenu::aboutToShow, menu, &RecentFilesMenu::refresh);
    connect(menu, &RecentFilesMenu::fileChosen, this,
            [this](const QString &path) { runGuarded([&] { openListFile(path); }); });
}

void TwKelvraCanMain::rememberListFile(const QString &path)
{
    rememberQuietly([&] { RecentFiles::write(IniFile(), RecentFiles::added(RecentFiles::read(IniFile()), path)); });
}
