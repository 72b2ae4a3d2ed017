/*
 * Tests of the main window's commands, run through its real widgets: adding, renaming, deleting
 * and undeleting entries, passwords, switching dictionaries, the search box, attachments,
 * restoring original data and the pattern search window. Each test builds dictionaries on disk
 * with the fixture and starts the window. Before each click or trigger that opens a modal dialog,
 * the test queues that dialog's answer with Dialogs.Answer. Answers are used in the order they
 * were queued, so a dialog followed by a message box needs two answers queued in that order.
 */
#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "MainWindowFixture.h"
#include "dialogs/CdAdd.h"
#include "dialogs/Choicef.h"
#include "dialogs/Passwordf.h"
#include "dialogs/WordsPatternf.h"
#include "dialogs/undelform.h"
#include "widgets/WordListBox.h"

namespace tudien::test {
namespace {

// Adds helpers for tests that use one dictionary, named "Lệnh". Open must come first, because the
// window only exists after Start.
class CommandsTest : public MainWindowTest {
 protected:
  // Makes the dictionary from word and text pairs, selects it and starts the window on it.
  void Open(const std::vector<std::pair<QString, QString>>& entries) {
    MakeDictionary("Lệnh", entries);
    UseDictionary("Lệnh");
    Start();
  }
  // The entry name dialog answered with a text typed as is.
  void AnswerName(const QString& name, const char* button = "OKBtn") {
    // The lambda runs when the dialog shows. A failed ASSERT inside it only returns from the
    // lambda, so the test goes on and reports the failure afterwards.
    Dialogs.Answer([name, button](QWidget* w) {
      auto* d = qobject_cast<TCDAddWordDlg*>(w);
      ASSERT_NE(d, nullptr);
      d->SongName->setText(name);
      // Finds the button by its object name. Passing another name, such as a cancel button's,
      // answers the dialog differently.
      ASSERT_TRUE(TModalAnswerer::Click(d, button));
    });
  }
  // Reads the words back in entry index order, which is the sorted order the list shows.
  std::vector<QString> Words() {
    std::vector<QString> words;
    for (int i = 0; i < EntryCount(); ++i) words.push_back(WordAt(i));
    return words;
  }
};

TEST_F(CommandsTest, AddNormalisesSpacesAndShowsTheNewEntry) {
  // With "ba" and "ca" present, the new word sorts first, so it lands at index 0.
  Open({{"ba", ""}, {"ca", ""}});
  // The leading and trailing spaces are trimmed, and the run of inner spaces collapses to one,
  // giving "an toàn".
  AnswerName(QString::fromUtf8("  an   toàn "));
  Button("AddButton")->click();
  EXPECT_EQ(Words(), (std::vector<QString>{QString::fromUtf8("an toàn"), "ba", "ca"}));
  EXPECT_EQ(WordList()->ItemIndex(), 0);
  EXPECT_EQ(ShownEntry(), 0);
  EXPECT_EQ(Panel4()->text(), QString::fromUtf8("an toàn"));
  // The status bar reads "1 / 3": the first of three entries.
  EXPECT_EQ(StatusBar1()->text(), "1 / 3");
  // The dialog keeps its text; the same word again is refused.
  Dialogs.Answer([](QWidget* w) {
    auto* d = qobject_cast<TCDAddWordDlg*>(w);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->SongName->text(), QString::fromUtf8("an toàn"));
    d->OKBtn->click();
  });
  // The duplicate is refused with a message box, which takes this second queued answer.
  Dialogs.Answer("OK");
  Button("AddButton")->click();
  EXPECT_EQ(Dialogs.LastText(), "Add unsuccessful!");
  EXPECT_EQ(EntryCount(), 3);
}

TEST_F(CommandsTest, RenameKeepsTheTextAndRefusesAnExistingWord) {
  Open({{"ba", "*ba.\r\n"}, {"ca", ""}, {"da", ""}});
  AnswerName("zed");
  Button("RenameButton")->click();
  // "zed" sorts after "ca" and "da", so the renamed entry moves from row 0 to row 2 and stays
  // selected there.
  EXPECT_EQ(Words(), (std::vector<QString>{"ca", "da", "zed"}));
  EXPECT_EQ(WordList()->ItemIndex(), 2);
  EXPECT_TRUE(Editor()->toPlainText().contains("*ba."));
  AnswerName("ca");
  // Renaming to "ca", a word already present, fails like a duplicate add and leaves the list
  // unchanged.
  Dialogs.Answer("OK");
  Button("RenameButton")->click();
  EXPECT_EQ(Dialogs.LastText(), "Add unsuccessful!");
  EXPECT_EQ(Words(), (std::vector<QString>{"ca", "da", "zed"}));
}

// A renamed entry deleted comes back once: the undelete window lists its new word only.
TEST_F(CommandsTest, ARenamedEntryDeletedIsUndeletedOnce) {
  Open({{QString::fromUtf8("phở"), "*soup.\r\n"}, {"xa", ""}});
  // After this rename, the deleted entry is known only under "phở bò".
  AnswerName(QString::fromUtf8("phở bò"));
  Button("RenameButton")->click();
  ASSERT_EQ(Words(), (std::vector<QString>{QString::fromUtf8("phở bò"), "xa"}));
  Choose(QString::fromUtf8("phở bò"));
  Dialogs.Answer("Yes");
  Button("DeleteButton")->click();
  ASSERT_EQ(Words(), (std::vector<QString>{"xa"}));
  QStringList listed;
  // Collects every word the undelete window lists before restoring them all with Button1 and
  // closing it with Button2.
  Dialogs.Answer([&](QWidget* w) {
    auto* undelete = qobject_cast<TUndForm*>(w);
    ASSERT_NE(undelete, nullptr);
    for (int i = 0; i < undelete->WordList->ItemCount(); ++i) listed << undelete->WordListGetItem(i);
    undelete->Button1->click();  // every one back
    undelete->Button2->click();
  });
  // "xa" is shown before undeleting. Because "phở bò" sorts ahead of it and comes back at row 0,
  // "xa" must move to row 1 and stay shown.
  Choose("xa");
  Action("Undelete1")->trigger();
  EXPECT_EQ(listed, QStringList{QString::fromUtf8("phở bò")});
  EXPECT_EQ(Words(), (std::vector<QString>{QString::fromUtf8("phở bò"), "xa"}));
  // The entry shown before stays shown, on its new row.
  EXPECT_EQ(Panel4()->text(), "xa");
  EXPECT_EQ(WordList()->ItemIndex(), 1);
}

// A password given or set in this run counts for the run: the dictionary opened again
// asks nothing, and the all-dictionaries mode reads it.
TEST_F(CommandsTest, APasswordGivenCountsForTheRun) {
  // The third argument gives "Khóa" a password ("bí"), so opening it prompts.
  MakeDictionary("Khóa", {{"bí mật", "secret text"}}, "bí");
  MakeDictionary("Mở", {{"mở", "open text"}});
  UseDictionary("Khóa");
  int prompts = 0;
  // Each call queues one answer to the password prompt and counts how many times the prompt
  // appears.
  auto answerPrompt = [&] {
    Dialogs.Answer([&](QWidget* w) {
      ++prompts;
      auto* p = w->findChild<QLineEdit*>("Password");
      ASSERT_NE(p, nullptr);
      p->setText(QString::fromUtf8("bí"));
      ASSERT_TRUE(TModalAnswerer::Click(w, "OK"));
    });
  };
  // Queued before Start, because Start opens "Khóa" and shows the prompt right away.
  answerPrompt();
  Start();
  ASSERT_EQ(prompts, 1);
  ASSERT_TRUE(Session().Access());
  PickOnShelf(QString::fromUtf8("Mở"));
  Action("OpenDictionary1")->trigger();
  ASSERT_EQ(Panel4()->text(), QString::fromUtf8("mở"));
  // Set on the open one.
  Dialogs.Answer([](QWidget* w) {
    auto* d = qobject_cast<TPasswordDlg*>(w);
    ASSERT_NE(d, nullptr);
    // The open dictionary "Mở" has no password, so only the new one and its confirmation are
    // filled.
    d->NewPassword->setText("new");
    d->ConfirmNewPassword->setText("new");
    ASSERT_TRUE(d->BtnOK->isEnabled());
    d->BtnOK->click();
  });
  Action("Changepassword1")->trigger();
  ASSERT_TRUE(HasPassword());
  // From here on, any dialog fails the test. Reopening "Khóa" must therefore use the password
  // given earlier rather than prompt again.
  Dialogs.FailUnexpected();
  PickOnShelf(QString::fromUtf8("Khóa"));
  Action("OpenDictionary1")->trigger();
  EXPECT_EQ(prompts, 1);
  EXPECT_TRUE(Session().Access());
  EXPECT_EQ(Panel4()->text(), QString::fromUtf8("bí mật"));
  // Both answer in the mode, none left out.
  Action("Everywhere1")->trigger();
  ASSERT_TRUE(Form->EverywhereMode());
  Edit1()->setText(QString::fromUtf8("mở"));
  auto* view = Form->findChild<QWidget*>("EverywhereView");
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(WaitFor([&] { return view->property("plainText").toString().contains("open text"); }))
      << view->property("plainText").toString().toStdString();
  // This phrase would mark a dictionary whose password was not given; its absence means both
  // dictionaries answered.
  EXPECT_FALSE(view->property("plainText").toString().contains("not given in this run"));
}

// After start and after another dictionary opens, the keys typed go to the search box
// and replace the word it shows.
TEST_F(CommandsTest, TypingReplacesTheShownWord) {
  MakeDictionary("Hai", {{"abasement", ""}, {"love", "*love text.\r\n"}});
  Open({{"abc", ""}, {"abd", ""}, {"ba", ""}});
  // Activates the window, waits until some widget has focus, then sends the keys there, just as a
  // user typing at the window would.
  auto typeAtTheWindow = [&](const QString& keys) {
    Form->activateWindow();
    ASSERT_TRUE(WaitFor([&] { return QApplication::focusWidget() != nullptr; }));
    QTest::keyClicks(QApplication::focusWidget(), keys);
  };
  typeAtTheWindow("ba");
  EXPECT_EQ(Edit1()->text(), "ba");
  // Among "abc", "abd" and "ba", typing "ba" moves the list to row 2.
  EXPECT_EQ(WordList()->ItemIndex(), 2);
  PickOnShelf("Hai");
  // F3 opens the dictionary picked on the shelf, as the title check confirms.
  QTest::keyClick(Form.get(), Qt::Key_F3);
  ASSERT_EQ(Form->windowTitle(), "Hai");
  typeAtTheWindow("love");
  EXPECT_EQ(Edit1()->text(), "love");
  // Return in the search box shows the entry for the typed word.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  EXPECT_EQ(Panel4()->text(), "love");
}

TEST_F(CommandsTest, DeletingTheLastAndTheOnlyEntry) {
  Open({{"a", ""}, {"b", ""}, {"c", ""}});
  // Deleting the last row moves the selection back one, to "b" at row 1.
  Choose("c");
  Dialogs.Answer("Yes");
  Button("DeleteButton")->click();
  EXPECT_EQ(Dialogs.LastText(), "Are you sure you want to delete \"c\" ?");
  EXPECT_EQ(Words(), (std::vector<QString>{"a", "b"}));
  EXPECT_EQ(WordList()->ItemIndex(), 1);
  EXPECT_EQ(Panel4()->text(), "b");
  // The Tools menu is opened before each check of its actions' enabled state.
  OpenMenu("ToolsMenu");
  EXPECT_TRUE(Action("Undelete1")->isEnabled());
  // No keeps it.
  Dialogs.Answer("No");
  Button("DeleteButton")->click();
  EXPECT_EQ(EntryCount(), 2);
  // Two confirmed deletes empty the dictionary. The view then clears, the status reads "0 / 0" and
  // Delete is disabled.
  for (int i = 0; i < 2; ++i) {
    Dialogs.Answer("Yes");
    Button("DeleteButton")->click();
  }
  EXPECT_EQ(EntryCount(), 0);
  EXPECT_EQ(WordList()->ItemCount(), 0);
  EXPECT_TRUE(Editor()->toPlainText().isEmpty());
  EXPECT_TRUE(Panel4()->text().isEmpty());
  EXPECT_EQ(StatusBar1()->text(), "0 / 0");
  EXPECT_FALSE(Button("DeleteButton")->isEnabled());
}

TEST_F(CommandsTest, UndeleteFollowsTheFreeListAndPendingChanges) {
  Open({{"a", ""}, {"b", ""}});
  OpenMenu("ToolsMenu");
  // Undelete starts disabled because nothing has been deleted yet.
  EXPECT_FALSE(Action("Undelete1")->isEnabled());
  Dialogs.Answer("Yes");
  Button("DeleteButton")->click();
  OpenMenu("ToolsMenu");
  EXPECT_TRUE(Action("Undelete1")->isEnabled());
  // Unsaved text in the editor disables Undelete again, even though a deleted entry is waiting.
  Editor()->insertPlainText("pending");
  OpenMenu("ToolsMenu");
  EXPECT_FALSE(Action("Undelete1")->isEnabled());
}

TEST_F(CommandsTest, AnEmptyPasswordRemovesIt) {
  MakeDictionary("Khóa", {{"a", ""}}, "bí");
  UseDictionary("Khóa");
  // Answers the start-up prompt for "Khóa" with its password "bí".
  Dialogs.Answer([](QWidget* w) {
    auto* p = w->findChild<QLineEdit*>("Password");
    ASSERT_NE(p, nullptr);
    p->setText(QString::fromUtf8("bí"));
    ASSERT_TRUE(TModalAnswerer::Click(w, "OK"));
  });
  Start();
  ASSERT_TRUE(Session().Access());
  Dialogs.Answer([](QWidget* w) {
    auto* d = qobject_cast<TPasswordDlg*>(w);
    ASSERT_NE(d, nullptr);
    // Only the old password is filled, leaving the new one empty, which removes the password.
    d->OldPassword->setText(QString::fromUtf8("bí"));
    ASSERT_TRUE(d->BtnOK->isEnabled());
    d->BtnOK->click();
  });
  Action("Changepassword1")->trigger();
  Close();
  CloseDictionary();
  // No answer is queued, so the dictionary must now open without a prompt.
  Start();  // no prompt any more
  EXPECT_TRUE(Session().Access());
}

TEST_F(CommandsTest, SwitchingDictionaries) {
  MakeDictionary("Một", {{"a", ""}});
  MakeDictionary("Hai", {{"b", ""}, {"c", ""}});
  UseDictionary("Một");
  Start();
  // Sets the window's position so that a Left of 70 can be checked in the settings written at the
  // switch.
  Form->setGeometry(70, 80, 500, 300);
  Action("SelectWords1")->trigger();
  // The pattern window is open here; the switch must close it.
  ASSERT_NE(TWordsPattern::Current(), nullptr);
  PickOnShelf("Hai");
  Action("OpenDictionary1")->trigger();
  EXPECT_EQ(Form->windowTitle(), "Hai");
  EXPECT_EQ(WordList()->ItemCount(), 2);
  EXPECT_EQ(Panel4()->text(), "b");
  EXPECT_EQ(TWordsPattern::Current(), nullptr);  // the switch closed the pattern window
  EXPECT_TRUE(Action("SelectWords1")->isEnabled());
  // The old dictionary's settings were written before the switch.
  EXPECT_EQ(Setting(*QStringToVni("Một"), "Left"), "70");
  EXPECT_EQ(Setting("Options", "Dictionary"), *QStringToVni("Một"));

  // A dictionary that cannot be opened: an empty window named after it.
  std::filesystem::remove(Root.filePath(QString::fromStdString("+" + ToDigitForm(*QStringToVni("Một")) + "/qdattach.dic")).toStdString());
  PickOnShelf(QString::fromUtf8("Một"));
  Dialogs.Answer("OK");
  Action("OpenDictionary1")->trigger();
  EXPECT_EQ(Dialogs.LastText(), QString::fromUtf8("\"Một\" not found"));
  EXPECT_EQ(Form->windowTitle(), QString::fromUtf8("Một"));
  EXPECT_EQ(WordList()->ItemCount(), 0);
  // The empty window still refuses adding, since no dictionary is open.
  EXPECT_FALSE(Button("AddButton")->isEnabled());
}

// The window opens another dictionary with nothing of the one before: its suggestions
// come from its own words, built again when they are first wanted.
TEST_F(CommandsTest, AnotherDictionaryKeepsNothingOfTheOneBefore) {
  MakeDictionary("Một", {{"tia", ""}, {"tiếng Việt", ""}});
  MakeDictionary("Hai", {{"b", ""}, {"tiếng Anh", ""}});
  UseDictionary("Một");
  Start();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
  // Words typed without their marks: the first text that no word begins with builds the
  // index of loose forms, and the suggestions show from then on.
  auto typeUnmarked = [this] {
    Form->activateWindow();
    Edit1()->setFocus();
    Edit1()->clear();
    QTest::keyClicks(Edit1(), "tieng");
  };
  // The first typing only triggers the build, which finishes in the background. The second typing,
  // once the index exists, shows the suggestions.
  typeUnmarked();
  ASSERT_TRUE(WaitFor([this] { return Session().LooseIndex() != nullptr; }));
  typeUnmarked();
  ASSERT_TRUE(Popup()->isVisible());
  EXPECT_EQ(Popup()->model()->index(0, 0).data().toString(), QString::fromUtf8("tiếng Việt"));
  EXPECT_EQ(Session().Name(), *QStringToVni("Một"));

  PickOnShelf("Hai");
  Action("OpenDictionary1")->trigger();
  ASSERT_EQ(Form->windowTitle(), "Hai");
  EXPECT_EQ(Session().Name(), "Hai");
  EXPECT_TRUE(Session().Access());
  // The switch drops the loose index of "Một", so it must be built again for "Hai".
  EXPECT_EQ(Session().LooseIndex(), nullptr);
  EXPECT_FALSE(Popup()->isVisible());
  typeUnmarked();
  ASSERT_TRUE(WaitFor([this] { return Session().LooseIndex() != nullptr; }));
  typeUnmarked();
  ASSERT_TRUE(Popup()->isVisible());
  // Exactly one suggestion shows, and it comes from "Hai". Nothing from "Một" remains.
  ASSERT_EQ(Popup()->model()->rowCount(), 1);
  EXPECT_EQ(Popup()->model()->index(0, 0).data().toString(), QString::fromUtf8("tiếng Anh"));
}

// The search box keeps its text when another dictionary of as many entries opens; Enter
// on it then shows that word's entry there, though no typing moved the list.
TEST_F(CommandsTest, EnterOnTheKeptTextShowsItsEntryInTheDictionaryOpened) {
  MakeDictionary("Một", {{"a", "*a one.\r\n"}, {"b", "*b one.\r\n"}});
  // Both dictionaries have the same words, so "b" exists in each, at position 2 of 2.
  MakeDictionary("Hai", {{"a", "*a two.\r\n"}, {"b", "*b two.\r\n"}});
  UseDictionary("Một");
  Start();
  Edit1()->setFocus();
  Edit1()->selectAll();
  QTest::keyClicks(Edit1(), "b");
  QTest::keyClick(Edit1(), Qt::Key_Return);
  ASSERT_EQ(Panel4()->text(), "b");
  PickOnShelf("Hai");
  Action("OpenDictionary1")->trigger();
  ASSERT_EQ(Form->windowTitle(), "Hai");
  Edit1()->setFocus();
  // The search box still holds "b" after the switch, although the list was not moved by typing.
  ASSERT_EQ(Edit1()->text(), "b");
  QTest::keyClick(Edit1(), Qt::Key_Return);
  EXPECT_EQ(Panel4()->text(), "b");
  EXPECT_TRUE(Editor()->toPlainText().contains("b two.")) << Editor()->toPlainText().toStdString();
  EXPECT_EQ(StatusBar1()->text(), "2 / 2");
}

TEST_F(CommandsTest, ShelfClosedWithoutALineKeepsTheDictionary) {
  Open({{"a", ""}});
  // Closing the shelf without choosing a line must leave "Lệnh" open and unchanged.
  Dialogs.Answer([](QWidget* w) { ASSERT_TRUE(TModalAnswerer::Click(w, "BtnClose")); });
  Action("OpenDictionary1")->trigger();
  EXPECT_TRUE(DictionaryIsOpen());
  EXPECT_EQ(WordList()->ItemCount(), 1);
  EXPECT_EQ(Form->windowTitle(), QString::fromUtf8("Lệnh"));
}

TEST_F(CommandsTest, AttachmentInAndOut) {
  Open({{"a", ""}, {"b", ""}});
  QTemporaryDir files;
  const QString source = files.filePath("note.txt");
  QFile f(source);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("attached bytes");
  f.close();
  // Answers the open-file dialog by selecting the note and accepting it. The success message box
  // then takes the "OK" queued next.
  Dialogs.Answer([source](QWidget* w) {
    auto* d = qobject_cast<QFileDialog*>(w);
    ASSERT_NE(d, nullptr);
    d->selectFile(source);
    static_cast<QDialog*>(d)->accept();
  });
  Dialogs.Answer("OK");
  Action("ImportAttachmen1")->trigger();
  EXPECT_EQ(Dialogs.LastText(), "Successful!");
  // Entry 0 now has an attachment name, which enables Export attachments.
  ASSERT_NE(AttachmentName(0), nullptr);
  OpenMenu("ToolsMenu");
  EXPECT_TRUE(Action("Exportattachments1")->isEnabled());

  const QString target = files.filePath("out.txt");
  // Exports to a new file, whose bytes must equal those imported.
  Dialogs.Answer([target](QWidget* w) {
    auto* d = qobject_cast<QFileDialog*>(w);
    ASSERT_NE(d, nullptr);
    d->selectFile(target);
    static_cast<QDialog*>(d)->accept();
  });
  Action("Exportattachments1")->trigger();
  QFile out(target);
  ASSERT_TRUE(out.open(QIODevice::ReadOnly));
  EXPECT_EQ(out.readAll(), "attached bytes");
}

TEST_F(CommandsTest, OriginalRestore) {
  MakeDictionary("Gốc", {});
  std::string folder = ToDigitForm(*QStringToVni("Gốc"));
  ASSERT_TRUE(OpenDictionary(folder));
  std::vector<TImportSkipped> skipped;
  // The entry is imported and then rewritten, so its current text differs from the imported one
  // and Recover data is enabled.
  ASSERT_TRUE(ImportEntries({{"a", "*original.\r\n", true}}, skipped));
  ASSERT_TRUE(WriteEntryText(0, "*edited.\r\n"));
  CloseDictionary();
  UseDictionary("Gốc");
  Start();
  OpenMenu("ToolsMenu");
  ASSERT_TRUE(Action("RecoverData1")->isEnabled());
  EXPECT_TRUE(Editor()->toPlainText().contains("edited"));
  Dialogs.Answer("Yes");
  Action("RecoverData1")->trigger();
  EXPECT_EQ(Dialogs.LastText(), "Are you sure you want to restore data in \"a\" to the original version?");
  // After "Yes" the imported text is back, and Recover data is disabled because nothing differs
  // any more.
  EXPECT_TRUE(Editor()->toPlainText().contains("original"));
  OpenMenu("ToolsMenu");
  EXPECT_FALSE(Action("RecoverData1")->isEnabled());
}

TEST_F(CommandsTest, PatternSearchSelectsInTheList) {
  Open({{"ab", ""}, {"abc", ""}, {"b", ""}});
  Action("SelectWords1")->trigger();
  TWordsPattern* w = TWordsPattern::Current();
  ASSERT_NE(w, nullptr);
  // While the pattern window is open, Select words is disabled, so only one pattern window exists
  // at a time.
  EXPECT_FALSE(Action("SelectWords1")->isEnabled());
  // Choosing result 1 in the pattern window selects "abc", row 1, in the main list and shows it.
  w->OnSelectEntry(1);
  EXPECT_EQ(WordList()->ItemIndex(), 1);
  EXPECT_EQ(Panel4()->text(), "abc");
  w->close();
  // Lets the window's close be handled before checking that Select words is enabled again.
  QApplication::processEvents();
  EXPECT_TRUE(Action("SelectWords1")->isEnabled());
}

}  // namespace
}  // namespace tudien::test
