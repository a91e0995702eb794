#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

// Where a window opens, as client geometry (inside its frame): the saved
// geometry when there is one, else the designed size centred on the
// available area of its screen. Either is made to fit that area with its
// frame: too large a size is scaled down (to no less than minimum where
// the area has room for it), and a place partly or wholly off the area is
// moved onto it. An empty or absurd saved rectangle counts as none.
QRect fittedWindowGeometry(QSize designSize, const QRect &saved, const QRect &available, const QMargins &frame,
                           QSize minimum = {});

// Where a window of client size `size` (fitted already) opens beside another
// window, whose outer rectangle is `other`, as client geometry: to its right
// where the available area has room for it, else to its left, else below or
// above it. Where no side has room, it keeps to the side with the most room,
// against the area's edge, so that it covers as little of the other as it
// can; always inside the area.
QRect besideGeometry(QSize size, const QRect &other, const QRect &available, const QMargins &frame);
