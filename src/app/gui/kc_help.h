#pragma once

#include <QObject>

class MainWindowParts;
class TkvProjectInfo;

// The entries of "Hilfe": the web pages and the about box (the window's
// acHelp...Execute forward here).
class HelpCommands : public QObject
{
    Q_OBJECT

public:
    HelpCommands(MainWindowParts &parts, TkvProjectInfo &projectInfo);

    void acHelpHomepageExecute();
    void acHelpRuvsBierExecute();
    void acHelpListHomepageExecute();
    void acHelpLicenceExecute();
    void acHelpInfoExecute();

private:
    MainWindowParts *m_parts;
    TkvProjectInfo *ProjectInfo;
};
