#pragma once

#include <QByteArray>
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

// The program names its main window here once it is built, so that the
// library's dialogs can centre themselves over it without knowing the
// program's classes. Until then (and after it is destroyed) there is none.
void setApplicationMainWindow(QWidget *window);
QWidget *applicationMainWindow();

// The work area of the primary screen: the screen without the task bar.
QRect primaryWorkArea();

// The top-left corner of a window of outer size `size` centred over `over`
// (halves truncated toward zero), negative coordinates raised to 0, then
// pulled back inside the right and bottom edges of `workArea`.
QPoint centredPlacement(QSize size, const QRect &over, const QRect &workArea);

// `topLeft` moved back until a window of outer size `size` no longer crosses
// the right or bottom edge of `workArea`. Nothing corrects the left or top
// edge: a window larger than the work area ends at a negative coordinate.
QPoint pullBackInto(QPoint topLeft, QSize size, const QRect &workArea);

// Gives a window not yet shown its first geometry: the one saved by
// QWidget::saveGeometry when given and readable (a maximised state
// included), else the designed client size; either way inside the
// available area of its screen, scaled down where it does not fit.
void placeWindow(QWidget *window, QSize designSize, const QByteArray &saved = {});

// Moves a window placed by placeWindow beside another window that is shown,
// where its screen has room (kl_screenfit.h: besideGeometry).
void placeBeside(QWidget *window, const QWidget *other);

// Shrinks a window about to be shown with a size of its own (a file dialog
// of the toolkit, say) to the available area of the screen it opens on,
// its frame included where that is known; one that fits is left alone.
void fitIntoScreen(QWidget *window);
