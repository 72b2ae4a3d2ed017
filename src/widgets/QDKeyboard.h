// The Vietnamese keyboard: while enabled, an event filter on the application (the stand-in
// for a thread message hook) runs every character typed into a line edit, an editable
// combo box or a text edit of the program through the composing engine. When an accent
// key composes, the letter before the caret is replaced by the composed letter in Unicode,
// as one undoable edit, and the key itself is consumed.
// - A left mouse press, a navigation key (arrows, Home, End, Page Up/Down, Insert,
//   Delete) or a keypad key forgets the previous letter: the next accent key types itself.
// - A composition happens only when the character before the caret is still the letter
//   the keyboard last saw there; otherwise the accent key types itself.
// - Text committed by an input method comes from another keyboard program: it goes in
//   unchanged and one warning per commit says so.
// - With EnterIsTabKey, Enter moves the focus like Tab, except on buttons and in
//   multi-line edits.
#pragma once

#include <QObject>
#include <QPointer>
#include <vector>
#include <QString>

#include "vietnamese/Keyboard.h"

class QEvent;
class QKeyEvent;
class QInputMethodEvent;
class QWidget;

namespace tudien {

// The text that the keys would have given in a box with the keyboard on: how a
// password was stored while the keyboard still composed in password boxes.
QString KeyboardComposed(const QString& keys);

class TQDKeyboard : public QObject {
  Q_OBJECT
 public:
  explicit TQDKeyboard(QObject* parent = nullptr);
  ~TQDKeyboard() override;

  // The instance the program's windows talk to: the latest one created and still alive.
  static TQDKeyboard* Current();

  bool Enabled() const { return FEnabled; }
  // Only one keyboard is enabled at a time: enabling this one disables any other.
  void SetEnabled(bool value);

  // Other selects VniAscii and reads back as VniAscii.
  TCharSet CharSet() const { return FEngine.CharSet(); }
  void SetCharSet(TCharSet value);

  bool EnterIsTabKey() const { return FEnterIsTabKey; }
  void SetEnterIsTabKey(bool value) { FEnterIsTabKey = value; }

  TAccentKey& AccentKey() { return FEngine.AccentKey(); }
  const TKeyEngine& Engine() const { return FEngine; }

 signals:
  void EnabledChanged(bool enabled);
  void CharSetChanged(TCharSet charSet);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool KeyPress(QWidget* target, QKeyEvent* event);
  bool TypeChar(QWidget* target, QChar typed);
  void InputMethodText(QWidget* target, QInputMethodEvent* event);
  bool InputMethodComposesIn(const QWidget* target) const;
  void Forget();

  TKeyEngine FEngine;
  bool FEnabled = false;
  bool FEnterIsTabKey = false;
  // The widget and the character the keyboard last saw typed or composed before its caret.
  QPointer<QWidget> FPrevWidget;
  QChar FPrevChar;
  // Fields where a system input method composes: this keyboard leaves their keys alone
  // until it is turned on again.
  std::vector<QPointer<QWidget>> FInputMethodWidgets;
};

}  // namespace tudien
