#include "dialogs/PasswordPromptf.h"

#include "dialogs/DialogTexts.h"
#include "store/dictools.h"
#include "widgets/VniText.h"

namespace tudien {

TPasswordPrompt::TPasswordPrompt(QWidget* parent) : QDialog(parent) {
  setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setWindowTitle(PasswordPromptCaption);
  QFont f = font();
  f.setFamilies({MessageFontFace});
  f.setPixelSize(11);
  setFont(f);
  setFixedSize(265, 97);

  Label1 = new QLabel(PasswordPromptLabel, this);
  Label1->setObjectName("Label1");
  Label1->setGeometry(10, 8, 247, 17);

  Password = new QLineEdit(this);
  Password->setObjectName("Password");
  Password->setGeometry(10, 28, 247, 23);
  Password->setEchoMode(QLineEdit::Password);
  RestrictPasswordToVni(Password);
  Label1->setBuddy(Password);

  BitBtn1 = new QPushButton(OkCaption, this);
  BitBtn1->setObjectName("BitBtn1");
  BitBtn1->setGeometry(100, 65, 75, 25);
  BitBtn1->setDefault(true);
  connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);

  BitBtn2 = new QPushButton(CancelCaption, this);
  BitBtn2->setObjectName("BitBtn2");
  BitBtn2->setGeometry(182, 65, 75, 25);
  connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);

  Password->setFocus();
}

std::optional<std::string> TPasswordPrompt::PasswordBytes() const { return PasswordToVni(Password->text()); }

bool TPasswordPrompt::PasswordAccepted() const {
  std::optional<std::string> typed = PasswordBytes();
  const char* stored = ReadPassword();
  return typed && stored && TextsEqual(stored, *typed);
}

}  // namespace tudien
