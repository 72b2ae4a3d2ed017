// The entries shown, walked with Back and Forward and listed by Lookup > History, across
// dictionaries and another program's changes; a word of the entry view looked up with a
// double click; base forms of a typed word among the suggestions.
#include <QMenu>
#include <QProcess>
#include <QTest>
#include <QTextBrowser>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <filesystem>

#include "MainWindowFixture.h"
#include "dialogs/Choicef.h"
#include "mainwindow/History.h"
#include "search/WordForms.h"

namespace tudien::test {
namespace {

THistoryEntry Entry(const std::string& word, const std::string& folder = "Anh") { return {folder, word, false}; }

// The trail that Back and Forward walk, and the lookups that the menu lists.
TEST(HistoryListTest, BackAndForwardWalkTheTrail) {
  THistory h;
  EXPECT_FALSE(h.CanGoBack());
  EXPECT_FALSE(h.CanGoForward());
  EXPECT_FALSE(h.Back());
  for (const char* w : {"a", "b", "c"}) h.Note(Entry(w));
  h.Note(Entry("c"));  // the current one again: nothing new
  EXPECT_EQ(h.Back(), Entry("b"));
  h.Note(Entry("b"));  // shown where Back went: the trail stays
  EXPECT_TRUE(h.CanGoForward());
  EXPECT_EQ(h.Back(), Entry("a"));
  EXPECT_FALSE(h.CanGoBack());
  EXPECT_EQ(h.Forward(), Entry("b"));
  h.Note(Entry("x", "Viet"));  // a new entry drops what lay ahead
  EXPECT_FALSE(h.CanGoForward());
  EXPECT_EQ(h.Back(), Entry("b"));
  EXPECT_EQ(h.Back(), Entry("a"));
  // Latest first, each once; Back and Forward changed nothing of it.
  const std::vector<THistoryEntry> lookups = {Entry("x", "Viet"), Entry("c"), Entry("b"), Entry("a")};
  EXPECT_EQ(h.Lookups(), lookups);
  h.Note(Entry(""));  // no word: nothing
  EXPECT_EQ(h.Lookups().size(), 4u);
}

// What the window shows may be no entry of the trail: Back goes to the current one first.
TEST(HistoryListTest, BackFromAnEntryOffTheTrailGoesToTheCurrentOne) {
  THistory h;
  EXPECT_FALSE(h.CanGoBackFrom(Entry("z")));
  EXPECT_FALSE(h.BackFrom(Entry("z")));
  h.Note(Entry("a"));
  EXPECT_FALSE(h.CanGoBackFrom(Entry("a")));
  EXPECT_TRUE(h.CanGoBackFrom(Entry("first", "Viet")));
  EXPECT_TRUE(h.CanGoBackFrom(std::nullopt));
  h.Note(Entry("b"));
  EXPECT_EQ(h.BackFrom(Entry("first", "Viet")), Entry("b"));
  EXPECT_EQ(h.BackFrom(Entry("b")), Entry("a"));
  EXPECT_TRUE(h.CanGoForward());
  EXPECT_FALSE(h.CanGoBackFrom(Entry("a")));
}

TEST(HistoryListTest, BothKeepTheLastHundred) {
  THistory h;
  for (int i = 0; i < 250; ++i) h.Note(Entry("w" + std::to_string(i)));
  ASSERT_EQ(h.Lookups().size(), THistory::MaxEntries);
  EXPECT_EQ(h.Lookups().front(), Entry("w249"));
  EXPECT_EQ(h.Lookups().back(), Entry("w150"));
  int back = 0;
  while (h.Back()) ++back;
  EXPECT_EQ(back, 99);
}

TEST(HistoryListTest, TheSavedLineReadsBackAndJunkIsPassedOver) {
  THistory h;
  const std::vector<THistoryEntry> entries = {
      {"Anh", "a;b,c%d", false}, {"Vi\xE6t", " spaced \xC1 ", false}, {"", "everywhere", true}, {"Anh", "=", false}};
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) h.Note(*it);
  const std::string saved = h.SavedLookups();
  EXPECT_EQ(saved.find_first_of("\r\n"), std::string::npos);
  THistory back;
  back.RestoreLookups(saved);
  EXPECT_EQ(back.Lookups(), entries);

