// Keeping a window above the others.
#pragma once

class QWidget;

namespace tudien {

// Puts the widget's window above all windows that are not topmost, without moving,
// sizing or activating it. A shown window keeps showing: its platform window is told
// directly instead of being re-created, which would hide it.
void MakeTopmost(QWidget* window);

}  // namespace tudien
