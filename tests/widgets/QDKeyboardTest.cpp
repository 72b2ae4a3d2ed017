#include "widgets/QDKeyboard.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>
#include <memory>
#include <string_view>

#include "ModalAnswerer.h"
#include "vietnamese/KeyTables.h"

namespace tudien {
namespace {

using test::TModalAnswerer;
using test::WaitFor;

enum TEditKind { ekLine, ekCombo, ekRich, ekPlain };

// A real edit of each kind, typed into with real key events through the application.
struct TEdit {
  explicit TEdit(TEditKind kind) : Kind(kind) {
    switch (kind) {
      case ekLine: Widget = std::make_unique<QLineEdit>(); break;
      case ekCombo: {
        auto combo = std::make_unique<QComboBox>();
        combo->setEditable(true);
        Widget = std::move(combo);
        break;
      }
      case ekRich: Widget = std::make_unique<QTextEdit>(); break;
      case ekPlain: Widget = std::make_unique<QPlainTextEdit>(); break;
    }
    Widget->show();
  }

  QString Text() const {
    switch (Kind) {
      case ekLine: return static_cast<QLineEdit*>(Widget.get())->text();
      case ekCombo: return static_cast<QComboBox*>(Widget.get())->currentText();
      case ekRich: return static_cast<QTextEdit*>(Widget.get())->toPlainText();
      case ekPlain: return static_cast<QPlainTextEdit*>(Widget.get())->toPlainText();
    }
    return {};
  }

  // Characters as typed; '<' and '>' stand for the arrow keys, '#' for a left click at
  // the end of the text.
  void Type(const char* keys) {
    for (const char* k = keys; *k; ++k) {
      if (*k == '<') {
        QTest::keyClick(Widget.get(), Qt::Key_Left);
      } else if (*k == '>') {
        QTest::keyClick(Widget.get(), Qt::Key_Right);
      } else if (*k == '#') {
        QWidget* area = Kind == ekRich ? static_cast<QTextEdit*>(Widget.get())->viewport()
                        : Kind == ekPlain ? static_cast<QPlainTextEdit*>(Widget.get())->viewport()
                                          : Widget.get();
        QTest::mouseClick(area, Qt::LeftButton, {}, QPoint(area->width() - 2, 5));
      } else {
        QTest::keyClick(Widget.get(), *k);
      }
    }
  }