  const std::pair<const char*, std::size_t> junk[] = {
      {"", 0}, {";;;", 0}, {"=,Anh", 0}, {"?,Anh,w", 0}, {"=,Anh,%G1", 0}, {"=,Anh,%4", 0},
      {"=,Anh,", 0}, {"=,Anh,w;=,Anh,w", 1}, {"=,Anh,w,x;=,Anh,v", 1}, {"*,,w;=,Anh,%41", 2}};
  for (const auto& [line, count] : junk) {
    THistory j;
    j.RestoreLookups(line);
    EXPECT_EQ(j.Lookups().size(), count) << line;
  }
  std::string many;
  for (int i = 0; i < 300; ++i) many += "=,Anh,w" + std::to_string(i) + ";";
  back.RestoreLookups(many);
  EXPECT_EQ(back.Lookups().size(), THistory::MaxEntries);
}

class HistoryTest : public MainWindowTest {
 protected:
  void Open() {
    MakeDictionary("Anh", {{"cat", "A small animal."},
                           {"dog", "An animal that barks."},
                           {"go", "To move."},
                           {"child", "A young person."},
                           {"good", "Fine."},
                           {"study", "To learn."},
                           {"walk", "The dogs went for a walk with a child."}});
    MakeDictionary("Việt", {{"chó", "Con chó."}, {"mèo", "Con mèo."}});
    UseDictionary("Anh");
    Start();
    Form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
  }
  // The dictionary opened from the book shelf, by its key.
  void OpenFromShelf(const QString& name) {
    PickOnShelf(name);
    QTest::keyClick(Edit1(), Qt::Key_F3);
    ASSERT_TRUE(WaitFor([this] { return Dialogs.Pending() == 0; }));
    ASSERT_EQ(Form->windowTitle(), name);
  }
  void Key(Qt::Key key) {
    // Where a dialog just closed, the window is active again before the user's key.
    if (!Form->isActiveWindow()) {
      Form->activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    }
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : Form.get(), key, Qt::AltModifier);
    QApplication::processEvents();
  }
  // What the window shows: its dictionary, the entry's title, the list's row and the
  // search box.
  void ExpectShown(const QString& dictionary, const QString& word) {
    EXPECT_EQ(Form->windowTitle(), dictionary);
    EXPECT_EQ(Panel4()->text(), word);
    EXPECT_EQ(WordAt(WordList()->ItemIndex()), word);
    EXPECT_EQ(Edit1()->text(), word);
  }
  void ExpectCommands(bool back, bool forward) {
    EXPECT_EQ(Action("Back1")->isEnabled(), back);
    EXPECT_EQ(Button("BackButton")->isEnabled(), back);
    EXPECT_EQ(Action("Forward1")->isEnabled(), forward);
    EXPECT_EQ(Button("ForwardButton")->isEnabled(), forward);
  }
  QStringList HistoryItems() {
    QStringList items;
    OpenMenu("History1");
    for (QAction* a : Menu("History1")->actions()) items << a->text();
    return items;
  }
  // A double click with the mouse on the middle of the first place that shows `text`.
  void DoubleClickOn(const QString& text, Qt::KeyboardModifiers modifiers = {}) {
    const QTextCursor found = Editor()->document()->find(text, 0, QTextDocument::FindWholeWords);
    ASSERT_FALSE(found.isNull()) << text.toStdString();
    QTextCursor middle(Editor()->document());
    middle.setPosition((found.selectionStart() + found.selectionEnd()) / 2);
    QTest::mouseDClick(Editor()->viewport(), Qt::LeftButton, modifiers, Editor()->cursorRect(middle).center());
    QApplication::processEvents();
  }
};

