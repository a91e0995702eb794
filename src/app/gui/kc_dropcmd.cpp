#include "kc_dropcmd.h"

#include "kc_drop.h"
#include "kc_errordisplay.h"
#include "kc_mainparts.h"
#include "kl_msgbx.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMainWindow>
#include <QMimeData>
#include <QTimer>

namespace {

// The file is only read: taken as a copy, so that the program it came from
// never takes the drop for a move and removes the file.
bool takeAsCopy(QDropEvent *event)
{
    if (!(event->possibleActions() & Qt::CopyAction))
        return false;
    event->setDropAction(Qt::CopyAction);
    event->accept();
    return true;
}

}  // namespace

DropCommand::DropCommand(MainWindowParts &parts) : QObject(&parts), m_parts(&parts)
{
    setObjectName(QStringLiteral("dropCommand"));
    parts.window().setAcceptDrops(true);
}

void DropCommand::dragEnterEvent(QDragEnterEvent *event)
{
    // A folder or several files are taken too, so that the drop can say why
    // it opens nothing.
    if (event->mimeData()->hasUrls() && carriesLocalFiles(event->mimeData()->urls()))
        takeAsCopy(event);
}

void DropCommand::dropEvent(QDropEvent *event)
{
    if (!takeAsCopy(event))
        return;
    const DroppedFile dropped = droppedListFile(event->mimeData()->urls());
    // Opened after the drop has ended: the program the file came from waits
    // for its end, and would hang as long as a question or a message is open.
    QTimer::singleShot(0, this, [this, dropped] {
        runGuarded([&] {
            if (dropped.refusal.isEmpty())
                m_parts->openListFile(dropped.path);
            else
                ShowMessageDlg(dropped.refusal, mtWarning, {mbOK}, 0);
        });
    });
}