  TEditKind Kind;
  std::unique_ptr<QWidget> Widget;
};

class KeyboardTyping : public ::testing::TestWithParam<std::tuple<TEditKind, TCharSet>> {
 protected:
  void SetUp() override {
    Keyboard.SetCharSet(std::get<1>(GetParam()));
    Keyboard.SetEnabled(true);
  }
  TQDKeyboard Keyboard;
};

TEST_P(KeyboardTyping, ShowsTheComposedLetters) {
  struct {
    const char* Keys;
    const char* Shown;
  } cases[] = {
      {"a61", "ấ"},    {"a11", "á"},    {"a19", "á9"},   {"d9", "đ"},         {"d99", "đ9"},
      {"D1", "D1"},    {"i6", "i6"},    {"ab1", "ab1"},  {"A81", "Ắ"},        {"A16", "Ấ"},
      {"o71", "ớ"},    {"uo7", "uơ"},   {"a66", "â"},    {"a68", "ă"},        {"e61", "ế"},
      {"Vie65t Nam", "Việt Nam"},       {"DD9a", "DĐa"}, {"y5", "ỵ"},         {"a1b1", "áb1"},
      // The arrow moves the caret before the letter; back again, the letter is forgotten.
      {"a<1", "1a"},   {"a<>1", "a1"},  {"a#1", "a1"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.Keys);
    TEdit edit(std::get<0>(GetParam()));
    edit.Type(c.Keys);
    EXPECT_EQ(edit.Text(), QString::fromUtf8(c.Shown));
  }
}

TEST_P(KeyboardTyping, OneUndoTakesBackOneComposition) {
  TEdit edit(std::get<0>(GetParam()));
  edit.Type("a61");
  ASSERT_EQ(edit.Text(), QString::fromUtf8("ấ"));
  QTest::keyClick(edit.Widget.get(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(edit.Text(), QString::fromUtf8("â"));
  QTest::keyClick(edit.Widget.get(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(edit.Text(), "a");
  // What the undo left is not the letter the keyboard last made: the accent types itself.
  // A line edit's undo selects the text it brings back, so there the digit replaces it.
  const bool line = edit.Kind == ekLine || edit.Kind == ekCombo;
  edit.Type("1");
  EXPECT_EQ(edit.Text(), line ? "1" : "a1");
}

INSTANTIATE_TEST_SUITE_P(EditsAndSets, KeyboardTyping,
                         ::testing::Combine(::testing::Values(ekLine, ekCombo, ekRich, ekPlain),
                                            ::testing::Values(VniAnsi, VniAscii, VWareF, TCVN)));

TEST(Keyboard, KeysFromTheWindowSystemAreComposedOnce) {
  // Such keys reach the application filter at the window and again at the focus widget.
  TQDKeyboard keyboard;
  keyboard.SetEnabled(true);
  QLineEdit edit;
  edit.show();
  edit.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&edit));
  for (char c : std::string_view("Vie65t")) QTest::keyClick(edit.windowHandle(), c);
  EXPECT_EQ(edit.text(), QString::fromUtf8("Việt"));
  // A composition is the user's edit, as the key would have been.
  QStringList edited;
  QObject::connect(&edit, &QLineEdit::textEdited, [&edited](const QString& t) { edited << t; });
  QTest::keyClick(edit.windowHandle(), '1');
  EXPECT_EQ(edited, QStringList{QString::fromUtf8("Việt1")});
  QTest::keyClicks(&edit, " a6");
  EXPECT_EQ(edited.last(), QString::fromUtf8("Việt1 â"));
}

TEST(Keyboard, KeypadDigitsTypeThemselves) {
  TQDKeyboard keyboard;
  keyboard.SetEnabled(true);
  TEdit edit(ekLine);
  edit.Type("a");
  QTest::keyClick(edit.Widget.get(), Qt::Key_1, Qt::KeypadModifier);
  EXPECT_EQ(edit.Text(), "a1");
}

TEST(Keyboard, DefaultsAndCharSets) {
  TQDKeyboard keyboard;
  EXPECT_FALSE(keyboard.Enabled());
  EXPECT_EQ(keyboard.CharSet(), VniAscii);
  EXPECT_FALSE(keyboard.EnterIsTabKey());
  EXPECT_EQ(keyboard.AccentKey().AccentKeys(), "123456789");
  EXPECT_EQ(TQDKeyboard::Current(), &keyboard);

  keyboard.SetCharSet(TCVN);
  EXPECT_EQ(&keyboard.Engine().KeyTable(), &LetterTableOf(TCVN));
  keyboard.SetCharSet(Other);
  EXPECT_EQ(keyboard.CharSet(), VniAscii);
  EXPECT_EQ(&keyboard.Engine().KeyTable(), &LetterTableOf(VniAscii));
}

TEST(Keyboard, DisabledLeavesTypingAlone) {
  TQDKeyboard keyboard;
  keyboard.SetEnabled(true);
  keyboard.SetEnabled(false);
  TEdit edit(ekLine);
  edit.Type("a6");
  EXPECT_EQ(edit.Text(), "a6");
}

TEST(Keyboard, OnlyOneIsEnabled) {
  TQDKeyboard first, second;
  first.SetEnabled(true);
  second.SetEnabled(true);
  EXPECT_FALSE(first.Enabled());
  EXPECT_EQ(TQDKeyboard::Current(), &second);
  TEdit edit(ekLine);
  edit.Type("a61");  // composed once, not twice
  EXPECT_EQ(edit.Text(), QString::fromUtf8("ấ"));
}

TEST(Keyboard, AccentKeysCanBeChanged) {
  TQDKeyboard keyboard;
  keyboard.SetEnabled(true);
  keyboard.AccentKey().SetKey(acCircumflex, '^');
  TEdit edit(ekLine);
  edit.Type("a^1 a6");
  EXPECT_EQ(edit.Text(), QString::fromUtf8("ấ a6"));
}

TEST(Keyboard, ReadOnlyEditsAreLeftAlone) {
  TQDKeyboard keyboard;
  keyboard.SetEnabled(true);
  QLineEdit edit("a");
  edit.setReadOnly(true);
  edit.show();
  QTest::keyClick(&edit, '6');
  EXPECT_EQ(edit.text(), "a");
}

// A password takes its keys as typed, in every echo mode that hides them.
TEST(Keyboard, PasswordBoxesAreLeftAlone) {
  TQDKeyboard keyboard;
  keyboard.SetEnabled(true);
  for (const QLineEdit::EchoMode mode : {QLineEdit::Password, QLineEdit::PasswordEchoOnEdit, QLineEdit::NoEcho}) {
    SCOPED_TRACE(mode);
    QLineEdit edit;
    edit.setEchoMode(mode);
    edit.show();
    QTest::keyClicks(&edit, "pa1ss Vie65t");
    EXPECT_EQ(edit.text(), "pa1ss Vie65t");
  }
}

// What the keyboard would have made of keys, without a box: the same as typing them
// into one.
TEST(Keyboard, ComposedTextIsWhatTypingShows) {
  TQDKeyboard keyboard;
  keyboard.SetEnabled(true);
  for (const char* keys : {"pa1ss", "a61", "a19", "d99", "D1", "A81", "Vie65t Nam", "DD9a", "a1b1", "1a1", "", "xx9"}) {
    SCOPED_TRACE(keys);
    QLineEdit edit;
    edit.show();
    QTest::keyClicks(&edit, keys);
    EXPECT_EQ(KeyboardComposed(keys), edit.text());
  }
  EXPECT_EQ(KeyboardComposed("pa1ss"), QString::fromUtf8("páss"));
}

class EnterAsTab : public ::testing::Test {
 protected:
  void SetUp() override {
    Keyboard.SetEnabled(true);
    Keyboard.SetEnterIsTabKey(true);
    auto* layout = new QVBoxLayout(&Dialog);
    for (QWidget* w : std::initializer_list<QWidget*>{First, Second, Memo, Button}) layout->addWidget(w);
    QObject::connect(Button, &QPushButton::clicked, [this] { ++Clicks; });
    Dialog.show();
    Dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Dialog));
  }
  void PressEnter(QWidget* w) {
    w->setFocus();
    ASSERT_TRUE(WaitFor([w] { return w->hasFocus(); }));
    QTest::keyClick(w, Qt::Key_Return);
  }

  TQDKeyboard Keyboard;
  QDialog Dialog;
  QLineEdit* First = new QLineEdit;
  QLineEdit* Second = new QLineEdit;
  QTextEdit* Memo = new QTextEdit;
  QPushButton* Button = new QPushButton("Go");
  int Clicks = 0;
};

TEST_F(EnterAsTab, MovesTheFocusFromALineEdit) {
  PressEnter(First);
  EXPECT_TRUE(Second->hasFocus());
  EXPECT_TRUE(Dialog.isVisible());  // the Enter did not reach the dialog's default button
}

TEST_F(EnterAsTab, PressesAButton) {
  PressEnter(Button);
  EXPECT_EQ(Clicks, 1);
  EXPECT_TRUE(Button->hasFocus());
}

TEST_F(EnterAsTab, BreaksALineInAMemo) {
  PressEnter(Memo);
  EXPECT_TRUE(Memo->hasFocus());
  EXPECT_EQ(Memo->document()->blockCount(), 2);
}

TEST_F(EnterAsTab, OffEnterStaysEnter) {
  Keyboard.SetEnterIsTabKey(false);
  bool returned = false;
  QObject::connect(First, &QLineEdit::returnPressed, [&returned] { returned = true; });
  PressEnter(First);
  EXPECT_TRUE(returned);
  EXPECT_FALSE(Second->hasFocus());
}

// A system input method (IBus, Fcitx) composing in a field: its text goes in as it is,
// this keyboard leaves that field's keys alone, and the message about it comes once a
// run, neither modal nor taking the keys.
TEST(Keyboard, AnInputMethodIsWarnedOnceAndTheKeyboardStepsAsideInItsField) {
  TQDKeyboard keyboard;
  keyboard.SetEnabled(true);
  QWidget window;
  auto* edit = new QLineEdit(&window);
  auto* other = new QLineEdit(&window);
  other->move(0, 40);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  edit->setFocus();
  edit->setText("a");
  for (const char* text : {"ệt", " tiếng"}) {
    QInputMethodEvent commit;
    commit.setCommitString(QString::fromUtf8(text));
    QApplication::sendEvent(edit, &commit);
  }
  EXPECT_EQ(edit->text(), QString::fromUtf8("aệt tiếng"));
  QApplication::processEvents();
  QList<QMessageBox*> boxes;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) boxes << box;
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_EQ(boxes[0]->text(), "Another Vietnamese keyboard is already running.");
  EXPECT_FALSE(boxes[0]->isModal());
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  // Typing goes on, the keys that the input method lets through as they are.
  QTest::keyClicks(edit, "a6");
  EXPECT_EQ(edit->text(), QString::fromUtf8("aệt tiếnga6"));
  // Another field is still this keyboard's.
  QTest::keyClicks(other, "a6");
  EXPECT_EQ(other->text(), QString::fromUtf8("â"));
  // Later commits say nothing more.
  QInputMethodEvent again;
  again.setCommitString("x");
  QApplication::sendEvent(other, &again);
  QApplication::processEvents();
  int shown = 0;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (qobject_cast<QMessageBox*>(w) && w->isVisible()) ++shown;
  EXPECT_EQ(shown, 1);
  boxes[0]->close();
}

}  // namespace
}  // namespace tudien
