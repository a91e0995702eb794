#include "kc_main.h"

#include "kc_droppedfile.h"
#include "kc_errordisplay.h"
#include "kl_msgbx.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTimer>

void TwKelvraCanMain::dragEnterEvent(QDragEnterEvent *event)
{
    // A folder or several files are taken too, so that the drop can say why
    // it opens nothing.
    if (event->mimeData()->hasUrls() && carriesLocalFiles(event->mimeData()->urls()))
        event->acceptProposedAction();
}

void TwKelvraCanMain::dropEvent(QDropEvent *event)
{
    const DroppedFile dropped = droppedListFile(event->mimeData()->urls());
    event->acceptProposedAction();
    // Opened after the drop has ended: the program the file came from waits
    // for its end, and would hang as long as a question or a message is open.
    QTimer::singleShot(0, this, [this, dropped] {
        runGuarded([&] {
            if (dropped.refusal.isEmpty())
                openListFile(dropped.path);
            else
                ShowMessageDlg(dropped.refusal, mtWarning, {mbOK}, 0);
        });
    });
}
