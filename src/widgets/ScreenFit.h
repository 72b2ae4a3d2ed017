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

// The window that a message of the program belongs over: the active window, else a
// modal dialog that shows, else the main window; nullptr while none of them shows.
QWidget* AskingWindow();

// From now on the program itself gives the keyboard to its windows: a window that shows
// while none of the program's windows is active takes it, and when a window closes and
// leaves none active, the window it belongs to gets it back. Without a window manager
// nothing else would. Once is enough; more calls do nothing.
void KeepKeyboardInWindows();

// Shows the window beside the anchor's window (frames included), or where it would
// show without an anchor.
void ShowBeside(QWidget* window, const QWidget* anchor);

}  // namespace tudien
