/*
 * Builds the fixed-size name dialog by hand at set pixel positions, limits its edit to text the
 * one-byte code can hold, and centres it on the primary screen. SetDicName fills the edit and may
 * widen the dialog to fit; DicNameBytes reads the text back in the one-byte code. Each time the
 * dialog is shown or becomes the active window, FormActivate switches the current keyboard to the
 * one-byte character set.
 */
#include "dialogs/CreateDicf.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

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
  // Only text the program sets can then hold a character that makes DicNameBytes answer nullopt.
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

  // Centred on the available area of the primary screen once the fixed size is known; with no
  // screen it stays where Qt places it.
  if (QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
  DicName->setFocus();
}

void TCreateDicDlg::FormActivate() { UseOneByteKeyboard(); }

std::optional<std::string> TCreateDicDlg::DicNameBytes() const { return QStringToVni(DicName->text()); }

void TCreateDicDlg::SetDicName(const std::string& oneByte) {
  DicName->setText(VniToQString(oneByte));
  // A long name offered (an import's title) is read whole before it is taken: the dialog
  // grows to it, up to half the screen, its buttons staying at its right.
  const int needed = DicName->fontMetrics().horizontalAdvance(DicName->text()) + 16;
  // The limit used when there is no primary screen.
  int most = 600;
  if (QScreen* screen = QGuiApplication::primaryScreen()) most = screen->availableGeometry().width() / 2;
  // The edit never goes below its built width of 217, even when half the screen is narrower; a
  // short name gives 217.
  const int edit = std::clamp(needed, 217, std::max(217, most - 16));
  // Nothing is resized or moved when the width is already right.
  if (edit == DicName->width()) return;
  const int grow = edit - DicName->width();
  setFixedSize(width() + grow, height());
  DicName->resize(edit, DicName->height());
  OKBtn->move(OKBtn->x() + grow, OKBtn->y());
  CancelBtn->move(CancelBtn->x() + grow, CancelBtn->y());
  // Centred again because the width changed.
  if (QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

void TCreateDicDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Both the first showing and every later activation set the character set, so it holds whenever
  // the dialog has the keyboard.
  FormActivate();
}

void TCreateDicDlg::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
}

void UseOneByteKeyboard() {
  // Does nothing while no keyboard is current.
  if (TQDKeyboard* keyboard = TQDKeyboard::Current()) keyboard->SetCharSet(VniAscii);
}

}  // namespace tudien
