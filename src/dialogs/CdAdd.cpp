/*
 * Builds the entry name dialog and keeps a process-wide list of live instances: the constructor
 * appends, the destructor removes, and Instance returns the latest. OK is enabled only while the
 * edit holds text. Each show or activation runs FormActivate to raise, focus and refresh the
 * dialog, and OK and cancel end it with mrOk and mrCancel rather than QDialog's Accepted and
 * Rejected.
 */
#include "dialogs/CdAdd.h"

#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <algorithm>
#include <vector>

#include "dialogs/DialogTexts.h"
#include "dialogs/Help.h"
#include "dialogs/MyDialog.h"
#include "dialogs/Topmost.h"
#include "widgets/QDKeyboard.h"
#include "widgets/VniText.h"

namespace tudien {

namespace {

std::vector<TCDAddWordDlg*>& Instances() {
  // A function-local static, made on first use, so it exists before any constructor pushes into
  // it.
  static std::vector<TCDAddWordDlg*> instances;
  return instances;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const char* caption, QStyle::StandardPixmap glyph,
                        int x) {
  auto* button = new QPushButton(parent->style()->standardIcon(glyph), caption, parent);
  button->setObjectName(name);
  // All buttons share row y 70 and size 75 x 27; the x values passed in, 6, 88 and 170, set them
  // 82 pixels apart.
  button->setGeometry(x, 70, 75, 27);
  return button;
}

}  // namespace

TCDAddWordDlg::TCDAddWordDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("CDAddWordDlg");
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setWindowTitle(AddWordCaption);
  QFont f = font();
  f.setFamilies({MessageFontFace});
  f.setPixelSize(11);
  setFont(f);
  QPalette p = palette();
  p.setColor(QPalette::WindowText, Qt::black);
  setPalette(p);
  setFixedSize(255, 105);

  Label1 = new QLabel(AddWordLabel, this);
  Label1->setObjectName("Label1");
  Label1->move(6, 10);
  Label1->adjustSize();
  // At least 78 wide, wider when the caption needs it, and 15 high.
  Label1->resize(std::max(78, Label1->width()), 15);

  SongName = new QLineEdit(this);
  SongName->setObjectName("SongName");
  SongName->setGeometry(6, 28, 239, 23);
  RestrictToVni(SongName);
  Label1->setBuddy(SongName);
  connect(SongName, &QLineEdit::textChanged, this, &TCDAddWordDlg::SongNameChange);

  OKBtn = MakeButton(this, "OKBtn", OkButtonCaption, QStyle::SP_DialogOkButton, 6);
  OKBtn->setDefault(true);
  // Ends with mrOk rather than accept, so callers compare the result with mrOk.
  connect(OKBtn, &QPushButton::clicked, this, [this] { done(mrOk); });
  CancelBtn = MakeButton(this, "CancelBtn", CancelButtonCaption, QStyle::SP_DialogCancelButton, 88);
  connect(CancelBtn, &QPushButton::clicked, this, &TCDAddWordDlg::reject);
  BitBtn1 = MakeButton(this, "BitBtn1", HelpButtonCaption, QStyle::SP_DialogHelpButton, 170);
  connect(BitBtn1, &QPushButton::clicked, this, [this] { ShowHelpAnchor(HelpEntryNameAnchor, this); });

  // Tab then moves Cancel, Help, OK, then the edit.
  setTabOrder(CancelBtn, BitBtn1);
  setTabOrder(BitBtn1, OKBtn);
  setTabOrder(OKBtn, SongName);

  // Run once on the empty edit, so OK starts disabled.
  SongNameChange();
  Instances().push_back(this);
}

TCDAddWordDlg::~TCDAddWordDlg() { std::erase(Instances(), this); }

TCDAddWordDlg* TCDAddWordDlg::Instance() { return Instances().empty() ? nullptr : Instances().back(); }

void TCDAddWordDlg::FormActivate() {
  MakeTopmost(this);
  SongName->setFocus();
  SongNameChange();
  // Switches the on-screen keyboard, when Current returns one, to the one-byte character set on
  // every activation.
  if (TQDKeyboard* keyboard = TQDKeyboard::Current()) keyboard->SetCharSet(VniAscii);
}

void TCDAddWordDlg::SongNameChange() { OKBtn->setEnabled(!SongName->text().isEmpty()); }

std::optional<std::string> TCDAddWordDlg::SongNameBytes() const { return QStringToVni(SongName->text()); }

void TCDAddWordDlg::SetSongNameBytes(std::string_view oneByte) { SongName->setText(VniToQString(oneByte)); }

void TCDAddWordDlg::reject() { done(mrCancel); }

void TCDAddWordDlg::showEvent(QShowEvent* event) {
  // Centred on the screen at every use, not only the first: the window is not on
  // screen yet, so it appears there.
  const QWidget* owner = parentWidget();
  QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
  if (screen && !event->spontaneous()) {
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
  }
  QDialog::showEvent(event);
  // Runs after the base handler so focus and topmost act on a shown window; changeEvent may call
  // FormActivate again on activation.
  FormActivate();
}

void TCDAddWordDlg::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::HelpContents)) {
    // The click runs the connected help call, and returning keeps F1 from the base dialog.
    BitBtn1->click();
    return;
  }
  QDialog::keyPressEvent(event);
}

void TCDAddWordDlg::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
}

}  // namespace tudien
