#include "kl_placement.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>

namespace {

QPointer<QWidget> &mainWindowSlot()
{
    static QPointer<QWidget> window;
    return window;
}

}  // namespace

void setApplicationMainWindow(QWidget *window)
{
    mainWindowSlot() = window;
}

QWidget *applicationMainWindow()
{
    return mainWindowSlot().data();
}

QRect primaryWorkArea()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

QPoint centredPlacement(QSize size, const QRect &over, const QRect &workArea)
{
    QPoint topLeft(over.x() + (over.width() - size.width()) / 2, over.y() + (over.height() - size.height()) / 2);
    topLeft.setX(qMax(topLeft.x(), 0));
    topLeft.setY(qMax(topLeft.y(), 0));
    return pullBackInto(topLeft, size, workArea);
}

QPoint pullBackInto(QPoint topLeft, QSize size, const QRect &workArea)
{
    // Right and bottom as the first coordinate outside the area.
    const int bottom = workArea.y() + workArea.height();
    const int right = workArea.x() + workArea.width();
    if (topLeft.y() + size.height() > bottom)
        topLeft.setY(bottom - size.height());
    if (topLeft.x() + size.width() > right)
        topLeft.setX(right - size.width());
    return topLeft;
}
