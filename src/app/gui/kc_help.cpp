/*
 * Carries out the entries of the Hilfe menu. Three of them hand a web address to the shell, one
 * shows the licence dialog modally over the main window, and one asks the project info for its
 * about box.
 */
#include "kc_help.h"

#include "kc_hosts.h"
#include "kc_mainparts.h"
#include "kl_about.h"
#include "kl_licence.h"
#include "kl_shell.h"

#include <QMainWindow>

using namespace Qt::StringLiterals;

HelpCommands::HelpCommands(MainWindowParts &parts, TkvProjectInfo &projectInfo)
    : QObject(&parts), m_parts(&parts), ProjectInfo(&projectInfo)
{
    setObjectName(u"helpCommands"_s);
}

// The support homepage is a bare host name; the shell opens it as a web address.
void HelpCommands::acHelpHomepageExecute()
{
    ShellOpen(ProjectInfo->SupportHomepage());
}

void HelpCommands::acHelpRuvsBierExecute()
{
    ShellOpen(u"http://"_s + kListOwnerHost + u"/bier"_s);
}

void HelpCommands::acHelpListHomepageExecute()
{
    ShellOpen(kListAppHomepage.toString());
}

void HelpCommands::acHelpLicenceExecute()
{
    // Parented to the main window, and destroyed when exec returns.
    TwLicence licence(&m_parts->window());
    licence.exec();
}

void HelpCommands::acHelpInfoExecute()
{
    ProjectInfo->AboutBox();
}
