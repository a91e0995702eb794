/*
 * Defines four help actions of the main window, each with an empty body.
 */
#include "kc_main.h"

void TwKelvraCanMain::acHelpHomepageExecute()
{
}

void TwKelvraCanMain::acHelpRuvsBierExecute()
{
}

void TwKelvraCanMain::acHelpListHomepageExecute()
{
}

void TwKelvraCanMain::acHelpInfoExecute()
{
}
