// The main window's commands as a new user gives them: through the menus, the shortcuts
// and real key presses and mouse moves, looking afterwards at what the window shows.
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include "MainWindowFixture.h"
#include "dialogs/CdAdd.h"
#include "widgets/QDKeyboard.h"
#include "widgets/WordListBox.h"

namespace tudien::test {
namespace {

class FirstHourMainWindowTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    MakeDictionary("Thử", {{"an", "*an.\r\n-one.\r\n-two.\r\n"}, {"ba", "*ba.\r\n"}, {"ca", "*ca.\r\n"}});
    UseDictionary("Thử");
    Start();
    Activate();
    EditMode();
  }
  void Activate() {
    Form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    ASSERT_TRUE(WaitFor([this] { return QApplication::activeWindow() == Form.get(); }));
  }
  // Alt and the menu's underlined letter, as on the menu bar.
  void OpenMenu(Qt::Key letter, QMenu* menu) {
    QTest::keyClick(Form.get(), letter, Qt::AltModifier);
    ASSERT_TRUE(WaitFor([menu] { return menu->isVisible(); })) << menu->objectName().toStdString();
  }
  // The underlined letter of an item in an open menu.
  void Choose(QMenu* menu, Qt::Key letter) {
    QTest::keyClick(menu, letter);
    ASSERT_TRUE(WaitFor([menu] { return !menu->isVisible(); }));
  }
  void ClickIntoEditor() {
    QTest::mouseClick(Editor()->viewport(), Qt::LeftButton, {}, QPoint(4, 4));
    ASSERT_EQ(QApplication::focusWidget(), Editor());
  }
  void ClickIntoSearchBox() {
    QTest::mouseClick(Edit1(), Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), Edit1());
  }
  bool OneByteTicked() {
    EXPECT_NE(Action("VNI1byte1")->isChecked(), Action("VNI2bytes1")->isChecked());
    return Action("VNI1byte1")->isChecked() && QDKeyboard1()->CharSet() == VniAscii;
  }
  bool TwoBytesTicked() {
    EXPECT_NE(Action("VNI1byte1")->isChecked(), Action("VNI2bytes1")->isChecked());
    return Action("VNI2bytes1")->isChecked() && QDKeyboard1()->CharSet() == VniAnsi;
  }
};

TEST_F(FirstHourMainWindowTest, AltWHidesAndShowsTheWordList) {
  ASSERT_TRUE(Panel1()->isVisible());
  QTest::keyClick(Form.get(), Qt::Key_W, Qt::AltModifier);
  EXPECT_FALSE(Panel1()->isVisible());
  EXPECT_FALSE(Edit1()->isVisible());
  EXPECT_FALSE(Action("Wordlist1")->isChecked());
  QTest::keyClick(Form.get(), Qt::Key_W, Qt::AltModifier);
  EXPECT_TRUE(Panel1()->isVisible());
  EXPECT_TRUE(Edit1()->isVisible());
  EXPECT_TRUE(Action("Wordlist1")->isChecked());
  // From the menu as well.
  OpenMenu(Qt::Key_V, Menu("View1"));
  Choose(Menu("View1"), Qt::Key_W);
  EXPECT_FALSE(Panel1()->isVisible());
}

TEST_F(FirstHourMainWindowTest, TheToolBarItemHidesAndShowsTheToolBar) {
  ASSERT_TRUE(ToolBar()->isVisible());
  QTest::keyClick(Form.get(), Qt::Key_B, Qt::AltModifier);
  EXPECT_FALSE(ToolBar()->isVisible());
  QTest::keyClick(Form.get(), Qt::Key_B, Qt::AltModifier);
  EXPECT_TRUE(ToolBar()->isVisible());
  OpenMenu(Qt::Key_V, Menu("View1"));
  EXPECT_TRUE(Action("ToolsBar1")->isChecked());
  Choose(Menu("View1"), Qt::Key_B);
  EXPECT_FALSE(ToolBar()->isVisible());
  OpenMenu(Qt::Key_V, Menu("View1"));
  EXPECT_FALSE(Action("ToolsBar1")->isChecked());
  Choose(Menu("View1"), Qt::Key_B);
  EXPECT_TRUE(ToolBar()->isVisible());
}

