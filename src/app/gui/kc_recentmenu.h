#pragma once

#include <QMenu>

class TIniFile;

// "Zuletzt geöffnet": the list files last opened, newest first and
// numbered for the keyboard, then "Liste leeren". A file that has gone
// missing is shown disabled. Built anew from the settings file before it is
// shown, so that it also lists what another run of the program stored.
class RecentFilesMenu : public QMenu
{
    Q_OBJECT

public:
    RecentFilesMenu(TIniFile &settings, QWidget *parent);

    // Rebuilds the entries; the menu is disabled while the list is empty.
    void refresh();

Q_SIGNALS:
    void fileChosen(const QString &path);

private:
    void clearList();

    TIniFile &m_settings;
};
