// The window and another writer on one dictionary: the real tudien-tool, or a second
// process through the store, changes it while the window has it open.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QProcess>
#include <QProgressDialog>
#include <QTest>
#include <QToolButton>

#include "MainWindowFixture.h"
#include "dialogs/CdAdd.h"
#include "store/DictionaryRegistry.h"
#include "widgets/WordListBox.h"

namespace tudien::test {
namespace {

class OtherWriterTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    MakeDictionary("Lenh", {{"an", "một"}, {"ba", "hai"}, {"ca", "ba"}});
    UseDictionary("Lenh");
    Folder = Root.filePath("+Lenh");
    Start();
    EditMode();
  }

  void ImportMany(int n) {
    QByteArray tsv;
    for (int i = 0; i < n; ++i) tsv += "w" + QByteArray::number(100000 + i) + "\tdefinition\n";
    Tool({"import", "--quiet", Folder, "-"}, tsv);
  }

  // The user leaves the window for another one and comes back.
  void Reactivate() {
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    Form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
  }

  void SelectByTyping(const QString& word) {
    Edit1()->setFocus();
    Edit1()->selectAll();
    QTest::keyClicks(Edit1(), word);
    QTest::keyClick(Edit1(), Qt::Key_Return);
  }

  void AnswerName(const QString& name) {
    Dialogs.Answer([name](QWidget* w) {
      auto* d = qobject_cast<TCDAddWordDlg*>(w);
      ASSERT_NE(d, nullptr);
      d->SongName->setText(name);
      ASSERT_TRUE(TModalAnswerer::Click(d, "OKBtn"));
    });
  }

  void StartEditing(const QString& text) {
    ASSERT_FALSE(Editor()->isReadOnly());
    Editor()->setFocus();
    Editor()->selectAll();
    QTest::keyClicks(Editor(), text);
    ASSERT_TRUE(Button("SaveButton")->isEnabled());
  }

  QString Folder;
};

// The tool imports 30,000 entries while the window shows three: coming back to the
// window shows them all with the same word selected, and the next Add keeps them.
TEST_F(OtherWriterTest, AnImportByTheToolIsTakenUp) {
  SelectByTyping("ba");
  EXPECT_EQ(Panel4()->text(), "ba");
  ImportMany(30000);
  Reactivate();
  EXPECT_EQ(StatusBar1()->text(), "2 / 30003");
  EXPECT_EQ(Panel4()->text(), "ba");
  EXPECT_EQ(WordAt(WordList()->ItemIndex()), "ba");
  EXPECT_TRUE(Editor()->toPlainText().contains("hai"));

  AnswerName("zz");
  QTest::keyClick(Form.get(), Qt::Key_A, Qt::AltModifier);
  EXPECT_EQ(Dialogs.Pending(), 0u);
  EXPECT_EQ(StatusBar1()->text(), "30004 / 30004");
  Close();
  QString out = Tool({"export", Folder});
  EXPECT_EQ(out.count('\n'), 30004);
  EXPECT_TRUE(out.contains("w129999\tdefinition\n"));
  Tool({"check", Folder});
}

// Another part of this process imports into the shown dictionary through its object, as
// a feature of the program may: coming back to the window shows the new entries with the
// same word selected, and the edit in progress goes on.
TEST_F(OtherWriterTest, AnImportThroughTheSameObjectInThisProcessIsTakenUp) {
  SelectByTyping("ca");
  StartEditing("sua");
  std::shared_ptr<TDictionary> object = TDictionaryRegistry::Instance().Find(Folder.toStdString() + "/");
  ASSERT_NE(object, nullptr);
  ASSERT_EQ(object.get(), Session().Dictionary());
  const std::vector<TImportEntry> entries = {{"ab", "x", true}, {"bb", "y", true}, {"cb", "z", true}};
  std::vector<TImportSkipped> skipped;
  ASSERT_TRUE(object->ImportEntries(entries, skipped));
  Reactivate();
  EXPECT_EQ(StatusBar1()->text(), "5 / 6");
  EXPECT_EQ(Panel4()->text(), "ca");
  EXPECT_EQ(WordAt(WordList()->ItemIndex()), "ca");
  EXPECT_EQ(Editor()->toPlainText(), "sua");
  EXPECT_TRUE(Button("SaveButton")->isEnabled());
  EXPECT_EQ(Dialogs.Seen().size(), 0u);
}

