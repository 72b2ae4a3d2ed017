// Setting, changing or removing the open dictionary's password. The dialog decides
// when OK may be pressed; the caller stores the result.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <string>

namespace tudien {

class TPasswordDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TPasswordDlg(QWidget* parent = nullptr);

  QLabel* Label1;
  QLabel* Label2;
  QLabel* Label3;
  QLineEdit* OldPassword;
  QLineEdit* NewPassword;
  QLineEdit* ConfirmNewPassword;
  QPushButton* BtnOK;
  QPushButton* BtnCancel;

  void FormActivate();
  void OldPasswordChange();

  // NewPassword in the one-byte code, empty for no password.
  std::string NewPasswordBytes() const;
  // What WritePassword is to store: the new password, or NoPasswordMarker for none.
  std::string PasswordToStore() const;

 protected:
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
};

}  // namespace tudien
