#pragma once

#include "kc_candocument.h"

#include <QObject>

class MainWindowParts;
class TIniFile;

// Opening a list file: "Öffnen...", the recent files beside it, a file named
// at the start or dropped on the window (the window's LoadFromFile,
// LoadFromStrings and acFileOpenExecute forward here).
class OpenListCommand : public QObject
{
    Q_OBJECT

public:
    explicit OpenListCommand(MainWindowParts &parts);

    void LoadFromFile(const QString &Filename);
    void LoadFromStrings(const ListLines &Strings);
    void acFileOpenExecute();

private:
    void createRecentMenu();
    void rememberListFile(const QString &path);
    const CanListDocument &document() const;
    const LoadedText &LoadedStrings() const { return document().text(); }
    TIniFile &IniFile() const;
    void setStatusPanelText(int panel, const QString &text);
    void showLoaded(bool listed);

    MainWindowParts *m_parts;
};
