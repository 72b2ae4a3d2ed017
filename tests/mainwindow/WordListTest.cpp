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
    MakeDictionary("Thử", {{"abc", "*abc text.\r\n"}, {"abd", "*abd text.\r\n"}, {"ba", "*ba text.\r\n"},
                           {"bà", "*bà text.\r\n"}, {"ca", "*ca text.\r\n"}});
    UseDictionary("Thử");
    Start();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
  }
  void Type(const QString& text) {
    Form->Edit1->setFocus();
    Form->Edit1->setText(text);
    QApplication::processEvents();
  }
};

TEST_F(WordListTest, SearchMovesTheSelectionWithoutLoading) {
  const struct {
    const char* Typed;
    int Row;
  } cases[] = {{"ab", 0}, {"abd", 1}, {"abx", 1}, {"b", 2}, {"bà", 3}, {"c", 4}, {"z", 4}, {"", 0}, {"A", 0}};
  for (const auto& c : cases) {
    Type(QString::fromUtf8(c.Typed));
    EXPECT_EQ(Form->WordList->ItemIndex(), c.Row) << c.Typed;
    EXPECT_EQ(Form->CurrentEntry, 0) << c.Typed;  // the editor keeps entry 0
    EXPECT_EQ(Form->Panel4->text(), "abc");
  }
  Type("ba");
  QTest::keyClick(Form->Edit1, Qt::Key_Return);
  EXPECT_EQ(Form->CurrentEntry, 2);
  EXPECT_EQ(Form->Panel4->text(), "ba");
  EXPECT_TRUE(Form->Editor->toPlainText().contains("ba text"));
  EXPECT_EQ(Form->StatusBar1->text(), "3 / 5");
}

TEST_F(WordListTest, TypedMatchIsDrawnInLimeOnce) {
  Form->Edit1->setText("ab");
  EXPECT_TRUE(Form->FSearchTyped);
  QImage shot = Form->WordList->viewport()->grab().toImage();
  EXPECT_FALSE(Form->FSearchTyped);
  // Somewhere in the selected row the typed part shows in lime.
  QRect row = Form->WordList->visualRect(Form->WordList->Model()->index(0));
  bool lime = false;
  for (int y = row.top(); y <= row.bottom() && !lime; ++y)
    for (int x = row.left(); x <= row.right() && !lime; ++x) lime = shot.pixelColor(x, y) == QColor(0, 255, 0);
  EXPECT_TRUE(lime);
  // The next drawing shows the row without it.
  shot = Form->WordList->viewport()->grab().toImage();
  lime = false;
  for (int y = row.top(); y <= row.bottom() && !lime; ++y)
    for (int x = row.left(); x <= row.right() && !lime; ++x) lime = shot.pixelColor(x, y) == QColor(0, 255, 0);
  EXPECT_FALSE(lime);
}

TEST_F(WordListTest, ClickShowsTheEntryAndTheCurrentRowIsNotReloaded) {
  QRect row3 = Form->WordList->visualRect(Form->WordList->Model()->index(3));
  QTest::mouseClick(Form->WordList->viewport(), Qt::LeftButton, {}, row3.center());
  EXPECT_EQ(Form->CurrentEntry, 3);
  EXPECT_EQ(Form->Edit1->text(), "bà");  // a click on the list fills the search box
  EXPECT_EQ(Form->StatusBar1->text(), "4 / 5");
  Form->Editor->setPlainText("changed on screen");
  QTest::mouseClick(Form->WordList->viewport(), Qt::LeftButton, {}, row3.center());
  EXPECT_EQ(Form->Editor->toPlainText(), "changed on screen");
}

TEST_F(WordListTest, TypingInTheListSelectsAndShows) {
  Form->WordList->setFocus();
  QTest::keyClicks(Form->WordList, "c");
  EXPECT_EQ(Form->WordList->ItemIndex(), 4);
  EXPECT_EQ(Form->CurrentEntry, 4);
  QTest::keyClick(Form->WordList, Qt::Key_Up);
  EXPECT_EQ(Form->CurrentEntry, 3);
}

TEST_F(WordListTest, AttachmentMarkOnSelectedAndOtherRows) {
  ASSERT_TRUE(DictionaryIsOpen());
  QTemporaryDir files;
  QString path = files.filePath("note.txt");
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("x");
  f.close();
  ASSERT_TRUE(ImportAttachment(0, path.toStdString()));
  ASSERT_TRUE(ImportAttachment(2, path.toStdString()));
  auto markShown = [this](int rowIndex) {
    QImage shot = Form->WordList->viewport()->grab().toImage();
    QRect row = Form->WordList->visualRect(Form->WordList->Model()->index(rowIndex));
    // The clip's spine: column 2 of the mark, drawn at the row's left + 2, 3 pixels down.
    return shot.pixelColor(row.left() + 4, row.top() + 3 + 6) == QColor(64, 64, 64);
  };
  EXPECT_TRUE(markShown(0));  // selected
  EXPECT_TRUE(markShown(2));
  EXPECT_FALSE(markShown(1));
}

TEST_F(WordListTest, HoverShowsTheWordInTheStatusBar) {
  QRect row2 = Form->WordList->visualRect(Form->WordList->Model()->index(2));
  QTest::mouseMove(Form->WordList->viewport(), row2.center());
  Form->WordsListMouseMove(row2.center());
  EXPECT_EQ(Form->StatusBar->currentMessage(), "ba");
  EXPECT_TRUE(Form->WordList->toolTip().isEmpty());
}

TEST_F(WordListTest, SearchBoxMovesWithTheWordList) {
  // Hidden list, option off: no search box anywhere.
  Form->Wordlist1->setChecked(false);
  Form->Wordlist1Click();
  EXPECT_FALSE(Form->Panel1->isVisible());
  EXPECT_FALSE(Form->Edit1->isVisible());
  Form->View1Click();
  EXPECT_TRUE(Form->SearchTextEdit1->isEnabled());
  Form->SearchTextEdit1->setChecked(true);
  Form->SearchTextEdit1Click();
  EXPECT_EQ(Form->Edit1->parentWidget(), Form->StatusBar);
  EXPECT_TRUE(Form->Edit1->isVisible());
  EXPECT_EQ(Form->StatusPanels[0]->text(), "Search Text");
  // Searching still works from there.
  Form->Edit1->setText("ca");
  EXPECT_EQ(Form->WordList->ItemIndex(), 4);
  Form->Wordlist1->setChecked(true);
  Form->Wordlist1Click();
  EXPECT_EQ(Form->Edit1->parentWidget(), Form->Panel2);
  EXPECT_TRUE(Form->Edit1->isVisible());
  EXPECT_FALSE(Form->SearchTextEdit1->isChecked());
  Form->View1Click();
  EXPECT_FALSE(Form->SearchTextEdit1->isEnabled());
}

TEST_F(WordListTest, ToolBarToggle) {
  Form->ToolsBar1->setChecked(false);
  Form->ToolsBar1Click();
  EXPECT_FALSE(Form->ToolBar->isVisible());
  Form->View1Click();
  EXPECT_FALSE(Form->ToolsBar1->isChecked());
}

}  // namespace
}  // namespace tudien::test
