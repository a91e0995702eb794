#include "kc_inputgate.h"

#include <QApplication>
#include <QKeyEvent>

namespace {

bool isUserInput(const QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::Drop:
        return true;
    case QEvent::Close:
        // The close box; a window closed by the program itself is not input.
        return event->spontaneous();
    default:
        return false;
    }
}

}  // namespace

InputGate::InputGate(QWidget *open) : m_open(open)
{
    qApp->installEventFilter(this);
}

InputGate::~InputGate()
{
    qApp->removeEventFilter(this);
}

bool InputGate::eventFilter(QObject *receiver, QEvent *event)
{
    if (!isUserInput(event))
        return false;
    if (const auto *widget = qobject_cast<const QWidget *>(receiver))
        return !reaches(widget, event);
    // The windows hand their input on to their widgets, where it is judged;
    // a shortcut sent to an action would start a command.
    return event->type() == QEvent::Shortcut;
}

bool InputGate::reaches(const QWidget *receiver, const QEvent *event) const
{
    if (!m_open)
        return true;
    if (receiver == m_open || m_open->isAncestorOf(receiver))
        return true;
    // A dialog opened meanwhile, on top of the open widget's window.
    const QWidget *modal = QApplication::activeModalWidget();
    if (modal && modal != m_open->window() && (receiver == modal || modal->isAncestorOf(receiver)))
        return true;
    const bool escape = (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)
        && static_cast<const QKeyEvent *>(event)->key() == Qt::Key_Escape;
    return escape && receiver->window() == m_open->window();
}
