/*
 * Export command: with no list loaded it only warns; otherwise it runs the export dialog.
 */
#include "kc_expo.h"
#include "kc_main.h"
#include "kl_msgbx.h"

void TwKelvraCanMain::acFileExportExecute()
{
    if (!document().hasText()) {
        ShowMessageDlg(tr("Es ist keine Dosenliste geladen."), mtWarning, {mbOK}, 0);
        return;
    }
    TwExportList dialog(this, IniFile(), document());
    dialog.Execute();
}
