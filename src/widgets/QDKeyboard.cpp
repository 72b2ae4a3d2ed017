#include "widgets/QDKeyboard.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <algorithm>
#include <utility>
#include <vector>

#include "vietnamese/Unicode.h"
#include "widgets/WidgetTexts.h"

namespace tudien {

namespace {

std::vector<TQDKeyboard*>& Instances() {
  static std::vector<TQDKeyboard*> instances;
  return instances;
}

// The editable text behind a widget that takes typed characters; all null for any other.
struct TTextTarget {
  QLineEdit* Line = nullptr;
  QTextEdit* Rich = nullptr;
  QPlainTextEdit* Plain = nullptr;
  explicit operator bool() const { return Line || Rich || Plain; }
};

TTextTarget TextTargetOf(QWidget* w) {
  TTextTarget t;
  if (auto* combo = qobject_cast<QComboBox*>(w)) w = combo->lineEdit();  // none unless editable
  if (auto* line = qobject_cast<QLineEdit*>(w)) {
    // A password takes its keys as typed: a composed letter would be a password the user
    // never typed, and one that could not be typed with the keyboard off.
    if (!line->isReadOnly() && line->echoMode() == QLineEdit::Normal) t.Line = line;
  } else if (auto* rich = qobject_cast<QTextEdit*>(w)) {
    if (!rich->isReadOnly()) t.Rich = rich;
  } else if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) {
    if (!plain->isReadOnly()) t.Plain = plain;
  }
  return t;
}

QWidget* WidgetOf(const TTextTarget& t) {
  if (t.Line) return t.Line;
  if (t.Rich) return t.Rich;
  return t.Plain;
}

template <class TEdit>
QChar CharBeforeCaret(TEdit* edit) {
  QTextCursor c = edit->textCursor();
  if (c.hasSelection() || c.position() == 0) return {};
  return edit->document()->characterAt(c.position() - 1);
}

QChar CharBeforeCaret(const TTextTarget& t) {
  if (t.Line) {
    const int pos = t.Line->cursorPosition();
    if (t.Line->hasSelectedText() || pos == 0) return {};
    return t.Line->text().at(pos - 1);
  }
  return t.Rich ? CharBeforeCaret(t.Rich) : CharBeforeCaret(t.Plain);
}

// One edit block, so that one undo takes the composition back; the letter keeps the
// format of the letter it replaces.
template <class TEdit>
bool ReplaceCharBeforeCaret(TEdit* edit, QChar letter) {
  QTextCursor c = edit->textCursor();
  const QTextCharFormat format = c.charFormat();
  const int pos = c.position();
  c.beginEditBlock();
  c.setPosition(pos - 1);
  c.setPosition(pos, QTextCursor::KeepAnchor);
  c.insertText(QString(letter), format);
  c.endEditBlock();
  edit->setTextCursor(c);
  return true;
}

bool ReplaceCharBeforeCaret(const TTextTarget& t, QChar letter) {
  if (t.Line) {
    // Replacing a selection is one step of the line edit's undo history.
    const QString before = t.Line->text();
    const int pos = t.Line->cursorPosition();
    t.Line->setSelection(pos - 1, 1);
    t.Line->insert(QString(letter));
    QString expected = before;
    expected[pos - 1] = letter;
    if (t.Line->text() == expected) return true;
    t.Line->setCursorPosition(pos);  // refused (validator, length limit): leave all as it was
    return false;
  }
  return t.Rich ? ReplaceCharBeforeCaret(t.Rich, letter) : ReplaceCharBeforeCaret(t.Plain, letter);
}

// The typed character in the bytes of the character set: ASCII as itself, a letter of
// the set's table as that letter's bytes, anything else as nothing.
std::string BytesOfTyped(const TKeyTable& table, QChar typed) {
  if (typed.unicode() < 0x80) return std::string(1, static_cast<char>(typed.unicode()));
  for (int i = 0; i < KeyTableEntries; ++i)
    if (KeyEntryToUnicode(i) == typed.unicode()) return std::string(KeyEntryBytes(table[i]));
  return {};
}

bool IsNavigationKey(int key) {
  switch (key) {
    case Qt::Key_Left: case Qt::Key_Right: case Qt::Key_Up: case Qt::Key_Down:
    case Qt::Key_Home: case Qt::Key_End: case Qt::Key_PageUp: case Qt::Key_PageDown:
    case Qt::Key_Insert: case Qt::Key_Delete:
      return true;
    default:
      return false;
  }
}

}  // namespace

