#include "dialogs/Passwordf.h"

#include <QEvent>
#include <algorithm>
#include <optional>

#include "dialogs/DialogTexts.h"
#include "store/StoreConstants.h"
#include "store/codepw.h"
#include "store/dictools.h"
#include "widgets/QDKeyboard.h"
#include "widgets/VniText.h"

namespace tudien {

namespace {

constexpr int LabelGap = 4;

QLabel* MakeLabel(QWidget* parent, const char* name, const char* text, int x, int y) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  label->move(x, y);
  label->adjustSize();
  return label;
}

QLineEdit* MakeEdit(QWidget* parent, const char* name, int x, int y) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(name);
  edit->setGeometry(x, y, 121, 21);
  edit->setEchoMode(QLineEdit::Password);
  RestrictPasswordToVni(edit);
  return edit;
}

}  // namespace

TPasswordDlg::TPasswordDlg(QWidget* parent) : QDialog(parent) {
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setWindowTitle(ChangePasswordCaption);
  QFont f = font();
  f.setFamilies({AboutFontFace});
  f.setPixelSize(11);
  setFont(f);
  setFixedSize(354, 96);

  Label1 = MakeLabel(this, "Label1", OldPasswordLabel, 12, 16);
  Label2 = MakeLabel(this, "Label2", NewPasswordLabel, 12, 44);
  Label3 = MakeLabel(this, "Label3", ConfirmPasswordLabel, 12, 72);
  OldPassword = MakeEdit(this, "OldPassword", 125, 12);
  NewPassword = MakeEdit(this, "NewPassword", 125, 40);
  ConfirmNewPassword = MakeEdit(this, "ConfirmNewPassword", 125, 68);
  // The slot holds 19 bytes, one per letter; a longer password could never be stored.
  NewPassword->setMaxLength(MaxPasswordLength);
  ConfirmNewPassword->setMaxLength(MaxPasswordLength);
  NewPassword->setToolTip(PasswordLengthHint);
  ConfirmNewPassword->setToolTip(PasswordLengthHint);
  Label1->setBuddy(OldPassword);
  Label2->setBuddy(NewPassword);
  Label3->setBuddy(ConfirmNewPassword);

  BtnOK = new QPushButton(OkCaption, this);
  BtnOK->setObjectName("BtnOK");
  BtnOK->setGeometry(270, 10, 75, 25);
  BtnOK->setDefault(true);
  connect(BtnOK, &QPushButton::clicked, this, &QDialog::accept);

  BtnCancel = new QPushButton(CancelCaption, this);
  BtnCancel->setObjectName("BtnCancel");
  BtnCancel->setGeometry(270, 42, 75, 25);
  connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);

  for (QLineEdit* edit : {OldPassword, NewPassword, ConfirmNewPassword})
    connect(edit, &QLineEdit::textChanged, this, &TPasswordDlg::OldPasswordChange);

  // The places suit "MS Sans Serif"; a wider substitute would put the labels under the
  // edits, so the edits and buttons then move right and the dialog grows by as much.
  int labelsRight = 0;
  for (QLabel* label : {Label1, Label2, Label3}) labelsRight = std::max(labelsRight, label->geometry().right());
  const int shift = std::max(0, labelsRight + LabelGap - OldPassword->x());
  if (shift > 0) {
    for (QWidget* w : std::initializer_list<QWidget*>{OldPassword, NewPassword, ConfirmNewPassword, BtnOK, BtnCancel})
      w->move(w->x() + shift, w->y());
    setFixedSize(width() + shift, height());
  }
}

void TPasswordDlg::FormActivate() { OldPasswordChange(); }

void TPasswordDlg::OldPasswordChange() {
  const bool hasPassword = HasPassword();
  OldPassword->setEnabled(hasPassword);
  Label1->setEnabled(hasPassword);

  bool oldAccepted = !hasPassword;
  if (hasPassword) {
    // Exact bytes: the old password must be typed as it was set, letter case included;
    // the keys of one that the keyboard composed when it was set count too.
    const char* stored = ReadPassword();
    for (const std::optional<std::string>& typed :
         {PasswordToVni(OldPassword->text()), PasswordToVni(KeyboardComposed(OldPassword->text()))})
      oldAccepted = oldAccepted || (typed && stored && *typed == stored);
  }

  std::optional<std::string> newBytes = PasswordToVni(NewPassword->text());
  std::optional<std::string> confirmBytes = PasswordToVni(ConfirmNewPassword->text());
  const bool confirmed = newBytes && confirmBytes && TextsEqual(*newBytes, *confirmBytes);
  // A password the slot cannot hold would be refused by the store after OK.
  const bool storable = newBytes && (newBytes->empty() || PasswordFits(*newBytes));
  BtnOK->setEnabled(oldAccepted && confirmed && storable);
}

std::string TPasswordDlg::NewPasswordBytes() const { return PasswordToVni(NewPassword->text()).value_or(std::string()); }

std::string TPasswordDlg::PasswordToStore() const {
  std::string bytes = NewPasswordBytes();
  return bytes.empty() ? std::string(NoPasswordMarker) : bytes;
}

void TPasswordDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FormActivate();
}

void TPasswordDlg::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
}

}  // namespace tudien
