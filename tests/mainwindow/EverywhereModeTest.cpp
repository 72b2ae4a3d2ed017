// The all-dictionaries mode as the user meets it: turned on from the View menu, the tool
// button or its key, the search box typed into with the Vietnamese keyboard, the groups
// read on screen, and a click or Enter on a group that opens its entry in its own
// dictionary.
#include <QClipboard>
#include <QDialog>
#include <QListWidget>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <fstream>
#include <iterator>

#include "MainWindowFixture.h"
#include "dialogs/Choicef.h"
#include "store/DictionaryRegistry.h"
#include "store/ShelfGroup.h"

namespace tudien::test {
namespace {

class EverywhereModeTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    MakeDictionary("Anh Việt", {{"dog", "con chó"}, {"tiếng", "language"}, {"cat", "con mèo"}});
    MakeDictionary("Việt Việt", {{"tiếng", "âm thanh"}, {"tiền", "money"}});
    MakeDictionary("Words", {{"horse", "ngựa"}});
    UseDictionary("Words");
  }
  void TearDown() override {
    MainWindowTest::TearDown();
    TDictionaryRegistry::Instance().Prune();
  }
  void StartShown() {
    Start();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    Form->activateWindow();
    Edit1()->setFocus();
  }
  QTextBrowser* View() const { return Part<QTextBrowser>("EverywhereView"); }
  QListWidget* List() const { return Part<QListWidget>("EverywhereList"); }
  QLabel* ModePanel() const { return Part<QLabel>("EverywherePanel"); }
  // Keys as the keyboard sends them; the digits compose marks with the Vietnamese keyboard.
  void Type(const QString& ascii) {
    for (QChar c : ascii) QTest::keyClick(Edit1(), c.toLatin1());
  }
  void Retype(const QString& ascii) {
    Edit1()->clear();
    Type(ascii);
  }
  QStringList Rows() const {
    QStringList rows;
    for (int i = 0; i < List()->count(); ++i) rows << List()->item(i)->text();
    return rows;
  }
  QString Shown() const { return View()->toPlainText(); }
  // Where the text first stands in the view, in the view's coordinates.
  QPoint PointOf(const QString& text) {
    QTextCursor found = View()->document()->find(text);
    EXPECT_FALSE(found.isNull()) << text.toStdString();
    QTextCursor at(View()->document());
    at.setPosition(found.selectionStart() + 1);
    View()->setTextCursor(at);
    View()->ensureCursorVisible();
    return View()->cursorRect(at).center();
  }
};

TEST_F(EverywhereModeTest, TheMenuTheButtonAndTheKeySayWhichModeIsOn) {
  StartShown();
  EXPECT_FALSE(Form->EverywhereMode());
  EXPECT_FALSE(View()->isVisible());
  struct TWay {
    const char* Name;
    std::function<void()> Toggle;
  } ways[] = {
      {"the View menu", [this] { Action("Everywhere1")->trigger(); }},
      {"the tool button", [this] { QTest::mouseClick(Button("EverywhereButton"), Qt::LeftButton); }},
      {"the key", [this] { QTest::keyClick(Edit1(), Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier); }},
  };
  for (const TWay& way : ways) {
    SCOPED_TRACE(way.Name);
    way.Toggle();
    ASSERT_TRUE(Form->EverywhereMode());
    EXPECT_TRUE(Action("Everywhere1")->isChecked());
    EXPECT_TRUE(Button("EverywhereButton")->isChecked());
    EXPECT_TRUE(Form->windowTitle().startsWith("All dictionaries"));
    EXPECT_EQ(StatusBar1()->text(), "All dictionaries");
    EXPECT_TRUE(ModePanel()->isVisible());
    EXPECT_TRUE(ModePanel()->text().startsWith("All dictionaries"));
    EXPECT_TRUE(List()->isVisible());
    EXPECT_FALSE(WordList()->isVisible());
    EXPECT_FALSE(Editor()->isVisible());
    // The commands on the shown entry wait for the normal view.
    EXPECT_FALSE(Button("AddButton")->isEnabled());
    EXPECT_FALSE(Action("RenameItem")->isEnabled());
    way.Toggle();
    ASSERT_FALSE(Form->EverywhereMode());
    EXPECT_EQ(Form->windowTitle(), "Words");
    EXPECT_FALSE(ModePanel()->isVisible());
    EXPECT_TRUE(WordList()->isVisible());
    EXPECT_TRUE(Editor()->isVisible());
    EXPECT_TRUE(Button("AddButton")->isEnabled());
  }
}

