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
    MakeDictionary("Phím", {{"an", "*an.\r\n-one.\r\n-two.\r\n"}});
    UseDictionary("Phím");
    Start();
    Form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
  }
};

TEST_F(KeyboardCommandsTest, FocusChoosesTheCharacterSet) {
  Form->Editor->setFocus();
  QApplication::processEvents();
  EXPECT_TRUE(Form->VNI2bytes1->isChecked());
  EXPECT_FALSE(Form->VNI1byte1->isChecked());
  EXPECT_EQ(Form->ChrSetButton->toolTip(), "VNI 1 byte(s)");
  Form->Edit1->setFocus();
  QApplication::processEvents();
  EXPECT_TRUE(Form->VNI1byte1->isChecked());
  EXPECT_EQ(Form->ChrSetButton->toolTip(), "VNI 2 byte(s)");
  EXPECT_EQ(Form->ChrSetButton->statusTip(), "Vietnamese character sets");
}

TEST_F(KeyboardCommandsTest, F12TogglesTheSet) {
  Form->Editor->setFocus();
  QApplication::processEvents();
  ASSERT_EQ(Form->QDKeyboard1->CharSet(), VniAnsi);
  QTest::keyClick(Form->Editor, Qt::Key_F12);
  EXPECT_EQ(Form->QDKeyboard1->CharSet(), VniAscii);
  EXPECT_TRUE(Form->VNI1byte1->isChecked());
  QTest::keyClick(Form->Editor, Qt::Key_F12);
  EXPECT_EQ(Form->QDKeyboard1->CharSet(), VniAnsi);
}

TEST_F(KeyboardCommandsTest, KeyButtonSwitchesTheKeyboardOffAndKeepsTheSet) {
  ASSERT_TRUE(Form->QDKeyboard1->Enabled());
  EXPECT_TRUE(Form->KeyButton->isChecked());
  const bool oneByte = Form->VNI1byte1->isChecked();
  Form->KeyButton->click();
  EXPECT_FALSE(Form->QDKeyboard1->Enabled());
  EXPECT_FALSE(Form->Enabled1->isChecked());
  EXPECT_FALSE(Form->KeyButton->isChecked());
  EXPECT_EQ(Form->VNI1byte1->isChecked(), oneByte);
  Form->Enabled1->trigger();
  EXPECT_TRUE(Form->QDKeyboard1->Enabled());
  EXPECT_TRUE(Form->KeyButton->isChecked());
}

TEST_F(KeyboardCommandsTest, TypingVietnameseInTheSearchBox) {
  Form->Edit1->setFocus();
  Form->Edit1->clear();
  QTest::keyClicks(Form->Edit1, "a61");
  EXPECT_EQ(Form->Edit1->text(), QString::fromUtf8("ấ"));
}

TEST_F(KeyboardCommandsTest, GoToLine) {
  Dialogs.Answer([](QWidget* w) {
    auto* d = qobject_cast<TGoLine*>(w);
    ASSERT_NE(d, nullptr);
    d->ComboBox1->setEditText("2");
    d->OKBtn->click();
  });
  QTest::keyClick(Form->Editor, Qt::Key_F9);
  EXPECT_EQ(Form->Editor->textCursor().blockNumber(), 1);
  EXPECT_EQ(Form->Editor->textCursor().positionInBlock(), 0);
  Form->UpdateCaretStatus();
  EXPECT_EQ(Form->StatusPanels[0]->text(), "Line:   2   Col:   1");
}

}  // namespace
}  // namespace tudien::test
