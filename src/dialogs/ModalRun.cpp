#include "dialogs/ModalRun.h"

#include <QDialog>

namespace tudien {

namespace {
TModalRunner& Runner() {
  static TModalRunner runner;
  return runner;
}
}  // namespace

int ExecModal(QDialog& dialog) {
  // The keyboard's way back to the window that asked is the application's (ScreenFit).
  return Runner() ? Runner()(dialog) : dialog.exec();
}

void SetModalRunner(TModalRunner runner) { Runner() = std::move(runner); }

}  // namespace tudien
