// Windows within the part of the screen that windows may use: a saved place or a large
// scale factor must not put a window, or its buttons, out of reach.
#pragma once

#include <QRect>

class QWidget;

namespace tudien {

// The rectangle, no larger than the area, moved as little as it takes to lie inside it.
QRect FittedInto(QRect rect, const QRect& area);

// Where a frame of that size goes beside the anchor without covering it: right of it,
// left, below or above, the first that the area holds; without room on any side, the
// corner of the area where it covers least of the anchor.
QPoint PlaceBeside(const QRect& anchor, const QSize& size, const QRect& area);

// Moves the window, shrinking it no smaller than it may be, so that it and its frame lie
// within the available area of its screen.
void KeepOnScreen(QWidget* window);

// From now on every window, dialog and message of the program is kept on screen as it
// shows. Once is enough; more calls do nothing.
void KeepWindowsOnScreen();

// Shows the window beside the anchor's window (frames included), or where it would
// show without an anchor.
void ShowBeside(QWidget* window, const QWidget* anchor);

}  // namespace tudien
