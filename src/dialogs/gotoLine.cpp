/*
 * Asks for a line number in a small modal dialog and moves a text editor's caret to the start of
 * that line. GotoLineNumber runs TGoLine through ExecModal and reads the combo box only when the
 * answer is mrOk. It checks the text with ParseWholeNumber and then picks the target text block.
 */
#include "dialogs/gotoLine.h"

#include <QTextBlock>
#include <QTextEdit>
#include <algorithm>
#include <initializer_list>

#include "dialogs/DialogTexts.h"
#include "dialogs/ModalRun.h"
#include "dialogs/MyDialog.h"

namespace tudien {

namespace {
// The least gap kept between the label's right edge and the combo box.
constexpr int LabelGap = 4;
}

TGoLine::TGoLine(QWidget* parent) : QDialog(parent) {
  setObjectName("GoLine");
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setWindowTitle(GoLineCaption);
  QFont f = font();
  f.setFamilies({GoLineFontFace});
  f.setPixelSize(11);
  setFont(f);
  setFixedSize(263, 87);

  Bevel1 = new QFrame(this);
  Bevel1->setObjectName("Bevel1");
  Bevel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
  Bevel1->setGeometry(8, 6, 245, 39);

  Label1 = new QLabel(GoLineLabel, this);
  Label1->setObjectName("Label1");
  Label1->move(16, 20);
  Label1->adjustSize();
  Label1->resize(std::max(108, Label1->width()), 13);

  ComboBox1 = new QComboBox(this);
  ComboBox1->setObjectName("ComboBox1");
  ComboBox1->setEditable(true);
  ComboBox1->setInsertPolicy(QComboBox::NoInsert);
  ComboBox1->setGeometry(172, 15, 67, 21);
  Label1->setBuddy(ComboBox1);

  OKBtn = new QPushButton(OkButtonCaption, this);
  OKBtn->setObjectName("OKBtn");
  OKBtn->setGeometry(97, 56, 75, 25);
  OKBtn->setDefault(true);
  connect(OKBtn, &QPushButton::clicked, this, [this] { done(mrOk); });

  CancelBtn = new QPushButton(CancelButtonCaption, this);
  CancelBtn->setObjectName("CancelBtn");
  CancelBtn->setGeometry(179, 56, 75, 25);
  connect(CancelBtn, &QPushButton::clicked, this, &TGoLine::reject);

  // The places suit "MS Sans Serif"; a wider substitute would put the label under the
  // box, so the box, the frame and the dialog then grow by as much.
  const int shift = std::max(0, Label1->geometry().right() + LabelGap - ComboBox1->x());
  // Example: a label ending at x 175 needs the box at 179, so shift is 7. The box and both buttons
  // move right by 7, and the frame and the dialog widen by 7.
  if (shift > 0) {
    ComboBox1->move(ComboBox1->x() + shift, ComboBox1->y());
    Bevel1->resize(Bevel1->width() + shift, Bevel1->height());
    for (QWidget* w : std::initializer_list<QWidget*>{OKBtn, CancelBtn}) w->move(w->x() + shift, w->y());
    setFixedSize(width() + shift, height());
  }

  ComboBox1->setFocus();
}

// Every way of dismissing the dialog except OK ends in mrCancel, which GotoLineNumber takes as
// giving up.
void TGoLine::reject() { done(mrCancel); }

std::optional<int> ParseWholeNumber(const QString& text) {
  const QString t = text.trimmed();
  qsizetype i = 0;
  // At most one sign is allowed. A text that is only a sign, or empty after trimming, has no
  // digits and is refused.
  if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) ++i;
  if (i == t.size()) return std::nullopt;
  // Only ASCII digits pass. toInt's ok flag then refuses values beyond int, such as 3000000000.
  for (qsizetype j = i; j < t.size(); ++j)
    if (t[j] < u'0' || t[j] > u'9') return std::nullopt;
  bool ok = false;
  const int n = t.toInt(&ok, 10);
  return ok ? std::optional<int>(n) : std::nullopt;
}

bool GotoLineNumber(QWidget* owner, QTextEdit* editor) {
  TGoLine dialog(owner);
  if (ExecModal(dialog) != mrOk) return false;
  editor->setFocus();
  const QString text = dialog.ComboBox1->currentText();
  const std::optional<int> n = ParseWholeNumber(text);
  if (!n) {
    ShowMessageDialog(QString(NotIntegerPrefix) + text + NotIntegerSuffix, dkError, DialogButtons({dbOK}));
    return false;
  }
  // The value is widened before subtracting so the lowest int cannot overflow; a typed 1 becomes
  // block 0.
  const long long line = static_cast<long long>(*n) - 1;
  QTextCursor caret = editor->textCursor();
  const QTextDocument* document = editor->document();
  // setPosition moves anchor and caret together, so any selection is dropped. A typed 0 gives -1,
  // the start of the caret's current block.
  if (line == -1)
    caret.setPosition(caret.block().position());
  else if (line >= 0 && line < document->blockCount())
    caret.setPosition(document->findBlockByNumber(static_cast<int>(line)).position());
  else
    caret.movePosition(QTextCursor::End);  // the edit finds no such line and goes to the end
  editor->setTextCursor(caret);
  editor->ensureCursorVisible();
  return true;
}

}  // namespace tudien
