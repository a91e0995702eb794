#include "kc_main.h"

#include "kc_hosts.h"
#include "kl_about.h"
#include "kl_licence.h"
#include "kl_shell.h"

using namespace Qt::StringLiterals;

// The support homepage is a bare host name; the shell opens it as a web address.
void TwKelvraCanMain::acHelpHomepageExecute()
{
    ShellOpen(ProjectInfo->SupportHomepage());
}

void TwKelvraCanMain::acHelpRuvsBierExecute()
{
    ShellOpen(u"http://"_s + kListOwnerHost + u"/bier"_s);
}

void TwKelvraCanMain::acHelpListHomepageExecute()
{
    ShellOpen(kListAppHomepage.toString());
}

void TwKelvraCanMain::acHelpLicenceExecute()
{
    TwLicence licence(this);
    licence.exec();
}

void TwKelvraCanMain::acHelpInfoExecute()
{
    ProjectInfo->AboutBox();
}
