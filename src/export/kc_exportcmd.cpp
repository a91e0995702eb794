/*
 * Defines the export command as doing nothing, not even the list check.
 */
#include "kc_main.h"

void TwKelvraCanMain::acFileExportExecute()
{
}
