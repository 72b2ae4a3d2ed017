/*
 * Starts the main window from settings and dictionaries the fixture prepares, then checks what the
 * user meets: the dialogs raised, the title, the word list, the status panels and which commands
 * are enabled. Files are arranged before Start because startup reads them, and written settings
 * are read back only after Close. Dialogs records each dialog shown and answers it with the
 * replies queued by Dialogs.Answer.
 */
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QTextEdit>
#include <QToolButton>

#include "MainWindowFixture.h"
#include "dialogs/PasswordPromptf.h"
#include "widgets/WordListBox.h"

namespace tudien::test {
namespace {

TEST_F(MainWindowTest, FirstStartWithoutSettingsOrDictionary) {
  // Queued before Start, since the not-found message comes during startup.
  Dialogs.Answer("OK");
  Start();
  ASSERT_EQ(Dialogs.Seen().size(), 1u);
  EXPECT_EQ(Dialogs.Seen()[0].Text, "\"Poetry\" not found");
  EXPECT_EQ(Dialogs.Seen()[0].Title, "Information");
  EXPECT_EQ(Form->windowTitle(), "Poetry");
  EXPECT_FALSE(Session().Access());
  EXPECT_EQ(WordList()->ItemCount(), 0);
  EXPECT_EQ(StatusBar1()->text(), "0 / 0");
  EXPECT_TRUE(Panel4()->text().isEmpty());
  for (QToolButton* b : {Button("AddButton"), Button("DeleteButton"), Button("RenameButton"), Button("SaveButton")})
    EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
  EXPECT_FALSE(Action("Changepassword1")->isEnabled());
  OpenMenu("ToolsMenu");
  EXPECT_FALSE(Action("Undelete1")->isEnabled());
  EXPECT_FALSE(Action("RecoverData1")->isEnabled());
  EXPECT_TRUE(Action("OpenDictionary1")->isEnabled());
}

TEST_F(MainWindowTest, OpensTheDictionaryOfTheSettingsAndShowsEntryZero) {
  // Given out of order: "an" is shown as entry 0 below, so the list holds the words sorted.
  MakeDictionary("Từ điển", {{"ba", "*ba.\r\n"}, {"an", "*an: hòa bình.\r\n"}, {"anh", ""}});
  UseDictionary("Từ điển");
  Start();
  EXPECT_TRUE(Dialogs.Seen().empty());
  EXPECT_EQ(Form->windowTitle(), "Từ điển");
  EXPECT_TRUE(Session().Access());
  EXPECT_EQ(WordList()->ItemCount(), 3);
  EXPECT_EQ(WordList()->ItemIndex(), 0);
  EXPECT_EQ(ShownEntry(), 0);
  EXPECT_EQ(Panel4()->text(), "an");
  EXPECT_TRUE(Editor()->toPlainText().contains("hòa bình"));
  // One-based: entry 0 of 3 reads "1 / 3".
  EXPECT_EQ(StatusBar1()->text(), "1 / 3");
  EXPECT_TRUE(Button("AddButton")->isEnabled());
  EXPECT_TRUE(Action("Changepassword1")->isEnabled());
}

struct TPasswordCase {
  const char* Name;
  std::function<void(QWidget*)> Answer;
  bool Opens;
};

TEST_F(MainWindowTest, PasswordPrompt) {
  MakeDictionary("Khóa", {{"một", ""}}, "Mật");
  auto typeAndOk = [](const char* typed) {
    return [typed](QWidget* w) {
      auto* prompt = qobject_cast<TPasswordPrompt*>(w);
      ASSERT_NE(prompt, nullptr);
      prompt->Password->setText(QString::fromUtf8(typed));
      prompt->accept();
    };
  };
  // "mẬT" differs from the stored "Mật" only in letter case, yet opens too.
  const TPasswordCase cases[] = {
      {"cancelled", [](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); }, false},
      {"right", typeAndOk("Mật"), true},
      {"equal by collation", typeAndOk("mẬT"), true},
  };
  for (const auto& c : cases) {
    // Set again on each pass, since Close writes the settings.
    UseDictionary("Khóa");
    Dialogs.Answer(c.Answer);
    // Seen() grows across passes, so this pass's dialogs are counted from here.
    const std::size_t before = Dialogs.Seen().size();
    Start();
    ASSERT_GT(Dialogs.Seen().size(), before);
    EXPECT_EQ(Session().Access(), c.Opens) << c.Name;
    EXPECT_EQ(WordList()->ItemCount(), c.Opens ? 1 : 0) << c.Name;
    // The prompt text may carry the & that marks a shortcut key, or not.
    EXPECT_EQ(Dialogs.Seen()[before].Text.contains("&Enter the password for Khóa dictionary :") ||
                  Dialogs.Seen()[before].Text.contains("Enter the password for Khóa dictionary :"),
              true)
        << Dialogs.Seen()[before].Text.toStdString();
    // Cancelling is the user's choice, not an error: nothing more is said.
    EXPECT_EQ(Dialogs.Seen().size(), before + 1) << c.Name;
    Close();
  }
}

TEST_F(MainWindowTest, CloseWritesTheSettingsAndClosesTheStore) {
  MakeDictionary("Một", {{"a", ""}});
  UseDictionary("Một");
  Start();
  Form->setGeometry(100, 120, 600, 400);
  Close();
  // The window's place is kept in a section named by the same QStringToVni form of the dictionary
  // name.
  EXPECT_EQ(Setting("Options", "Dictionary"), *QStringToVni("Một"));
  std::string section = *QStringToVni("Một");
  EXPECT_EQ(Setting(section, "Left"), "100");
  EXPECT_EQ(Setting(section, "Top"), "120");
  EXPECT_EQ(Setting(section, "Width"), "600");
  EXPECT_EQ(Setting(section, "Height"), "400");
  EXPECT_NE(Setting(section, "Splitter"), "<none>");
  EXPECT_EQ(Setting(section, "Formated"), "<none>");  // never written
  EXPECT_FALSE(DictionaryIsOpen());
}

TEST_F(MainWindowTest, SettingsFallBackToDefaults) {
  MakeDictionary("Một", {{"a", ""}});
  UseDictionary("Một");
  std::string section = *QStringToVni("Một");
  // Splitter and Left hold text that is not a number, while Top and Formated are valid.
  SetSetting(section, "Splitter", "wide");
  SetSetting(section, "Left", "12x");
  SetSetting(section, "Top", "77");
  SetSetting(section, "Formated", "1");
  Start();
  EXPECT_TRUE(Session().Formated());
  // The valid Top is kept even though the Left beside it is not.
  EXPECT_EQ(Form->geometry().top(), 77);
  EXPECT_EQ(Form->geometry().left(), 56);  // not a number: the designed bound
  Close();
  // The unreadable "wide" was replaced at startup, so Close writes 185 back.
  EXPECT_EQ(Setting(section, "Splitter"), "185");
}

}  // namespace
}  // namespace tudien::test