TQDKeyboard::TQDKeyboard(QObject* parent) : QObject(parent) { Instances().push_back(this); }

TQDKeyboard::~TQDKeyboard() {
  if (FEnabled && qApp) qApp->removeEventFilter(this);
  std::erase(Instances(), this);
}

TQDKeyboard* TQDKeyboard::Current() { return Instances().empty() ? nullptr : Instances().back(); }

void TQDKeyboard::SetEnabled(bool value) {
  if (value == FEnabled) return;
  if (value) {
    for (TQDKeyboard* other : Instances())
      if (other != this && other->FEnabled) other->SetEnabled(false);
  }
  FEnabled = value;
  Forget();
  // Turned on again by the user: every field is the keyboard's again.
  FInputMethodWidgets.clear();
  if (qApp) {
    if (value)
      qApp->installEventFilter(this);
    else
      qApp->removeEventFilter(this);
  }
  emit EnabledChanged(value);
}

void TQDKeyboard::SetCharSet(TCharSet value) {
  if (value == Other) value = VniAscii;
  if (value == FEngine.CharSet()) return;
  FEngine.SetCharSet(value);
  emit CharSetChanged(value);
}

void TQDKeyboard::Forget() {
  FEngine.Armed = false;
  FEngine.ForgetPrevLetter();
  FPrevWidget = nullptr;
  FPrevChar = QChar();
}

bool TQDKeyboard::eventFilter(QObject* watched, QEvent* event) {
  // Events reach the application filter once for the window and again for each widget
  // they go to; only widgets matter here, and every reset below may safely repeat.
  if (!watched->isWidgetType()) return false;
  auto* widget = static_cast<QWidget*>(watched);
  switch (event->type()) {
    case QEvent::KeyPress:
      return KeyPress(widget, static_cast<QKeyEvent*>(event));
    case QEvent::MouseButtonPress:
      if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) FEngine.ForgetPrevLetter();
      return false;
    case QEvent::InputMethod:
      InputMethodText(widget, static_cast<QInputMethodEvent*>(event));
      return false;
    default:
      return false;
  }
}

