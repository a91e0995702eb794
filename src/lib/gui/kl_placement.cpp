#include "kl_placement.h"

#include "kl_screenfit.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace {

QPointer<QWidget> &mainWindowSlot()
{
    static QPointer<QWidget> window;
    return window;
}

// Known once the window had a frame; before that the frame is the windowing
// system's to add.
QMargins frameOf(const QWidget *window)
{
    const QRect outer = window->frameGeometry();
    const QRect inner = window->geometry();
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}

// The toolkit makes no window smaller than its layout allows.
QSize smallestOf(const QWidget *window)
{
    return window->minimumSize().expandedTo(window->minimumSizeHint());
}

// The layout makes a window as large as its contents need, past the edge of
// the screen at a large scale factor, and again whenever they grow (another
// button in a bar): a minimum of the window's own, no larger than the
// screen, keeps it on it, the contents squeezed instead.
void keepWithin(QWidget *window, const QRect &available)
{
    const QMargins frame = frameOf(window);
    const QSize room(std::max(1, available.width() - frame.left() - frame.right()),
                     std::max(1, available.height() - frame.top() - frame.bottom()));
    window->setMinimumSize(smallestOf(window).boundedTo(room));
}

}  // namespace

void placeBeside(QWidget *window, const QWidget *other)
{
    if (!other || !other->isVisible())
        return;
    const QScreen *screen = other->screen() ? other->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    window->setGeometry(
        besideGeometry(window->size(), other->frameGeometry(), screen->availableGeometry(), frameOf(window)));
}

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

void placeWindow(QWidget *window, QSize designSize, const QByteArray &saved)
{
    // The native window tells its frame once it exists, where the windowing
    // system knows it before the window is shown.
    window->winId();
    window->resize(designSize);
    QRect savedGeometry;
    bool maximised = false;
    if (!saved.isEmpty() && window->restoreGeometry(saved)) {
        maximised = window->isMaximized();
        savedGeometry = maximised ? window->normalGeometry() : window->geometry();
    }
    // The screen the window was left on, while it is still there.
    const QScreen *screen = savedGeometry.isValid() ? QGuiApplication::screenAt(savedGeometry.center()) : nullptr;
    if (!screen)
        screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect fitted = fittedWindowGeometry(designSize, savedGeometry, screen->availableGeometry(), frameOf(window),
                                              smallestOf(window));
    keepWithin(window, screen->availableGeometry());
    if (maximised) {
        // The size it returns to from the maximised state.
        window->setWindowState(window->windowState() & ~Qt::WindowMaximized);
        window->setGeometry(fitted);
        window->setWindowState(window->windowState() | Qt::WindowMaximized);
    } else {
        window->setGeometry(fitted);
    }
}

void fitIntoScreen(QWidget *window)
{
    window->winId();
    const QWidget *over = window->parentWidget() ? window->parentWidget()->window() : window;
    const QScreen *screen = over->screen() ? over->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // A dialog that chose its own size keeps it where it fits; one that did
    // not gets its size from its contents when shown.
    const QSize wanted = window->testAttribute(Qt::WA_Resized) ? window->size() : window->sizeHint();
    const QSize fitted =
        fittedWindowGeometry(wanted, {}, screen->availableGeometry(), frameOf(window), smallestOf(window)).size();
    keepWithin(window, screen->availableGeometry());
    if (fitted != wanted)
        window->resize(fitted);
}
