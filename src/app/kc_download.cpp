/*
 * Defines the main window's DownloadFile, whose body does nothing.
 */
#include "kc_main.h"

void TwKelvraCanMain::DownloadFile()
{
}
