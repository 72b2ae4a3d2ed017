// The keyboard commands: switching the Vietnamese keyboard on and off, choosing its
// character set by hand or by where the focus is, and keeping the ticks in line.
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QToolButton>

#include "mainwindow/MainTexts.h"
#include "mainwindow/roder.h"
#include "widgets/QDKeyboard.h"
#include "widgets/RichEdit.h"

namespace tudien {

void TCDDatForm::EditorEnter(QObject* sender) {
  if (sender == Edit1)
    QDKeyboard1->SetCharSet(VniAscii);
  else if (sender == Editor)
    QDKeyboard1->SetCharSet(VniAnsi);
  Keyboard2Click();
}

void TCDDatForm::Enabled1Click() {
  QDKeyboard1->SetEnabled(!QDKeyboard1->Enabled());
  Keyboard2Click();
}

void TCDDatForm::VNI1byte1Click() {
  QDKeyboard1->SetCharSet(VniAscii);
  Keyboard2Click();
}

void TCDDatForm::VNI2bytes1Click() {
  QDKeyboard1->SetCharSet(VniAnsi);
  Keyboard2Click();
}

void TCDDatForm::ChrSetButtonClick() {
  QDKeyboard1->SetCharSet(QDKeyboard1->CharSet() == VniAscii ? VniAnsi : VniAscii);
  Keyboard2Click();
}

void TCDDatForm::FormKeyUp(int key) {
  if (key != Qt::Key_F12) return;
  ChrSetButtonClick();
  QApplication::beep();
}

void TCDDatForm::Keyboard2Click() {
  // Every choice of this window, by hand or by the focus, ends here.
  FCharSet = QDKeyboard1->CharSet();
  Enabled1->setChecked(QDKeyboard1->Enabled());
  VNI2bytes1->setChecked(QDKeyboard1->CharSet() == VniAnsi);
  VNI1byte1->setChecked(!VNI2bytes1->isChecked());
  KeyButton->setChecked(QDKeyboard1->Enabled());
  // The hint names the set the button switches to.
  const QString hint = QString::fromUtf8(CharSetHintPrefix) + QString::number(1 + (VNI1byte1->isChecked() ? 1 : 0)) +
                       QString::fromUtf8(CharSetHintSuffix);
  const int bar = hint.indexOf('|');
  ChrSetButton->setToolTip(hint.left(bar));
  ChrSetButton->setStatusTip(hint.mid(bar + 1));
}

}  // namespace tudien