bool TQDKeyboard::KeyPress(QWidget* target, QKeyEvent* event) {
  const int key = event->key();
  if (IsNavigationKey(key) || event->modifiers().testFlag(Qt::KeypadModifier)) FEngine.ForgetPrevLetter();

  if (FEnterIsTabKey && (key == Qt::Key_Return || key == Qt::Key_Enter) &&
      !qobject_cast<QAbstractButton*>(target) && !qobject_cast<QTextEdit*>(target) &&
      !qobject_cast<QPlainTextEdit*>(target)) {
    // The widget gets Tab instead, so that it moves the focus the way Tab does there.
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, event->modifiers() & ~Qt::KeypadModifier, QStringLiteral("\t"));
    QCoreApplication::sendEvent(target, &tab);
    return true;
  }

  const QString text = event->text();
  if (text.size() != 1 || (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
    return false;
  const TTextTarget edit = TextTargetOf(target);
  if (!edit) {
    // Nothing to compose in: start afresh at the next edit.
    Forget();
    return false;
  }
  // A system input method composes here; the keys it lets through are the user's own.
  if (InputMethodComposesIn(WidgetOf(edit))) return false;
  return TypeChar(WidgetOf(edit), text.at(0));
}

bool TQDKeyboard::TypeChar(QWidget* target, QChar typed) {
  const TTextTarget edit = TextTargetOf(target);
  // The user may have moved, selected or edited since: then there is no letter to build on.
  if (target != FPrevWidget || FPrevChar.isNull() || CharBeforeCaret(edit) != FPrevChar) FEngine.ForgetPrevLetter();

  const std::string bytes = BytesOfTyped(FEngine.KeyTable(), typed);
  TKeyResult result;
  if (bytes.size() == 1) {
    result = FEngine.HandleTypedChar(static_cast<unsigned char>(bytes[0]));
  } else {
    FEngine.Armed = false;  // not a letter this set can build on
    FEngine.ForgetPrevLetter();
  }
  FPrevWidget = target;
  FPrevChar = typed;
  if (!result.IsComposition()) return false;

  // Composing never changes the case of the letter, also where a set has one code for both.
  QChar letter(static_cast<char16_t>(KeyEntryToUnicode(result.ComposedEntry)));
  const QChar replaced = CharBeforeCaret(edit);
  letter = replaced.isUpper() ? letter.toUpper() : letter.toLower();
  // The same accent again gives the same letter: the key is taken, nothing changes.
  if (letter != replaced && !ReplaceCharBeforeCaret(edit, letter)) {
    FEngine.Armed = false;
    FEngine.ForgetPrevLetter();
    return false;  // the accent key types itself
  }
  FPrevChar = letter;
  return true;
}

QString KeyboardComposed(const QString& keys) {
  // The keyboard of the program as it stands, its accent keys and set included, started
  // afresh, typing at the end of an empty box.
  TKeyEngine engine;
  if (const TQDKeyboard* keyboard = TQDKeyboard::Current()) engine = keyboard->Engine();
  engine.Armed = false;
  engine.ForgetPrevLetter();
  QString text;
  for (const QChar typed : keys) {
    const std::string bytes = BytesOfTyped(engine.KeyTable(), typed);
    TKeyResult result;
    if (bytes.size() == 1) {
      result = engine.HandleTypedChar(static_cast<unsigned char>(bytes[0]));
    } else {
      engine.Armed = false;
      engine.ForgetPrevLetter();
    }
    if (!result.IsComposition() || text.isEmpty()) {
      text += typed;
      continue;
    }
    const QChar replaced = text.back();
    const QChar letter(static_cast<char16_t>(KeyEntryToUnicode(result.ComposedEntry)));
    text.back() = replaced.isUpper() ? letter.toUpper() : letter.toLower();
  }
  return text;
}

void TQDKeyboard::InputMethodText(QWidget* target, QInputMethodEvent* event) {
  if (event->commitString().isEmpty() && event->preeditString().isEmpty()) return;
  const TTextTarget edit = TextTargetOf(target);
  if (!edit) return;
  // A system input method composes in this field: its text goes in as it is, and this
  // keyboard steps aside there, so that the two never compose the same keys.
  Forget();
  QWidget* field = WidgetOf(edit);
  if (!InputMethodComposesIn(field)) FInputMethodWidgets.emplace_back(field);
  // Said once a run, in a message that neither waits nor takes the keys.
  static bool told = false;
  if (std::exchange(told, true)) return;
  QMetaObject::invokeMethod(
      this,
      [] {
        auto* box = new QMessageBox(QMessageBox::Warning, QString::fromUtf8(ForeignKeyboardCaption),
                                    QString::fromUtf8(ForeignKeyboardText), QMessageBox::Ok, QApplication::activeWindow());
        box->setObjectName("ForeignKeyboardMessage");
        box->setModal(false);
        box->setWindowModality(Qt::NonModal);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setAttribute(Qt::WA_ShowWithoutActivating);
        box->show();
      },
      Qt::QueuedConnection);
}

bool TQDKeyboard::InputMethodComposesIn(const QWidget* target) const {
  return std::any_of(FInputMethodWidgets.begin(), FInputMethodWidgets.end(),
                     [target](const QPointer<QWidget>& w) { return w == target; });
}

}  // namespace tudien
