#pragma once

#include "kc_candocument.h"

#include <QObject>

class ListDownloader;
class MainWindowParts;
class TIniFile;

// "Download von ...": the current list from the provider's server, or from
// the address in the settings (the window's DownloadFile forwards here).
class DownloadCommand : public QObject
{
    Q_OBJECT

public:
    DownloadCommand(MainWindowParts &parts, ListDownloader &http);

    void DownloadFile();

private:
    const CanListDocument &document() const;
    TIniFile &IniFile() const;
    void setStatusPanelText(int panel, const QString &text);
    void showLoaded(bool listed);

    MainWindowParts *m_parts;
    ListDownloader *HTTP;
};
