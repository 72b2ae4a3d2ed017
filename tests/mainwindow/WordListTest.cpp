/*
 * Drives the main window's word list and checks how the list, search box, editor and status bar
 * respond to keys, clicks, typing and screen grabs. WordListTest's SetUp builds a five-word
 * dictionary, selects it, starts the form and waits until it is shown, so every case begins with
 * entry 0 in the editor. LongWordListTest builds its own eighty-word dictionary inside its one
 * test. Results are read back through fixture accessors such as WordList, Edit1, ShownEntry,
 * Panel4 and the status panels.
 */
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QStatusBar>
#include <QTest>
#include <QTextEdit>
#include <QToolBar>

#include "MainWindowFixture.h"
#include "widgets/WordListBox.h"

namespace tudien::test {
namespace {

class WordListTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    // The words are in the order the expected rows rely on: rows 0 to 4 are abc, abd, ba, bà and
    // ca, so "bà" comes directly after "ba".
    MakeDictionary("Thử", {{"abc", "*abc text.\r\n"}, {"abd", "*abd text.\r\n"}, {"ba", "*ba text.\r\n"},
                           {"bà", "*bà text.\r\n"}, {"ca", "*ca text.\r\n"}});
    UseDictionary("Thử");
    Start();
    // Later steps grab the viewport and click at visualRect positions, which only make sense once
    // the window is actually shown.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
  }
  void Type(const QString& text) {
    Edit1()->setFocus();
    Edit1()->setText(text);
    // Processing events lets the search box's reaction run before the test reads the list's
    // selection.
    QApplication::processEvents();
  }
};

// A list longer than its window: the row chosen with the keys is always wholly in view,
// whatever height leaves a part of a row at the bottom.
class LongWordListTest : public MainWindowTest {};

TEST_F(LongWordListTest, TheChosenRowIsNeverCutAtTheBottom) {
  std::vector<std::pair<QString, QString>> entries;
  // Eighty rows, word00 to word79, are far more than a 400-pixel window shows, so forty steps down
  // must scroll the list.
  for (int i = 0; i < 80; ++i) entries.emplace_back(QString("word%1").arg(i, 2, 10, QChar('0')), "text");
  MakeDictionary("Long", entries);
  UseDictionary("Long");
  Start();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
  TVirtualListBox* list = WordList();
  for (int extra = 0; extra < 3; ++extra) {
    // The check is repeated at heights of 400, 407 and 414 pixels, so the viewport's bottom edge
    // lands at different places within a row.
    Form->resize(700, 400 + extra * 7);
    QApplication::processEvents();
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Home);
    for (int step = 0; step < 40; ++step) {
      QTest::keyClick(list, Qt::Key_Down);
      // visualRect is in viewport coordinates, so containment in viewport()->rect() means the
      // whole row is visible, not just its top edge.
      const QRect row = list->visualRect(list->Model()->index(list->ItemIndex()));
      ASSERT_TRUE(list->viewport()->rect().contains(row))
          << "height " << list->viewport()->height() << ", row " << list->ItemIndex() << " at " << row.top();
    }
  }
}

TEST_F(WordListTest, SearchMovesTheSelectionWithoutLoading) {
  // Each case pairs typed text with the row the list should select. "abx" lies between words and
  // stays on abd, "z" is past every word and stays on the last row, an empty box goes back to row
  // 0, and "A" finds abc regardless of case.
  const struct {
    const char* Typed;
    int Row;
  } cases[] = {{"ab", 0}, {"abd", 1}, {"abx", 1}, {"b", 2}, {"bà", 3}, {"c", 4}, {"z", 4}, {"", 0}, {"A", 0}};
  for (const auto& c : cases) {
    Type(QString::fromUtf8(c.Typed));
    EXPECT_EQ(WordList()->ItemIndex(), c.Row) << c.Typed;
    EXPECT_EQ(ShownEntry(), 0) << c.Typed;  // the editor keeps entry 0
    // The word panel still shows "abc", the loaded entry, because typing only moves the selection.
    EXPECT_EQ(Panel4()->text(), "abc");
  }
  Type("ba");
  // Return in the search box is what loads the selected row. After it, the editor, word panel and
  // status bar all follow row 2, and the status shows it one-based as "3 / 5".
  QTest::keyClick(Edit1(), Qt::Key_Return);
  EXPECT_EQ(ShownEntry(), 2);
  EXPECT_EQ(Panel4()->text(), "ba");
  EXPECT_TRUE(Editor()->toPlainText().contains("ba text"));
  EXPECT_EQ(StatusBar1()->text(), "3 / 5");
}

TEST_F(WordListTest, TypedMatchIsDrawnInLimeOnce) {
  // The text is set with no event processing and the viewport is grabbed at once. The test expects
  // the typed prefix in pure green on this first drawing.
  Edit1()->setText("ab");
  QImage shot = WordList()->viewport()->grab().toImage();
  // Somewhere in the selected row the typed part shows in lime.
  QRect row = WordList()->visualRect(WordList()->Model()->index(0));
  bool lime = false;
  for (int y = row.top(); y <= row.bottom() && !lime; ++y)
    for (int x = row.left(); x <= row.right() && !lime; ++x) lime = shot.pixelColor(x, y) == QColor(0, 255, 0);
  EXPECT_TRUE(lime);
  // The next drawing shows the row without it.
  shot = WordList()->viewport()->grab().toImage();
  lime = false;
  for (int y = row.top(); y <= row.bottom() && !lime; ++y)
    for (int x = row.left(); x <= row.right() && !lime; ++x) lime = shot.pixelColor(x, y) == QColor(0, 255, 0);
  EXPECT_FALSE(lime);
}

