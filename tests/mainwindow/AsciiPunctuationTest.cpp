// The one-byte code keeps capitals on @ ^ ` { | } ~: typed into the search box or the
// entry name dialog these are refused, never turned into letters; passwords keep them
// as the bytes they always were.
#include <QTest>

#include "MainWindowFixture.h"
#include "dialogs/CdAdd.h"
#include "dialogs/PasswordPromptf.h"
#include "dialogs/Passwordf.h"

namespace tudien::test {
namespace {

class AsciiPunctuationTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    MakeDictionary("Lenh", {{"ab", ""}, {"ba", ""}});
    UseDictionary("Lenh");
  }
};

TEST_F(AsciiPunctuationTest, SearchBoxAndEntryNameRefuseThem) {
  Start();
  Edit1()->setFocus();
  Edit1()->selectAll();
  QTest::keyClicks(Edit1(), "a@b");
  EXPECT_EQ(Edit1()->text(), "ab");
  QTest::keyClicks(Edit1(), "^{|}~`");
  EXPECT_EQ(Edit1()->text(), "ab");

  QString typed;
  Dialogs.Answer([&typed](QWidget* w) {
    auto* d = qobject_cast<TCDAddWordDlg*>(w);
    ASSERT_NE(d, nullptr);
    d->SongName->clear();
    d->SongName->setFocus();
    QTest::keyClicks(d->SongName, "x@y.com");
    typed = d->SongName->text();
    d->CancelBtn->click();
  });
  QTest::keyClick(Form.get(), Qt::Key_A, Qt::AltModifier);
  EXPECT_EQ(typed, "xy.com");
  EXPECT_EQ(EntryCount(), 2);
}

// A password with '@' set through the menu opens the dictionary at the next start.
TEST_F(AsciiPunctuationTest, PasswordsKeepThem) {
  Start();
  Dialogs.Answer([](QWidget* w) {
    auto* d = qobject_cast<TPasswordDlg*>(w);
    ASSERT_NE(d, nullptr);
    QTest::keyClicks(d->NewPassword, "p@ss^1");
    QTest::keyClicks(d->ConfirmNewPassword, "p@ss^1");
    EXPECT_EQ(d->NewPassword->text(), "p@ss^1");
    d->BtnOK->click();
  });
  Action("Changepassword1")->trigger();
  EXPECT_EQ(Dialogs.Pending(), 0u);
  Close();

  Dialogs.Answer([](QWidget* w) {
    auto* d = qobject_cast<TPasswordPrompt*>(w);
    ASSERT_NE(d, nullptr);
    QTest::keyClicks(d->Password, "p@ss^1");
    d->BitBtn1->click();
  });
  Start();
  EXPECT_EQ(StatusBar1()->text(), "1 / 2");
  EXPECT_EQ(Panel4()->text(), "ab");
}

}  // namespace
}  // namespace tudien::test