TEST_F(HistoryTest, BackAndForwardWalkTheEntriesShownAcrossDictionaries) {
  Open();
  ExpectCommands(false, false);
  Choose("cat");
  Choose("dog");
  ExpectCommands(true, false);
  Key(Qt::Key_Left);
  ExpectShown("Anh", "cat");
  ExpectCommands(false, true);
  Key(Qt::Key_Right);
  ExpectShown("Anh", "dog");

  // Another dictionary opened shows its first entry, which nobody chose: Back goes to
  // the entry shown before it.
  OpenFromShelf(QString::fromUtf8("Việt"));
  ExpectCommands(true, false);
  Key(Qt::Key_Left);
  ExpectShown("Anh", "dog");
  OpenFromShelf(QString::fromUtf8("Việt"));
  Choose(QString::fromUtf8("mèo"));
  ExpectCommands(true, false);
  Key(Qt::Key_Left);
  ExpectShown("Anh", "dog");
  EXPECT_TRUE(Editor()->toPlainText().startsWith("An animal that barks."));
  Key(Qt::Key_Left);
  ExpectShown("Anh", "cat");
  ExpectCommands(false, true);
  // The tool buttons walk the same way.
  Button("ForwardButton")->click();
  ExpectShown("Anh", "dog");
  Button("ForwardButton")->click();
  ExpectShown(QString::fromUtf8("Việt"), QString::fromUtf8("mèo"));
  EXPECT_EQ(Editor()->toPlainText(), QString::fromUtf8("Con mèo."));
  ExpectCommands(true, false);
}

