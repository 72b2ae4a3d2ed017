// Passwords typed with the Vietnamese keyboard on: the boxes take the keys as typed, a
// password that the keyboard once composed still opens its dictionary, a wrong one is
// said and asked again, and Cancel closes without an error.
#include <QAction>
#include <QTest>

#include "MainWindowFixture.h"
#include "dialogs/PasswordPromptf.h"
#include "dialogs/Passwordf.h"
#include "widgets/QDKeyboard.h"
#include "widgets/WordListBox.h"

namespace tudien::test {
namespace {

constexpr char WrongPassword[] = "Wrong password. Please try again.";

// Keys as typed; a letter without a key of its own comes as another keyboard program
// would send it, as text.
void TypeKeys(QWidget* w, const QString& keys) {
  for (const QChar c : keys) {
    if (c.unicode() < 0x80)
      QTest::keyClick(w, c.toLatin1());
    else
      QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
  }
}

class PasswordKeysTest : public MainWindowTest {
 protected:
  // The prompt is answered by typing the keys where its focus is, then Enter.
  static std::function<void(QWidget*)> TypeAtPrompt(const char* keys) {
    return [keys](QWidget* w) {
      auto* prompt = qobject_cast<TPasswordPrompt*>(w);
      ASSERT_NE(prompt, nullptr);
      ASSERT_TRUE(TQDKeyboard::Current() && TQDKeyboard::Current()->Enabled());
      prompt->Password->setFocus();
      TypeKeys(prompt->Password, QString::fromUtf8(keys));
      QTest::keyClick(prompt->Password, Qt::Key_Return);
    };
  }
  bool Opened() { return Session().Access() && WordList()->ItemCount() == 1; }
};

TEST_F(PasswordKeysTest, SetWithTheKeyboardOnItIsStoredAsTyped) {
  MakeDictionary("Khóa", {{"một", ""}});
  UseDictionary("Khóa");
  Start();
  ASSERT_TRUE(QDKeyboard1()->Enabled());
  Dialogs.Answer([](QWidget* w) {
    auto* d = qobject_cast<TPasswordDlg*>(w);
    ASSERT_NE(d, nullptr);
    QTest::keyClicks(d->NewPassword, "pa1ss");
    QTest::keyClicks(d->ConfirmNewPassword, "pa1ss");
    EXPECT_EQ(d->NewPassword->text(), "pa1ss");
    QTest::keyClick(d->ConfirmNewPassword, Qt::Key_Return);
  });
  Action("Changepassword1")->trigger();
  ASSERT_EQ(Dialogs.Pending(), 0u);
  ASSERT_NE(ReadPassword(), nullptr);
  EXPECT_STREQ(ReadPassword(), "pa1ss");
  Close();

  Dialogs.Answer(TypeAtPrompt("pa1ss"));
  Start();
  EXPECT_TRUE(Opened());
  EXPECT_EQ(Dialogs.Seen().size(), 2u);
}

// A password stored as the keyboard composed it, "páss" from the keys pa1ss, opens with
// those keys and with the composed text itself; the change dialog takes them as the old
// password too.
TEST_F(PasswordKeysTest, APasswordTheKeyboardComposedStillOpens) {
  for (const char* keys : {"pa1ss", "páss"}) {
    SCOPED_TRACE(keys);
    MakeDictionary("Khóa", {{"một", ""}}, QString::fromUtf8("páss"));
    UseDictionary("Khóa");
    TModalAnswerer dialogs;
    dialogs.Answer(TypeAtPrompt(keys));
    Start();
    EXPECT_TRUE(Opened());
    EXPECT_EQ(dialogs.Seen().size(), 1u);

    dialogs.Answer([keys](QWidget* w) {
      auto* d = qobject_cast<TPasswordDlg*>(w);
      ASSERT_NE(d, nullptr);
      TypeKeys(d->OldPassword, QString::fromUtf8(keys));
      QTest::keyClicks(d->NewPassword, "new");
      QTest::keyClicks(d->ConfirmNewPassword, "new");
      EXPECT_TRUE(d->BtnOK->isEnabled());
      d->BtnCancel->click();
    });
    Action("Changepassword1")->trigger();
    Close();
    std::filesystem::remove_all(std::filesystem::path(Root.path().toStdString()) /
                                ("+" + ToDigitForm(*QStringToVni("Khóa"))));
  }
}

// What the user meets after each answer: a wrong password is said and asked again, and
// only the right one opens; Cancel ends it without a word.
TEST_F(PasswordKeysTest, AWrongPasswordIsSaidAndAskedAgain) {
  MakeDictionary("Khóa", {{"một", ""}}, "pa1ss");
  struct {
    std::vector<const char*> Tries;  // keys and Enter at the prompt; nullptr: Escape
    int Wrong;
    bool Opens;
  } cases[] = {
      {{"pa1ss"}, 0, true},
      {{"pass", "pa1ss"}, 1, true},
      {{"paxss", "", nullptr}, 2, false},
      {{nullptr}, 0, false},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.Tries.size()) + " tries");
    UseDictionary("Khóa");
    // The prompt's answer runs while the prompt asks again; the notices in between are
    // answered by another answerer, as one does not answer within its own answer.
    TModalAnswerer prompt, notices;
    prompt.Answer([&c](QWidget* w) {
      auto* prompt = qobject_cast<TPasswordPrompt*>(w);
      ASSERT_NE(prompt, nullptr);
      for (const char* keys : c.Tries) {
        if (!keys) {
          QTest::keyClick(prompt->Password, Qt::Key_Escape);
          return;
        }
        // Each try starts in an empty box.
        EXPECT_EQ(prompt->Password->text(), "");
        TypeAtPrompt(keys)(w);
      }
    });
    for (int i = 0; i < c.Wrong; ++i) notices.Answer("OK");
    Start();
    EXPECT_EQ(Opened(), c.Opens);
    EXPECT_EQ(prompt.Seen().size(), 1u);
    ASSERT_EQ(notices.Seen().size(), static_cast<std::size_t>(c.Wrong));
    for (const TSeenDialog& notice : notices.Seen()) EXPECT_EQ(notice.Text, WrongPassword);
    Close();
  }
}

}  // namespace
}  // namespace tudien::test
