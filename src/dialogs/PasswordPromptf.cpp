/*
 * Builds the password prompt's widgets at fixed places, fits the dialog to its label each time it
 * is shown, and checks the typed password on OK. The caller sets the label text after
 * construction, so setVisible measures it just before the window appears. accept goes through
 * PasswordAccepted, which compares both the typed text and its keyboard-composed form with the
 * password from ReadPassword. A mismatch shows a warning, empties the box and leaves the dialog
 * open.
 */
#include "dialogs/PasswordPromptf.h"

#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <algorithm>

#include "dialogs/DialogTexts.h"
#include "dialogs/MyDialog.h"
#include "store/dictools.h"
#include "widgets/QDKeyboard.h"
#include "widgets/VniText.h"

namespace tudien {

namespace {

// The size the fixed places below assume; FitLabel adds the label's extra width and height to it.
constexpr QSize DesignedSize(265, 97);
constexpr int LabelLeft = 10, LabelWidth = 247, LabelHeight = 17;

}  // namespace

TPasswordPrompt::TPasswordPrompt(QWidget* parent) : QDialog(parent) {
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setWindowTitle(PasswordPromptCaption);
  QFont f = font();
  f.setFamilies({MessageFontFace});
  f.setPixelSize(11);
  setFont(f);
  setFixedSize(DesignedSize);

  Label1 = new QLabel(PasswordPromptLabel, this);
  Label1->setObjectName("Label1");
  Label1->setGeometry(LabelLeft, 8, LabelWidth, LabelHeight);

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

void TPasswordPrompt::setVisible(bool visible) {
  if (visible) FitLabel();
  QDialog::setVisible(visible);
}

void TPasswordPrompt::FitLabel() {
  // The caller's text names the dictionary and may be longer than the designed line:
  // the label wraps, and the dialog grows down by the lines it adds. A word longer than
  // the line widens the dialog, as far as the screen allows.
  QString shown = Label1->text();
  // Drops each mnemonic ampersand so only shown text is measured; in a doubled "&&" just the
  // second one goes, leaving one.
  shown.remove(QRegularExpression("&(?!&)"));
  const QFontMetrics metrics(Label1->font());
  int longestWord = 0;
  for (const QString& word : shown.split(' ', Qt::SkipEmptyParts))
    longestWord = std::max(longestWord, metrics.horizontalAdvance(word) + 1);
  const QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
  // Screen width less the two label margins and 16 more; with no screen the label keeps its
  // designed width.
  const int widest = screen ? screen->availableGeometry().width() - 2 * LabelLeft - 16 : LabelWidth;
  // The upper bound is never below LabelWidth, so the clamp stays valid on a narrow screen: a
  // 120-pixel word gives 247, a 400-pixel one 400.
  const int labelWidth = std::clamp(longestWord, LabelWidth, std::max(LabelWidth, widest));
  Label1->setWordWrap(true);
  // A label that fits on one line keeps its designed 17 pixels.
  const int labelHeight = std::max(LabelHeight, Label1->heightForWidth(labelWidth));
  const int wider = labelWidth - LabelWidth, taller = labelHeight - LabelHeight;
  setFixedSize(DesignedSize + QSize(wider, taller));
  Label1->setGeometry(LabelLeft, 8, labelWidth, labelHeight);
  Password->setGeometry(LabelLeft, 28 + taller, LabelWidth + wider, 23);
  BitBtn1->move(100 + wider, 65 + taller);
  BitBtn2->move(182 + wider, 65 + taller);
}

std::optional<std::string> TPasswordPrompt::PasswordBytes() const { return PasswordToVni(Password->text()); }

bool TPasswordPrompt::PasswordAccepted() const {
  const char* stored = ReadPassword();
  // With no stored password, nothing is accepted.
  if (stored == nullptr) return false;
  // The keys as typed, then as the keyboard once composed them in this box: a password
  // set that way stays usable.
  for (const std::optional<std::string>& typed : {PasswordBytes(), PasswordToVni(KeyboardComposed(Password->text()))})
    if (typed && TextsEqual(stored, *typed)) return true;
  return false;
}

void TPasswordPrompt::accept() {
  if (PasswordAccepted()) {
    QDialog::accept();
    return;
  }
  // The dialog stays open for another try.
  ShowMessageDialog(WrongPasswordText, dkWarning, DialogButtons({dbOK}));
  Password->clear();
  Password->setFocus();
}

}  // namespace tudien