// An edit saved after the tool changed the dictionary lands on its entry, and the
// tool's entries stay.
TEST_F(OtherWriterTest, AnEditSavedAfterAnImportLandsOnItsEntry) {
  SelectByTyping("ca");
  StartEditing("sua");
  ImportMany(3000);  // every index after "ca" moves by 3,000
  Dialogs.Answer("Yes");
  QTest::keyClick(Form.get(), Qt::Key_S, Qt::AltModifier);
  EXPECT_EQ(Dialogs.Pending(), 0u);
  EXPECT_FALSE(Button("SaveButton")->isEnabled());
  Close();
  QString out = Tool({"export", Folder});
  EXPECT_TRUE(out.contains(QString::fromUtf8("ca\tsua\n"))) << out.left(200).toStdString();
  EXPECT_TRUE(out.contains(QString::fromUtf8("an\tmột\nba\thai\n")));
  EXPECT_EQ(out.count('\n'), 3003);
}

// A click on another word after another program's change saves the edit, when asked to,
// and then shows the word clicked, wherever the change moved it.
TEST_F(OtherWriterTest, AClickAfterAnImportSavesTheEditAndShowsTheWordClicked) {
  SelectByTyping("ca");
  StartEditing("sua");
  Tool({"import", "--quiet", Folder, "-"}, "aa\tmoi\n");  // every row moves by one
  Dialogs.Answer("Yes");
  ClickRow(1);  // "ba" in the list as it stood before the change
  EXPECT_EQ(Dialogs.Pending(), 0u);
  EXPECT_EQ(Panel4()->text(), "ba");
  EXPECT_EQ(WordAt(WordList()->ItemIndex()), "ba");
  Close();
  EXPECT_TRUE(Tool({"export", Folder}).contains(QString::fromUtf8("ca\tsua\n")));
}

// Another process changes the very entry being edited: saving asks before replacing
// that text, and No keeps both the other text on disk and the edit on screen.
TEST_F(OtherWriterTest, SavingOverAnEntryChangedUnderneathAsks) {
  SelectByTyping("ba");
  StartEditing("cua toi");
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // A second process of the store: its own descriptors, its own lock.
    CloseDictionary();
    bool found;
    bool ok = OpenDictionaryFolder(Folder.toStdString(), "Lenh") &&
              WriteEntryText(FindWord("ba", found), "theirs") && found;
    _exit(ok ? 0 : 1);
  }
  int status;
  waitpid(pid, &status, 0);
  ASSERT_EQ(WEXITSTATUS(status), 0);

  Dialogs.Answer("Yes");  // Modify data?
  Dialogs.Answer("No");   // replace the other program's text?
  QTest::keyClick(Form.get(), Qt::Key_S, Qt::AltModifier);
  ASSERT_EQ(Dialogs.Seen().size(), 2u);
  EXPECT_TRUE(Dialogs.LastText().contains("was changed by another program")) << Dialogs.LastText().toStdString();
  EXPECT_TRUE(Button("SaveButton")->isEnabled());
  EXPECT_TRUE(Editor()->toPlainText().contains("cua toi"));
  EXPECT_TRUE(Tool({"lookup", Folder, "ba"}).contains("ba\ttheirs"));

  Form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
  Dialogs.Answer("Yes");
  Dialogs.Answer("Yes");
  QTest::keyClick(Form.get(), Qt::Key_S, Qt::AltModifier);
  EXPECT_FALSE(Button("SaveButton")->isEnabled());
  EXPECT_TRUE(Tool({"lookup", Folder, "ba"}).contains("ba\tcua toi"));
}

// A writer that keeps the dictionary locked: the window shows that it waits, the user
// cancels, and is told that nothing changed.
TEST_F(OtherWriterTest, ALockedDictionaryShowsTheWaitAndCanBeCancelled) {
  int fd = open((Folder + "/qddat.dic").toLocal8Bit().constData(), O_RDONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(flock(fd, LOCK_EX), 0);
  QString waitText;
  AnswerName("da");
  Dialogs.Answer([&](QWidget* w) {
    auto* wait = qobject_cast<QProgressDialog*>(w);
    ASSERT_NE(wait, nullptr);
    waitText = wait->labelText();
    wait->cancel();
  });
  Dialogs.Answer("OK");
  QTest::keyClick(Form.get(), Qt::Key_A, Qt::AltModifier);
  flock(fd, LOCK_UN);
  close(fd);
  EXPECT_TRUE(waitText.contains("Another program is changing the dictionary")) << waitText.toStdString();
  EXPECT_TRUE(Dialogs.LastText().contains("keeps it locked")) << Dialogs.LastText().toStdString();
  EXPECT_EQ(StatusBar1()->text(), "1 / 3");
  EXPECT_EQ(EntryCount(), 3);
}

}  // namespace
}  // namespace tudien::test
