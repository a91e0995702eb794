#include "kl_screenfit.h"

#include <QtGlobal>

#include <algorithm>

namespace {

// Larger than any screen: a value read from a damaged settings file.
constexpr int kAbsurd = 1 << 20;

bool usable(const QRect &saved)
{
    return saved.isValid() && saved.width() < kAbsurd && saved.height() < kAbsurd && qAbs(saved.x()) < kAbsurd
        && qAbs(saved.y()) < kAbsurd;
}

// The length fitted into room: as wanted where it fits, else the room, but
// not below the minimum while the room holds that.
int fitted(int wanted, int room, int minimum)
{
    return std::max(std::min(wanted, room), std::min(minimum, room));
}

// The start moved so that [start, start + length) lies inside the room,
// its beginning first when it cannot.
int placed(int start, int length, int roomStart, int roomLength)
{
    return std::max(roomStart, std::min(start, roomStart + roomLength - length));
}

}  // namespace

QRect fittedWindowGeometry(QSize designSize, const QRect &saved, const QRect &available, const QMargins &frame,
                           QSize minimum)
{
    const bool restored = usable(saved);
    const QSize wanted = restored ? saved.size() : designSize;
    if (!available.isValid())
        return restored ? saved : QRect(QPoint(0, 0), designSize);
    // The room for the client area, inside the frame.
    const QSize room(std::max(1, available.width() - frame.left() - frame.right()),
                     std::max(1, available.height() - frame.top() - frame.bottom()));
    const QSize size(fitted(wanted.width(), room.width(), minimum.width()),
                     fitted(wanted.height(), room.height(), minimum.height()));
    const QSize outer = size.grownBy(frame);
    QPoint topLeft;
    if (restored) {
        const QPoint outerTopLeft(saved.x() - frame.left(), saved.y() - frame.top());
        topLeft = QPoint(placed(outerTopLeft.x(), outer.width(), available.x(), available.width()),
                         placed(outerTopLeft.y(), outer.height(), available.y(), available.height()));
    } else {
        topLeft = QPoint(available.x() + std::max(0, (available.width() - outer.width()) / 2),
                         available.y() + std::max(0, (available.height() - outer.height()) / 2));
    }
    return QRect(topLeft + QPoint(frame.left(), frame.top()), size);
}

QRect besideGeometry(QSize size, const QRect &other, const QRect &available, const QMargins &frame)
{
    const QSize outer = size.grownBy(frame);
    if (!available.isValid())
        return QRect(QPoint(other.right() + 1 + frame.left(), other.top() + frame.top()), size);
    const int roomRight = available.right() - other.right();
    const int roomLeft = other.left() - available.left();
    const int roomBelow = available.bottom() - other.bottom();
    const int roomAbove = other.top() - available.top();
    // Level with the other window where it can be, else as near as fits.
    const int alongY = placed(other.top(), outer.height(), available.y(), available.height());
    const int alongX = placed(other.left(), outer.width(), available.x(), available.width());
    QPoint topLeft;
    if (roomRight >= outer.width())
        topLeft = QPoint(other.right() + 1, alongY);
    else if (roomLeft >= outer.width())
        topLeft = QPoint(other.left() - outer.width(), alongY);
    else if (roomBelow >= outer.height())
        topLeft = QPoint(alongX, other.bottom() + 1);
    else if (roomAbove >= outer.height())
        topLeft = QPoint(alongX, other.top() - outer.height());
    else if (roomRight >= roomLeft)
        topLeft = QPoint(available.x() + std::max(0, available.width() - outer.width()), alongY);
    else
        topLeft = QPoint(available.x(), alongY);
    return QRect(topLeft + QPoint(frame.left(), frame.top()), size);
}
