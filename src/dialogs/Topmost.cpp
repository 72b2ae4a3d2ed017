#include "dialogs/Topmost.h"

#include <QWidget>
#include <QWindow>

namespace tudien {

void MakeTopmost(QWidget* window) {
  window = window->window();
  const Qt::WindowFlags flags = window->windowFlags() | Qt::WindowStaysOnTopHint;
  if (flags == window->windowFlags()) return;
  if (QWindow* handle = window->windowHandle()) {
    window->overrideWindowFlags(flags);  // the widget's record, without re-creating it
    handle->setFlags(flags);
  } else {
    window->setWindowFlags(flags);  // not shown yet: nothing to hide
  }
}

}  // namespace tudien