// The answers of every dictionary are a place on the trail as well.
TEST_F(HistoryTest, BackAndForwardCrossTheAllDictionariesMode) {
  Open();
  Choose("cat");
  QTest::keyClick(Edit1(), Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
  ASSERT_TRUE(Form->EverywhereMode());
  Edit1()->setFocus();
  Edit1()->clear();
  QTest::keyClicks(Edit1(), "dog");
  QTest::keyClick(Edit1(), Qt::Key_Return);
  ASSERT_FALSE(Form->EverywhereMode());
  ExpectShown("Anh", "dog");
  Key(Qt::Key_Left);
  ASSERT_TRUE(Form->EverywhereMode());
  EXPECT_EQ(Edit1()->text(), "dog");
  EXPECT_TRUE(Part<QTextBrowser>("EverywhereView")->toPlainText().contains("An animal that barks."));
  Key(Qt::Key_Left);
  EXPECT_FALSE(Form->EverywhereMode());
  ExpectShown("Anh", "cat");
  Key(Qt::Key_Right);
  EXPECT_TRUE(Form->EverywhereMode());
  Key(Qt::Key_Right);
  EXPECT_FALSE(Form->EverywhereMode());
  ExpectShown("Anh", "dog");
  EXPECT_EQ(HistoryItems(), QStringList({"dog — Anh", "dog — All dictionaries", "cat — Anh"}));
}

// Going to another dictionary asks first about the edit, as the shelf does.
TEST_F(HistoryTest, AnEditIsOfferedForSavingBeforeTheOtherDictionary) {
  Open();
  EditMode();
  Choose("go");
  OpenFromShelf(QString::fromUtf8("Việt"));
  Choose(QString::fromUtf8("chó"));
  Editor()->setFocus();
  Editor()->moveCursor(QTextCursor::End);
  QTest::keyClicks(Editor(), " Woof.");
  Dialogs.FailUnexpected();
  Dialogs.Answer("Yes");
  const std::size_t seen = Dialogs.Seen().size();
  Key(Qt::Key_Left);
  ASSERT_EQ(Dialogs.Seen().size(), seen + 1);
  EXPECT_TRUE(Dialogs.LastText().contains(QString::fromUtf8("chó"))) << Dialogs.LastText().toStdString();
  ExpectShown("Anh", "go");
  Key(Qt::Key_Right);
  EXPECT_EQ(Editor()->toPlainText(), QString::fromUtf8("Con chó. Woof."));
}

// Held by word: rows that another program moved find it, a deleted one is said gone.
TEST_F(HistoryTest, AnEntryIsFoundByItsWordOrSaidGone) {
  Open();
  Choose("dog");
  Choose("cat");
  Choose("go");
  Tool({"import", "--quiet", Root.filePath("+Anh"), "-"}, "aa\tfirst\nab\tsecond\nbb\tthird\n");
  Key(Qt::Key_Left);
  ExpectShown("Anh", "cat");
  EXPECT_EQ(WordList()->ItemIndex(), FindWordRow("cat"));
  EXPECT_EQ(WordList()->ItemIndex(), 3);
  EXPECT_EQ(Editor()->toPlainText(), "A small animal.");

  Dialogs.Answer("Yes");
  QTest::keyClick(Edit1(), Qt::Key_D, Qt::AltModifier);  // Delete
  ASSERT_TRUE(WaitFor([this] { return Dialogs.Pending() == 0; }));
  ASSERT_EQ(FindWordRow("cat"), -1);
  // Back steps over the entry gone, to the one before it, and says what it missed.
  Key(Qt::Key_Left);
  EXPECT_EQ(StatusBar()->currentMessage(), QString::fromUtf8("\"cat\" is no longer in Anh"));
  ExpectShown("Anh", "dog");
}

TEST_F(HistoryTest, TheHistoryMenuListsTheLastLookupsKeptInTheSettings) {
  Open();
  EXPECT_FALSE(Menu("History1")->menuAction()->isEnabled());
  for (const char* w : {"cat", "dog", "go", "cat"}) Choose(w);
  OpenFromShelf(QString::fromUtf8("Việt"));
  Choose(QString::fromUtf8("chó"));
  const QStringList items = {QString::fromUtf8("chó — Việt"), QString::fromUtf8("cat — Anh"),
                             QString::fromUtf8("go — Anh"), QString::fromUtf8("dog — Anh")};
  EXPECT_EQ(HistoryItems(), items);
  Close();

  Start();
  Form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
  EXPECT_TRUE(Menu("History1")->menuAction()->isEnabled());
  ASSERT_EQ(HistoryItems(), items);
  // Chosen with the keyboard, as from the menu bar: Lookup, History, the last item.
  QTest::keyClick(Edit1(), Qt::Key_L, Qt::AltModifier);
  ASSERT_TRUE(WaitFor([this] { return Menu("Search1")->isVisible(); }));
  QTest::keyClick(Menu("Search1"), Qt::Key_H);
  ASSERT_TRUE(WaitFor([this] { return Menu("History1")->isVisible(); }));
  QTest::keyClick(Menu("History1"), Qt::Key_Up);
  QTest::keyClick(Menu("History1"), Qt::Key_Return);
  ASSERT_TRUE(WaitFor([this] { return !Menu("Search1")->isVisible(); }));
  ExpectShown("Anh", "dog");
  EXPECT_EQ(HistoryItems().front(), QString::fromUtf8("dog — Anh"));
}

// A link, followed with the mouse, is an entry shown like any other.
TEST_F(HistoryTest, ALinkFollowedIsOnTheTrail) {
  MakeDictionary("Anh", {{"fiddle", "{\\rtf1\\ansi see {\\field{\\*\\fldinst HYPERLINK \"bword://violin\"}"
                                    "{\\fldrslt violin}}.\\par}"},
                         {"violin", "A bowed instrument."}});
  UseDictionary("Anh");
  Start();
  Form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
  Choose("fiddle");
  const QTextCursor found = Editor()->document()->find("violin");
  ASSERT_FALSE(found.isNull()) << Editor()->toPlainText().toStdString();
  QTextCursor middle(Editor()->document());
  middle.setPosition((found.selectionStart() + found.selectionEnd()) / 2);
  QTest::mouseClick(Editor()->viewport(), Qt::LeftButton, {}, Editor()->cursorRect(middle).center());
  QApplication::processEvents();
  ExpectShown("Anh", "violin");
  Key(Qt::Key_Left);
  ExpectShown("Anh", "fiddle");
}

// A double click on a word of the entry looks it up where the view is read-only, or
// with Ctrl while editing; a plain double click while editing selects the word.
TEST_F(HistoryTest, ADoubleClickOnAWordLooksItUp) {
  Open();
  EditMode();
  Choose("walk");
  ASSERT_FALSE(Editor()->isReadOnly());
  DoubleClickOn("child");
  EXPECT_EQ(Panel4()->text(), "walk");
  EXPECT_EQ(Editor()->textCursor().selectedText(), "child");

  DoubleClickOn("child", Qt::ControlModifier);
  ExpectShown("Anh", "child");
  Key(Qt::Key_Left);
  ExpectShown("Anh", "walk");

  QTest::mouseClick(Button("EditButton"), Qt::LeftButton);
  ASSERT_TRUE(Editor()->isReadOnly());
  const QString before = Editor()->toPlainText();
  DoubleClickOn("with");
  EXPECT_EQ(StatusBar()->currentMessage(), QString::fromUtf8("\"with\" is not in this dictionary"));
  EXPECT_EQ(Panel4()->text(), "walk");
  EXPECT_EQ(Editor()->toPlainText(), before);
  DoubleClickOn("The");
  EXPECT_EQ(Panel4()->text(), "walk");
  if (!search::TWordForms::Installed().Available())
    GTEST_SKIP() << "base forms need hunspell-en-us and wordnet-base (scripts/deps.sh installs them)";
  DoubleClickOn("went");
  ExpectShown("Anh", "go");
}

// Base forms of a word that no entry is, among the suggestions under the search box. The
// lists load on their own thread at the first word that needs them: the window does not
// wait, and the suggestions come once they are in.
TEST_F(HistoryTest, TheBaseFormsOfATypedWordAreSuggested) {
  if (!std::filesystem::exists("/usr/share/hunspell/en_US.dic") || !std::filesystem::exists("/usr/share/wordnet/verb.exc"))
    GTEST_SKIP() << "base forms need hunspell-en-us and wordnet-base (scripts/deps.sh installs them)";
  Open();
  const std::pair<const char*, const char*> cases[] = {
      {"dogs", "dog"}, {"studies", "study"}, {"went", "go"}, {"children", "child"}, {"better", "good"}};
  for (const auto& [typed, base] : cases) {
    SCOPED_TRACE(typed);
    Edit1()->setFocus();
    Edit1()->clear();
    QTest::keyClicks(Edit1(), typed);
    ASSERT_TRUE(WaitFor([this] { return Popup()->isVisible(); }));
    const QString row = QString::fromUtf8("%1 (from %2)").arg(base, typed);
    QStringList rows;
    for (int r = 0; r < Popup()->model()->rowCount(); ++r) rows << Popup()->model()->index(r, 0).data().toString();
    EXPECT_TRUE(rows.contains(row)) << rows.join(" | ").toStdString();
    // On screen, below the box's text.
    EXPECT_GT(Popup()->mapToGlobal(QPoint(0, 0)).y(), Edit1()->mapToGlobal(Edit1()->rect().center()).y());
    QTest::keyClick(Edit1(), Qt::Key_Return);
    EXPECT_EQ(Panel4()->text(), QString::fromUtf8(base));
    EXPECT_FALSE(Popup()->isVisible());
  }
  // A word that is an entry offers nothing.
  Edit1()->clear();
  QTest::keyClicks(Edit1(), "dog");
  QApplication::processEvents();
  EXPECT_FALSE(Popup()->isVisible());
}

}  // namespace
}  // namespace tudien::test
