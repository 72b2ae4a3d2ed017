/*
 * Checks the main window's keyboard commands on a one-entry dictionary that SetUp opens and makes
 * the active window. The character set follows focus: with the editor focused the two-byte item is
 * checked, with the search box the one-byte item, and the set button's tooltip names the set not
 * in use. F12 switches the editor's set back and forth, and the key button turns the keyboard off
 * while leaving the set alone. Digits typed after a letter become its marks, and F9 moves the
 * cursor to a chosen line.
 */
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include "MainWindowFixture.h"
#include "dialogs/gotoLine.h"
#include "widgets/QDKeyboard.h"
#include "widgets/RichEdit.h"

namespace tudien::test {
namespace {

class KeyboardCommandsTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    // The three lines of this entry give F9 a second line to go to.
    MakeDictionary("Phím", {{"an", "*an.\r\n-one.\r\n-two.\r\n"}});
    UseDictionary("Phím");
    Start();
    Form->activateWindow();
    // Keys sent before the window is active would not reach it, so every test waits here first.
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
  }
};

TEST_F(KeyboardCommandsTest, FocusChoosesTheCharacterSet) {
  Editor()->setFocus();
  // Lets the focus change reach the keyboard before the checked items are read.
  QApplication::processEvents();
  EXPECT_TRUE(Action("VNI2bytes1")->isChecked());
  EXPECT_FALSE(Action("VNI1byte1")->isChecked());
  EXPECT_EQ(Button("ChrSetButton")->toolTip(), "VNI 1 byte(s)");
  Edit1()->setFocus();
  QApplication::processEvents();
  EXPECT_TRUE(Action("VNI1byte1")->isChecked());
  EXPECT_EQ(Button("ChrSetButton")->toolTip(), "VNI 2 byte(s)");
  EXPECT_EQ(Button("ChrSetButton")->statusTip(), "Vietnamese character sets");
}

TEST_F(KeyboardCommandsTest, F12TogglesTheSet) {
  Editor()->setFocus();
  QApplication::processEvents();
  ASSERT_EQ(QDKeyboard1()->CharSet(), VniAnsi);
  QTest::keyClick(Editor(), Qt::Key_F12);
  EXPECT_EQ(QDKeyboard1()->CharSet(), VniAscii);
  EXPECT_TRUE(Action("VNI1byte1")->isChecked());
  QTest::keyClick(Editor(), Qt::Key_F12);
  EXPECT_EQ(QDKeyboard1()->CharSet(), VniAnsi);
}

TEST_F(KeyboardCommandsTest, KeyButtonSwitchesTheKeyboardOffAndKeepsTheSet) {
  ASSERT_TRUE(QDKeyboard1()->Enabled());
  EXPECT_TRUE(Button("KeyButton")->isChecked());
  const bool oneByte = Action("VNI1byte1")->isChecked();
  Button("KeyButton")->click();
  EXPECT_FALSE(QDKeyboard1()->Enabled());
  EXPECT_FALSE(Action("Enabled1")->isChecked());
  EXPECT_FALSE(Button("KeyButton")->isChecked());
  EXPECT_EQ(Action("VNI1byte1")->isChecked(), oneByte);
  Action("Enabled1")->trigger();
  EXPECT_TRUE(QDKeyboard1()->Enabled());
  EXPECT_TRUE(Button("KeyButton")->isChecked());
}

TEST_F(KeyboardCommandsTest, TypingVietnameseInTheSearchBox) {
  Edit1()->setFocus();
  Edit1()->clear();
  // Three keys leave one letter: the digits after "a" add its marks.
  QTest::keyClicks(Edit1(), "a61");
  EXPECT_EQ(Edit1()->text(), QString::fromUtf8("ấ"));
}

TEST_F(KeyboardCommandsTest, GoToLine) {
  Dialogs.Answer([](QWidget* w) {
    auto* d = qobject_cast<TGoLine*>(w);
    ASSERT_NE(d, nullptr);
    d->ComboBox1->setEditText("2");
    d->OKBtn->click();
  });
  QTest::keyClick(Editor(), Qt::Key_F9);
  EXPECT_EQ(Editor()->textCursor().blockNumber(), 1);
  EXPECT_EQ(Editor()->textCursor().positionInBlock(), 0);
  EXPECT_EQ(StatusPanel(0)->text(), "Line:   2   Col:   1");
}

}  // namespace
}  // namespace tudien::test
