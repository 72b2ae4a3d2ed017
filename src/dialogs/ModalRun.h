// Modal showing for the dialogs of this layer, replaceable so that tests can make a
// showing fail and see that the dialog is still released.
#pragma once

#include <functional>

class QDialog;

namespace tudien {

using TModalRunner = std::function<int(QDialog&)>;

// Shows the dialog modally and returns its result; may throw.
int ExecModal(QDialog& dialog);
// An empty runner restores QDialog::exec.
void SetModalRunner(TModalRunner runner);

}  // namespace tudien