TEST_F(WordListTest, ClickShowsTheEntryAndTheCurrentRowIsNotReloaded) {
  QRect row3 = WordList()->visualRect(WordList()->Model()->index(3));
  // A click on row 3 loads entry 3, and the status bar counts it one-based as "4 / 5".
  QTest::mouseClick(WordList()->viewport(), Qt::LeftButton, {}, row3.center());
  EXPECT_EQ(ShownEntry(), 3);
  EXPECT_EQ(Edit1()->text(), "bà");  // a click on the list fills the search box
  EXPECT_EQ(StatusBar1()->text(), "4 / 5");
  // The editor text is changed before the same row is clicked again. If the current row were
  // reloaded, this text would be overwritten.
  Editor()->setPlainText("changed on screen");
  QTest::mouseClick(WordList()->viewport(), Qt::LeftButton, {}, row3.center());
  EXPECT_EQ(Editor()->toPlainText(), "changed on screen");
}

TEST_F(WordListTest, TypingInTheListSelectsAndShows) {
  WordList()->setFocus();
  // Typing into the focused list jumps to "ca" at row 4 and loads it at once, unlike the search
  // box. Up then loads row 3 as well.
  QTest::keyClicks(WordList(), "c");
  EXPECT_EQ(WordList()->ItemIndex(), 4);
  EXPECT_EQ(ShownEntry(), 4);
  QTest::keyClick(WordList(), Qt::Key_Up);
  EXPECT_EQ(ShownEntry(), 3);
}

TEST_F(WordListTest, AttachmentMarkOnSelectedAndOtherRows) {
  ASSERT_TRUE(DictionaryIsOpen());
  QTemporaryDir files;
  QString path = files.filePath("note.txt");
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("x");
  f.close();
  // Only entries 0 and 2 get an attachment, so row 1 serves as the row without one.
  ASSERT_TRUE(ImportAttachment(0, path.toStdString()));
  ASSERT_TRUE(ImportAttachment(2, path.toStdString()));
  auto markShown = [this](int rowIndex) {
    QImage shot = WordList()->viewport()->grab().toImage();
    QRect row = WordList()->visualRect(WordList()->Model()->index(rowIndex));
    // The clip's spine: column 2 of the mark, drawn at the row's left + 2, 3 pixels down.
    return shot.pixelColor(row.left() + 4, row.top() + 3 + 6) == QColor(64, 64, 64);
  };
  // Row 0 is the selected row, so the mark must also show over the selection's colouring.
  EXPECT_TRUE(markShown(0));  // selected
  EXPECT_TRUE(markShown(2));
  EXPECT_FALSE(markShown(1));
}

TEST_F(WordListTest, HoverShowsTheWordInTheStatusBar) {
  QRect row2 = WordList()->visualRect(WordList()->Model()->index(2));
  // The pointer moves over the row, as the platform reports it.
  QMouseEvent move(QEvent::MouseMove, row2.center(), WordList()->viewport()->mapToGlobal(row2.center()), Qt::NoButton,
                   Qt::NoButton, Qt::NoModifier);
  // sendEvent delivers the move synchronously, so the status message can be read right away. The
  // empty tooltip shows the word goes to the status bar only.
  QApplication::sendEvent(WordList()->viewport(), &move);
  EXPECT_EQ(StatusBar()->currentMessage(), "ba");
  EXPECT_TRUE(WordList()->toolTip().isEmpty());
}

TEST_F(WordListTest, SearchBoxMovesWithTheWordList) {
  // Hidden list, option off: no search box anywhere.
  ASSERT_TRUE(Action("Wordlist1")->isChecked());
  // With the search-text option unchecked, hiding the word list hides Panel1 and the search box
  // with it.
  Action("Wordlist1")->trigger();
  EXPECT_FALSE(Panel1()->isVisible());
  EXPECT_FALSE(Edit1()->isVisible());
  OpenMenu("View1");
  // The search-text option is expected to be enabled while the list is hidden and disabled once it
  // is shown again.
  EXPECT_TRUE(Action("SearchTextEdit1")->isEnabled());
  ASSERT_FALSE(Action("SearchTextEdit1")->isChecked());
  Action("SearchTextEdit1")->trigger();
  // With the option on, the search box moves into the status bar, and panel 0 is labelled "Search
  // Text".
  EXPECT_EQ(Edit1()->parentWidget(), StatusBar());
  EXPECT_TRUE(Edit1()->isVisible());
  EXPECT_EQ(StatusPanel(0)->text(), "Search Text");
  // Searching still works from there.
  Edit1()->setText("ca");
  // From the status bar, setting the text alone still moves the selection to "ca" at row 4.
  EXPECT_EQ(WordList()->ItemIndex(), 4);
  Action("Wordlist1")->trigger();
  // Showing the list again moves the box back into Panel2 and clears the option.
  EXPECT_EQ(Edit1()->parentWidget(), Panel2());
  EXPECT_TRUE(Edit1()->isVisible());
  EXPECT_FALSE(Action("SearchTextEdit1")->isChecked());
  OpenMenu("View1");
  EXPECT_FALSE(Action("SearchTextEdit1")->isEnabled());
}

TEST_F(WordListTest, ToolBarToggle) {
  ASSERT_TRUE(Action("ToolsBar1")->isChecked());
  Action("ToolsBar1")->trigger();
  // Triggering the checked ToolsBar1 action hides the toolbar and leaves the action unchecked.
  EXPECT_FALSE(ToolBar()->isVisible());
  OpenMenu("View1");
  EXPECT_FALSE(Action("ToolsBar1")->isChecked());
}

}  // namespace
}  // namespace tudien::test
