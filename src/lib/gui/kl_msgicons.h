#pragma once

#include <QList>
#include <QPixmap>

// The seven 32 x 32 images of the message dialog, transparent around the
// symbol, in this order: 0 warning triangle, 1 red error badge with a cross,
// 2 blue information badge, 3 blue question badge, 4 golden padlock,
// 5 green plus badge, 6 red minus badge.
QList<QPixmap> makeMessageIcons();