TEST_F(EverywhereModeTest, TypedWordsAnsweredByEveryDictionaryInTheGroupsOrder) {
  StartShown();
  QTest::keyClick(Edit1(), Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
  ASSERT_TRUE(Form->EverywhereMode());
  // The box keeps the shown entry's word, which every dictionary is asked for at once.
  EXPECT_EQ(Rows(), QStringList{"Words \u2014 horse"});
  Edit1()->clear();
  EXPECT_TRUE(Shown().contains("Type a word"));
  struct TCase {
    QString Keys;   // as typed, the Vietnamese keyboard composing
    QString Typed;  // what the box then holds
    QStringList Rows;
    QStringList Seen;     // texts the view shows
    QStringList Unseen;   // and does not
  } cases[] = {
      {"tie61ng", "tiếng", {"Anh Việt \u2014 tiếng", "Việt Việt \u2014 tiếng"}, {"language", "âm thanh"}, {"money"}},
      {"horse", "horse", {"Words \u2014 horse"}, {"ngựa"}, {"Anh Việt"}},
      // No equal entry: the words like it, the first rendered.
      {"tien", "tien", {"Anh Việt \u2014 tiếng", "Việt Việt \u2014 tiền"}, {"words like it", "money", "tiếng"}, {}},
      {"zebra", "zebra", {}, {"No dictionary of the group has \"zebra\""}, {"Anh Việt"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Keys.toStdString());
    Retype(c.Keys);
    ASSERT_EQ(Edit1()->text(), c.Typed);
    // Words like it may be gathered a turn later.
    ASSERT_TRUE(WaitFor([&] { return !Shown().contains("being gathered"); }));
    EXPECT_EQ(Rows(), c.Rows);
    for (const QString& seen : c.Seen) EXPECT_TRUE(Shown().contains(seen)) << seen.toStdString() << "\n" << Shown().toStdString();
    for (const QString& unseen : c.Unseen) EXPECT_FALSE(Shown().contains(unseen)) << unseen.toStdString();
  }
  // The groups stand in the shelf's order, each under its dictionary's name.
  Retype("tie61ng");
  const QString text = Shown();
  EXPECT_LT(text.indexOf("Anh Việt"), text.indexOf("language"));
  EXPECT_LT(text.indexOf("language"), text.indexOf("Việt Việt"));
  EXPECT_LT(text.indexOf("Việt Việt"), text.indexOf("âm thanh"));
  EXPECT_EQ(ModePanel()->text(), "All dictionaries: 2 of 3 answered");
}

TEST_F(EverywhereModeTest, AClickOrEnterOnAGroupOpensItsEntryInItsOwnDictionary) {
  StartShown();
  Action("Everywhere1")->trigger();
  Retype("tie61ng");
  // A click in the second group's text is a click in text: the mode stays.
  QTest::mouseClick(View()->viewport(), Qt::LeftButton, {}, PointOf("âm thanh"));
  QTest::qWait(QApplication::doubleClickInterval() + 100);
  ASSERT_TRUE(Form->EverywhereMode());
  // A click on its heading opens it, once no second click follows.
  QTest::mouseClick(View()->viewport(), Qt::LeftButton, {}, PointOf("Việt Việt"));
  EXPECT_TRUE(Form->EverywhereMode());
  ASSERT_TRUE(WaitFor([&] { return !Form->EverywhereMode(); }));
  EXPECT_EQ(Form->windowTitle(), "Việt Việt");
  EXPECT_EQ(Panel4()->text(), "tiếng");
  EXPECT_TRUE(Editor()->toPlainText().contains("âm thanh"));
  EXPECT_EQ(WordAt(WordList()->ItemIndex()), "tiếng");
  EXPECT_EQ(Edit1()->text(), "tiếng");

  // Enter in the search box takes the group chosen in the list, the first at first.
  QTest::keyClick(Edit1(), Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
  Retype("dog");
  QTest::keyClick(Edit1(), Qt::Key_Return);
  EXPECT_FALSE(Form->EverywhereMode());
  EXPECT_EQ(Form->windowTitle(), "Anh Việt");
  EXPECT_TRUE(Editor()->toPlainText().contains("con chó"));

  // Down in the search box chooses the next group for Enter.
  QTest::keyClick(Edit1(), Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
  Retype("tie61ng");
  QTest::keyClick(Edit1(), Qt::Key_Down);
  EXPECT_EQ(List()->currentRow(), 1);
  QTest::keyClick(Edit1(), Qt::Key_Return);
  EXPECT_EQ(Form->windowTitle(), "Việt Việt");
  EXPECT_TRUE(Editor()->toPlainText().contains("âm thanh"));

  // A word of the loose list opens that word.
  QTest::keyClick(Edit1(), Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
  Retype("tien");
  ASSERT_TRUE(WaitFor([&] { return !Shown().contains("being gathered"); }));
  QTest::mouseClick(View()->viewport(), Qt::LeftButton, {}, PointOf("tiền"));
  EXPECT_EQ(Form->windowTitle(), "Việt Việt");
  EXPECT_EQ(Panel4()->text(), "tiền");

  // Enter on a row of the list.
  QTest::keyClick(Edit1(), Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
  Retype("horse");
  List()->setFocus();
  QTest::keyClick(List(), Qt::Key_Return);
  EXPECT_EQ(Form->windowTitle(), "Words");
  EXPECT_EQ(Panel4()->text(), "horse");
}

// Turned on while the entry view had the keys, the mode gives them to the search box,
// its word ready to be typed over.
TEST_F(EverywhereModeTest, TheKeysGoToTheSearchBoxWhenTheModeComesOn) {
  StartShown();
  QTest::mouseClick(Editor()->viewport(), Qt::LeftButton);
  ASSERT_EQ(QApplication::focusWidget(), Editor());
  QTest::keyClick(Editor(), Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
  ASSERT_TRUE(Form->EverywhereMode());
  QWidget* keys = QApplication::focusWidget();
  ASSERT_NE(keys, nullptr);
  QTest::keyClicks(keys, "dog");
  EXPECT_EQ(Edit1()->text(), "dog");
  EXPECT_EQ(Rows(), QStringList{"Anh Việt \u2014 dog"});
}

// The entry view is out of sight in the mode, yet may still be open for editing: its
// commands are off, whatever turns them on meanwhile, so that no paste, undo or
// replacement changes an entry the user does not see; they come back with the view.
TEST_F(EverywhereModeTest, TheEntryViewsCommandsWaitForTheView) {
  StartShown();
  EditMode();
  ASSERT_TRUE(Button("EditButton")->isChecked());
  ASSERT_FALSE(Editor()->isReadOnly());
  QApplication::clipboard()->setText("pasted");
  const QString before = Editor()->toPlainText();
  const char* actions[] = {"EditUndoItem", "EditCutItem",     "EditCopyItem",  "EditPasteItem", "Find1",
                           "Replace1",     "GotoLineNumber1", "FilePrintItem", "miEditFont"};
  ASSERT_TRUE(Action("EditPasteItem")->isEnabled());
  ASSERT_TRUE(Action("Replace1")->isEnabled());
  QTest::keyClick(Edit1(), Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
  ASSERT_TRUE(Form->EverywhereMode());
  auto expectOff = [&](const char* when) {
    SCOPED_TRACE(when);
    for (const char* name : actions) EXPECT_FALSE(Action(name)->isEnabled()) << name;
    for (const char* name : {"UndoButton", "CutButton", "CopyButton", "PasteButton", "BoldButton", "LeftAlign",
                             "BulletsButton", "TextColorButton"})
      EXPECT_FALSE(Button(name)->isEnabled()) << name;
    for (const char* name : {"FontName", "FontSize"}) EXPECT_FALSE(Part<QWidget>(name)->isEnabled()) << name;
  };
  expectOff("on entering the mode");
  EXPECT_TRUE(StatusPanel(0)->text().isEmpty()) << "the hidden view's line and column";
  // What would turn Paste on again: the clipboard changes while the mode is on.
  QApplication::clipboard()->setText("pasted again");
  expectOff("after the clipboard changed");
  // The keys of Replace and Paste, and Paste chosen from the Edit menu, reach no hidden
  // editor.
  QTest::keyClick(Edit1(), Qt::Key_F4);
  QTest::keyClick(Edit1(), Qt::Key_V, Qt::ControlModifier);
  QMenu* edit = Menu("EditMenu");
  edit->popup(Form->mapToGlobal(QPoint(0, 0)));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(edit));
  QTest::keyClick(edit, Qt::Key_P);
  if (edit->isVisible()) QTest::keyClick(edit, Qt::Key_Escape);
  QTest::mouseClick(Button("BoldButton"), Qt::LeftButton);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  for (QWidget* w : QApplication::topLevelWidgets())
    EXPECT_FALSE(w != Form.get() && w->isVisible() && qobject_cast<QDialog*>(w)) << w->objectName().toStdString();
  QTest::keyClick(Edit1(), Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
  ASSERT_FALSE(Form->EverywhereMode());
  EXPECT_EQ(Editor()->toPlainText(), before);
  EXPECT_FALSE(Editor()->document()->isModified());
  EXPECT_TRUE(Action("EditPasteItem")->isEnabled());
  EXPECT_TRUE(Button("PasteButton")->isEnabled());
  EXPECT_TRUE(Action("Replace1")->isEnabled());
  EXPECT_TRUE(Action("Find1")->isEnabled());
  EXPECT_TRUE(Button("BoldButton")->isEnabled());
  EXPECT_TRUE(Part<QWidget>("FontName")->isEnabled());
  EXPECT_TRUE(StatusPanel(0)->text().startsWith("Line:"));
}

// A double click on a word of an answer looks that word up in every dictionary, and
// opens no group.
TEST_F(EverywhereModeTest, ADoubleClickOnAWordLooksItUpEverywhere) {
  StartShown();
  Action("Everywhere1")->trigger();
  Retype("tie61ng");
  QTest::mouseDClick(View()->viewport(), Qt::LeftButton, {}, PointOf("language"));
  ASSERT_TRUE(WaitFor([&] { return Edit1()->text() == "language"; }));
  QTest::qWait(QApplication::doubleClickInterval() + 100);
  EXPECT_TRUE(Form->EverywhereMode());
  EXPECT_TRUE(Form->windowTitle().startsWith("All dictionaries"));
  EXPECT_TRUE(Shown().contains("No dictionary of the group has \"language\"")) << Shown().toStdString();
}

TEST_F(EverywhereModeTest, ALockedDictionaryIsSkippedAndNamedUntilItsPasswordIsGiven) {
  MakeDictionary("Kín", {{"dog", "chó kín"}}, "pw");
  StartShown();
  Action("Everywhere1")->trigger();
  Retype("dog");
  EXPECT_EQ(Rows(), QStringList{"Anh Việt \u2014 dog"});
  EXPECT_TRUE(Shown().contains("locked by a password not given in this run: Kín")) << Shown().toStdString();
  EXPECT_FALSE(Shown().contains("chó kín"));
  // Opened once with its password, it takes part.
  Action("Everywhere1")->trigger();
  Close();
  SetSetting("Options", "Dictionary", *QStringToVni("Kín"));
  Dialogs.Answer([](QWidget* prompt) {
    QLineEdit* box = prompt->findChild<QLineEdit*>("Password");
    box->setText("pw");
    TModalAnswerer::Click(prompt, "BitBtn1");
  });
  StartShown();
  ASSERT_EQ(Form->windowTitle(), "Kín");
  Action("Everywhere1")->trigger();
  Retype("dog");
  EXPECT_EQ(Rows(), (QStringList{"Anh Việt \u2014 dog", "Kín \u2014 dog"}));
  EXPECT_TRUE(Shown().contains("chó kín"));
  EXPECT_FALSE(Shown().contains("locked"));
}

TEST_F(EverywhereModeTest, TheGroupDialogChoosesTheDictionariesAndTheirOrder) {
  MakeDictionary("Zed", {{"horse", "zed horse"}});
  StartShown();
  Dialogs.Answer([](QWidget* dialog) {
    auto* list = dialog->findChild<QListWidget*>("GroupList");
    ASSERT_EQ(list->count(), 4);
    EXPECT_EQ(list->item(0)->text(), "Anh Việt");
    // Words first, Anh Việt left out.
    list->setCurrentRow(2);
    QTest::mouseClick(dialog->findChild<QToolButton*>("UpButton"), Qt::LeftButton);
    QTest::mouseClick(dialog->findChild<QToolButton*>("UpButton"), Qt::LeftButton);
    list->item(1)->setCheckState(Qt::Unchecked);
    TModalAnswerer::Click(dialog, "OK");
  });
  Action("DictionaryGroup1")->trigger();
  EXPECT_EQ(Dialogs.Pending(), 0u);
  Action("Everywhere1")->trigger();
  Retype("horse");
  EXPECT_EQ(Rows(), (QStringList{"Words \u2014 horse", "Zed \u2014 horse"}));
  Retype("dog");
  ASSERT_TRUE(WaitFor([&] { return !Shown().contains("being gathered"); }));
  EXPECT_EQ(Rows(), QStringList{});
  EXPECT_TRUE(Shown().contains("No dictionary of the group has \"dog\""));
  EXPECT_EQ(ModePanel()->text(), "All dictionaries: 0 of 3 answered");
}

TEST_F(EverywhereModeTest, AnotherDictionaryOpenedFromTheShelfIsShownInTheNormalView) {
  StartShown();
  Action("Everywhere1")->trigger();
  Retype("dog");
  Dialogs.Answer([](QWidget* w) {
    auto* shelf = qobject_cast<TChoiceForm*>(w);
    ASSERT_NE(shelf, nullptr);
    auto found = shelf->ListBox1->findItems("Anh Việt", Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    shelf->ListBox1->setCurrentItem(found.front());
    shelf->BtnSelect->click();
  });
  Action("OpenDictionary1")->trigger();
  EXPECT_FALSE(Form->EverywhereMode());
  EXPECT_EQ(Form->windowTitle(), "Anh Việt");
  EXPECT_TRUE(WordList()->isVisible());
  EXPECT_TRUE(Editor()->isVisible());
  EXPECT_FALSE(ModePanel()->isVisible());
}

// Another process adds words while the window runs: the next question sees them, both
// in a dictionary that was empty when first asked and in one whose first answer was a miss.
TEST_F(EverywhereModeTest, WordsThatAnotherProcessAddsAreAnsweredAtTheNextQuestion) {
  MakeDictionary("Empty", {});
  StartShown();
  Action("Everywhere1")->trigger();
  Retype("abc");
  ASSERT_TRUE(WaitFor([&] { return !Shown().contains("being gathered"); }));
  EXPECT_TRUE(Rows().isEmpty());
  Tool({"import", "--quiet", Root.filePath("+Empty"), "-"}, "abc\tfrom the empty one\n");
  Tool({"import", "--quiet", Root.filePath("+Words"), "-"}, "abc\tfrom words\n");
  Retype("abc");
  ASSERT_TRUE(WaitFor([&] { return !Shown().contains("being gathered"); }));
  QStringList rows = Rows();
  rows.sort();
  EXPECT_EQ(rows, (QStringList{"Empty \u2014 abc", "Words \u2014 abc"}));
  EXPECT_TRUE(Shown().contains("from the empty one"));
  EXPECT_TRUE(Shown().contains("from words"));
  // The normal view, which holds the same dictionary, takes the change up too.
  Action("Everywhere1")->trigger();
  Retype("abc");
  QTest::keyClick(Edit1(), Qt::Key_Return);
  EXPECT_TRUE(Editor()->toPlainText().contains("from words")) << Editor()->toPlainText().toStdString();
}

// A text that cannot be read shows the reason under its dictionary's heading, and the
// other answers stand as they are.
TEST_F(EverywhereModeTest, ADamagedTextIsShownWithItsReason) {
  MakeDictionary("Broken", {{"tiếng", QString("a text long enough to be damaged ").repeated(20)}});
  {
    const std::string file = Root.filePath("+Broken/qduser.dic").toStdString();
    std::fstream user(file, std::ios::in | std::ios::out | std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(user)), {});
    ASSERT_GT(bytes.size(), 40u);
    for (std::size_t at = bytes.size() / 2; at < bytes.size(); ++at) bytes[at] = static_cast<char>(~bytes[at]);
    user.seekp(0);
    user.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  StartShown();
  Action("Everywhere1")->trigger();
  Retype("tie61ng");
  ASSERT_TRUE(WaitFor([&] { return !Shown().contains("being gathered"); }));
  const QString text = Shown();
  EXPECT_TRUE(Rows().contains("Broken \u2014 tiếng")) << Rows().join(" | ").toStdString();
  const int heading = text.indexOf("Broken");
  ASSERT_GE(heading, 0) << text.toStdString();
  EXPECT_TRUE(text.indexOf("The text cannot be read", heading) > heading) << text.toStdString();
  EXPECT_TRUE(text.contains("language"));
  EXPECT_TRUE(text.contains("âm thanh"));
}

// A group of many dictionaries with long entries: the view lays out a bounded part of
// them, each one past it shows its heading, and its entry opens from there.
TEST_F(EverywhereModeTest, ABigGroupShowsABoundedPartAndOpensTheRest) {
  const QString longText = QString("a long definition of many words ").repeated(400);  // 12,800 characters
  QStringList names;
  for (int i = 0; i < 30; ++i) {
    names << QString("Long %1%2").arg(QChar('a' + i / 26)).arg(QChar('a' + i % 26));
    MakeDictionary(names.back(), {{"zebra", longText + names.back()}});
  }
  StartShown();
  Action("Everywhere1")->trigger();
  Retype("zebra");
  ASSERT_EQ(Rows().size(), 30);
  const QString text = Shown();
  EXPECT_LT(text.size(), 30 * longText.size() * 2 / 3);
  EXPECT_TRUE(text.contains(names.front() + "\n" + longText.left(40)));
  EXPECT_TRUE(text.contains(names.back() + "\nNot shown here")) << text.right(300).toStdString();
  // The last one, from the list.
  List()->setFocus();
  List()->setCurrentRow(29);
  QTest::keyClick(List(), Qt::Key_Return);
  EXPECT_FALSE(Form->EverywhereMode());
  EXPECT_EQ(Form->windowTitle(), names.back());
  EXPECT_TRUE(Editor()->toPlainText().endsWith(names.back()));
}

// A dictionary made by the tool with a name its folder holds only in part: the shelf,
// the title and the answers show the name it was made with.
TEST_F(EverywhereModeTest, ADictionaryShowsTheNameItWasMadeWith) {
  Tool({"create", Root.filePath("+Devil"), "Devil's Dictionary"});
  Tool({"import", "--quiet", Root.filePath("+Devil"), "-"}, "horse\ta beast\n");
  StartShown();
  PickOnShelf("Devil's Dictionary");
  QTest::keyClick(Form.get(), Qt::Key_F3);
  EXPECT_EQ(Form->windowTitle(), "Devil's Dictionary");
  Action("Everywhere1")->trigger();
  Retype("horse");
  EXPECT_TRUE(Rows().contains("Devil's Dictionary \u2014 horse")) << Rows().join(" | ").toStdString();
}

TEST_F(EverywhereModeTest, LookUpEverywhereShowsTheWordInTheMode) {
  StartShown();
  Form->LookUpEverywhere("tiền");
  EXPECT_TRUE(Form->EverywhereMode());
  EXPECT_EQ(Edit1()->text(), "tiền");
  EXPECT_EQ(Rows(), QStringList{"Việt Việt \u2014 tiền"});
}

}  // namespace
}  // namespace tudien::test
