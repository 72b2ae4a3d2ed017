#include "dialogs/ModalRun.h"

#include <QDialog>

namespace tudien {

namespace {
TModalRunner& Runner() {
  static TModalRunner runner;
  return runner;
}
}  // namespace

int ExecModal(QDialog& dialog) { return Runner() ? Runner()(dialog) : dialog.exec(); }

void SetModalRunner(TModalRunner runner) { Runner() = std::move(runner); }

}  // namespace tudien