// The search box goes into the editor's status bar and back; back in the pane, the
// caret panel shows the caret again.
TEST_F(FirstHourMainWindowTest, SearchTextEditMovesTheSearchBoxAndBack) {
  ClickIntoEditor();
  QTest::keyClick(Editor(), Qt::Key_Down);
  ASSERT_EQ(StatusPanel(0)->text(), "Line:   2   Col:   1");
  OpenMenu(Qt::Key_V, Menu("View1"));
  EXPECT_FALSE(Action("SearchTextEdit1")->isEnabled());  // only while the word list is hidden
  QTest::keyClick(Menu("View1"), Qt::Key_Escape);

  QTest::keyClick(Form.get(), Qt::Key_W, Qt::AltModifier);
  OpenMenu(Qt::Key_V, Menu("View1"));
  ASSERT_TRUE(Action("SearchTextEdit1")->isEnabled());
  Choose(Menu("View1"), Qt::Key_S);
  EXPECT_TRUE(Action("SearchTextEdit1")->isChecked());
  EXPECT_EQ(Edit1()->parentWidget(), StatusBar());
  EXPECT_TRUE(Edit1()->isVisible());
  EXPECT_EQ(StatusPanel(0)->text(), "Search Text");
  EXPECT_EQ(QApplication::focusWidget(), Edit1());
  // Searching works from there.
  QTest::keyClick(Edit1(), Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(Edit1(), "ca");
  QTest::keyClick(Edit1(), Qt::Key_Return);
  EXPECT_EQ(Panel4()->text(), "ca");

  // Ticked again: back beside the hidden list, so nowhere to be seen.
  OpenMenu(Qt::Key_V, Menu("View1"));
  Choose(Menu("View1"), Qt::Key_S);
  EXPECT_FALSE(Action("SearchTextEdit1")->isChecked());
  EXPECT_EQ(Edit1()->parentWidget(), Panel2());
  EXPECT_FALSE(Edit1()->isVisible());
  EXPECT_EQ(StatusPanel(0)->text(), "Line:   1   Col:   1");

  OpenMenu(Qt::Key_V, Menu("View1"));
  Choose(Menu("View1"), Qt::Key_S);
  ASSERT_EQ(Edit1()->parentWidget(), StatusBar());
  QTest::keyClick(Form.get(), Qt::Key_W, Qt::AltModifier);
  EXPECT_EQ(Edit1()->parentWidget(), Panel2());
  EXPECT_TRUE(Edit1()->isVisible());
  EXPECT_FALSE(Action("SearchTextEdit1")->isChecked());
  EXPECT_EQ(StatusPanel(0)->text(), "Line:   1   Col:   1");
}

// While an edit is pending, Add, Rename and Delete are disabled: their Alt keys type
// nothing into the definition, and open nothing. Save's key works.
TEST_F(FirstHourMainWindowTest, TheKeyOfADisabledCommandTypesNothing) {
  ClickIntoEditor();
  QTest::keyClicks(Editor(), "X");
  ASSERT_FALSE(Action("AddItem")->isEnabled());
  ASSERT_FALSE(Action("RenameItem")->isEnabled());
  ASSERT_FALSE(Action("DeleteItem")->isEnabled());
  for (Qt::Key key : {Qt::Key_A, Qt::Key_R, Qt::Key_D, Qt::Key_U}) QTest::keyClick(Editor(), key, Qt::AltModifier);
  QTest::keyClicks(Editor(), "y");
  EXPECT_TRUE(Editor()->toPlainText().startsWith("Xy*an.")) << Editor()->toPlainText().toStdString();
  EXPECT_TRUE(Dialogs.Seen().empty());

  Dialogs.Answer("Yes");
  QTest::keyClick(Editor(), Qt::Key_S, Qt::AltModifier);
  ASSERT_EQ(Dialogs.Seen().size(), 1u);
  EXPECT_EQ(Dialogs.LastText(), "Modify data in \"an\" ?");
  EXPECT_TRUE(Action("AddItem")->isEnabled());

  // Nothing pending: Save is the disabled one, in the search box as well.
  Activate();
  ClickIntoSearchBox();
  Edit1()->clear();
  QTest::keyClick(Edit1(), Qt::Key_S, Qt::AltModifier);
  EXPECT_EQ(Edit1()->text(), "");
  EXPECT_EQ(Dialogs.Seen().size(), 1u);
}

TEST_F(FirstHourMainWindowTest, TheWordListHintGoesWhenTheMouseLeaves) {
  ClickIntoEditor();
  ASSERT_EQ(StatusPanel(0)->text(), "Line:   1   Col:   1");
  const QRect row = WordList()->visualRect(WordList()->Model()->index(1));
  QTest::mouseMove(WordList()->viewport(), row.center());
  ASSERT_TRUE(WaitFor([this] { return StatusBar()->currentMessage() == "ba"; }));
  EXPECT_FALSE(StatusPanel(0)->isVisible());
  QTest::mouseMove(Editor()->viewport(), QPoint(20, 20));
  EXPECT_TRUE(WaitFor([this] { return StatusBar()->currentMessage().isEmpty(); }));
  EXPECT_TRUE(StatusPanel(0)->isVisible());
  EXPECT_EQ(StatusPanel(0)->text(), "Line:   1   Col:   1");
}

TEST_F(FirstHourMainWindowTest, UndoIsEnabledExactlyWhenTheEditorCanUndo) {
  auto undoEnabled = [this] {
    EXPECT_EQ(Button("UndoButton")->isEnabled(), Action("EditUndoItem")->isEnabled());
    return Button("UndoButton")->isEnabled();
  };
  EXPECT_FALSE(undoEnabled());  // the first entry is loaded, nothing typed yet
  ClickIntoEditor();
  QTest::keyClicks(Editor(), "z");
  EXPECT_TRUE(undoEnabled());
  QTest::keyClick(Form.get(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_TRUE(Editor()->toPlainText().startsWith("*an.")) << Editor()->toPlainText().toStdString();
  EXPECT_FALSE(undoEnabled());

  // Another entry loaded, after an edit that was not saved.
  QTest::keyClicks(Editor(), "z");
  ASSERT_TRUE(undoEnabled());
  ClickIntoSearchBox();
  Edit1()->clear();
  QTest::keyClicks(Edit1(), "ba");
  Dialogs.Answer("No");
  QTest::keyClick(Edit1(), Qt::Key_Return);
  ASSERT_EQ(Panel4()->text(), "ba");
  EXPECT_FALSE(undoEnabled());
}

// A set chosen by hand stays while menus open and close and the window goes and comes
// back; it gives way when the focus next moves into the search box or the editor.
TEST_F(FirstHourMainWindowTest, AChosenCharacterSetLastsUntilTheFocusMoves) {
  ClickIntoEditor();
  ASSERT_TRUE(TwoBytesTicked());
  QTest::keyClick(Editor(), Qt::Key_F12);
  ASSERT_TRUE(OneByteTicked());
  OpenMenu(Qt::Key_L, Menu("Search1"));
  QTest::keyClick(Menu("Search1"), Qt::Key_Escape);
  ASSERT_TRUE(WaitFor([this] { return !Menu("Search1")->isVisible(); }));
  QTest::keyClick(Form->menuBar(), Qt::Key_Escape);  // and out of the menu bar
  EXPECT_EQ(QApplication::focusWidget(), Editor());
  EXPECT_TRUE(OneByteTicked());

  // Chosen from the menu, in the editor.
  OpenMenu(Qt::Key_T, Menu("ToolsMenu"));
  QTest::keyClick(Menu("ToolsMenu"), Qt::Key_K);
  ASSERT_TRUE(WaitFor([this] { return Menu("Keyboard2")->isVisible(); }));
  Choose(Menu("Keyboard2"), Qt::Key_2);
  ASSERT_TRUE(WaitFor([this] { return !Menu("ToolsMenu")->isVisible(); }));
  EXPECT_TRUE(TwoBytesTicked());
  OpenMenu(Qt::Key_T, Menu("ToolsMenu"));
  QTest::keyClick(Menu("ToolsMenu"), Qt::Key_K);
  ASSERT_TRUE(WaitFor([this] { return Menu("Keyboard2")->isVisible(); }));
  Choose(Menu("Keyboard2"), Qt::Key_1);
  ASSERT_TRUE(WaitFor([this] { return !Menu("ToolsMenu")->isVisible(); }));
  EXPECT_TRUE(OneByteTicked());

  // Another window comes to the front and goes.
  {
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    Activate();
  }
  EXPECT_EQ(QApplication::focusWidget(), Editor());
  EXPECT_TRUE(OneByteTicked());

  // Into the search box and back into the editor.
  ClickIntoSearchBox();
  EXPECT_TRUE(OneByteTicked());
  QTest::keyClick(Edit1(), Qt::Key_F12);
  EXPECT_TRUE(TwoBytesTicked());
  ClickIntoEditor();
  EXPECT_TRUE(TwoBytesTicked());
  ClickIntoSearchBox();
  EXPECT_TRUE(OneByteTicked());
  QTest::keyClick(Edit1(), Qt::Key_Tab);
  ASSERT_NE(QApplication::focusWidget(), Edit1());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_F12);
  ASSERT_TRUE(TwoBytesTicked());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
  ASSERT_EQ(QApplication::focusWidget(), Edit1());
  EXPECT_TRUE(OneByteTicked());
}

// A dialog that switches the keyboard to its own set hands the window's set back when
// it closes.
TEST_F(FirstHourMainWindowTest, AfterADialogTheEditorTypesInItsOwnSet) {
  ClickIntoEditor();
  ASSERT_TRUE(TwoBytesTicked());
  bool dialogOneByte = false;
  Dialogs.Answer([&](QWidget* w) {
    auto* d = qobject_cast<TCDAddWordDlg*>(w);
    ASSERT_NE(d, nullptr);
    dialogOneByte = QDKeyboard1()->CharSet() == VniAscii;
    ASSERT_TRUE(TModalAnswerer::Click(d, "CancelBtn"));
  });
  QTest::keyClick(Editor(), Qt::Key_A, Qt::AltModifier);
  EXPECT_TRUE(dialogOneByte);
  Activate();
  EXPECT_EQ(QApplication::focusWidget(), Editor());
  EXPECT_TRUE(TwoBytesTicked());
}

}  // namespace
}  // namespace tudien::test
