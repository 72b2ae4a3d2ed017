#include "dialogs/CreateDicf.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>

#include "dialogs/DialogTexts.h"
#include "widgets/QDKeyboard.h"
#include "widgets/VniText.h"

namespace tudien {

TCreateDicDlg::TCreateDicDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("CreateDicDlg");
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setWindowTitle(CreateDictionaryCaption);
  QFont f = font();
  f.setFamilies({AboutFontFace});
  f.setPixelSize(11);
  setFont(f);
  setFixedSize(233, 93);

  Label1 = new QLabel(EnterDictionaryNameLabel, this);
  Label1->setObjectName("Label1");
  Label1->move(8, 9);
  Label1->adjustSize();

  DicName = new QLineEdit(this);
  DicName->setObjectName("DicName");
  DicName->setGeometry(8, 27, 217, 23);
  QFont vn = DicName->font();
  vn.setFamilies({ShelfFontFace});
  DicName->setFont(vn);
  RestrictToVni(DicName);
  Label1->setBuddy(DicName);

  OKBtn = new QPushButton(OkCaption, this);
  OKBtn->setObjectName("OKBtn");
  OKBtn->setGeometry(70, 59, 75, 25);
  OKBtn->setDefault(true);
  connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);

  CancelBtn = new QPushButton(CancelCaption, this);
  CancelBtn->setObjectName("CancelBtn");
  CancelBtn->setGeometry(150, 59, 75, 25);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

  if (QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
  DicName->setFocus();
}

void TCreateDicDlg::FormActivate() { UseOneByteKeyboard(); }

std::optional<std::string> TCreateDicDlg::DicNameBytes() const { return QStringToVni(DicName->text()); }

void TCreateDicDlg::SetDicName(const std::string& oneByte) { DicName->setText(VniToQString(oneByte)); }

void TCreateDicDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FormActivate();
}

void TCreateDicDlg::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
}

void UseOneByteKeyboard() {
  if (TQDKeyboard* keyboard = TQDKeyboard::Current()) keyboard->SetCharSet(VniAscii);
}

}  // namespace tudien
