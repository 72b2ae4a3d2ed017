#include "dialogs/ModalRun.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>

namespace tudien {

namespace {
TModalRunner& Runner() {
  static TModalRunner runner;
  return runner;
}
}  // namespace

int ExecModal(QDialog& dialog) {
  QPointer<QWidget> asking = QApplication::activeWindow();
  const int result = Runner() ? Runner()(dialog) : dialog.exec();
  // The window that asked gets the keyboard back: without a window manager nothing else
  // would give it, and keys typed next would go nowhere.
  if (asking && asking != &dialog && asking->isVisible()) asking->activateWindow();
  return result;
}

void SetModalRunner(TModalRunner runner) { Runner() = std::move(runner); }

}  // namespace tudien
