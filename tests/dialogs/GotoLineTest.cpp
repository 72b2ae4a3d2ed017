/*
 * Tests GotoLineNumber and ParseWholeNumber against a three-line QTextEdit. Each test first queues
 * an answer on TModalAnswerer, then calls GotoLineNumber, which opens the modal dialog. The queued
 * answer types into the dialog's combo box and presses a key. The returned bool and the caret
 * position show the outcome. Error boxes are answered the same way, and Seen records every dialog
 * that came up.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QTest>
#include <QTextEdit>

#include "ModalAnswerer.h"
#include "dialogs/gotoLine.h"

namespace tudien {
namespace {

using test::TModalAnswerer;

// "line one" starts at 0, "line two" at 9, "line three" at 18; the text ends at 28.
class GotoLine : public ::testing::Test {
 protected:
  void SetUp() override {
    Editor.setPlainText("line one\nline two\nline three");
    Editor.show();
  }
  void PlaceCaret(int pos) {
    QTextCursor c = Editor.textCursor();
    c.setPosition(pos);
    Editor.setTextCursor(c);
  }
  int Caret() const { return Editor.textCursor().position(); }
  // The dialog is answered by typing into its box and pressing a key there.
  void Answer(const QString& typed, Qt::Key key) {
    // typed and key are captured by value because the lambda runs later, when the dialog opens,
    // after Answer has returned.
    Answerer.Answer([typed, key](QWidget* d) {
      auto* box = d->findChild<QComboBox*>("ComboBox1");
      QTest::keyClicks(box, typed);
      QTest::keyClick(box, key);
    });
  }

  QTextEdit Editor;
  TModalAnswerer Answerer;
};

TEST_F(GotoLine, LaidOutAsDesigned) {
  TGoLine dialog;
  EXPECT_EQ(dialog.objectName(), "GoLine");
  EXPECT_EQ(dialog.windowTitle(), "Go to Line Number");
  EXPECT_EQ(dialog.Label1->text(), "&Enter new line number:");
  EXPECT_EQ(dialog.Label1->buddy(), dialog.ComboBox1);
  EXPECT_LT(dialog.Label1->geometry().right(), dialog.ComboBox1->x());
  EXPECT_TRUE(dialog.ComboBox1->isEditable());
  EXPECT_EQ(dialog.ComboBox1->count(), 0);
  EXPECT_TRUE(dialog.OKBtn->isDefault());
  EXPECT_EQ(dialog.CancelBtn->text(), "&Cancel");
}

TEST_F(GotoLine, PutsTheCaretAtTheStartOfTheLine) {
  struct {
    const char* Typed;
    int From;
    int To;
  } cases[] = {
      {"1", 14, 0},  {"2", 0, 9},   {"3", 0, 18},  {" 2 ", 0, 9},
      {"0", 14, 9},  // the caret's own line
      {"4", 3, 28},  {"100", 3, 28}, {"-1", 3, 28},  // no such line: the end
  };
  // For example, "0" keeps the caret's own line: from 14, inside "line two" (9 to 17), the caret
  // goes to 9. Lines past the end, or negative ones, all land on 28, the end of the text.
  for (auto& c : cases) {
    SCOPED_TRACE(c.Typed);
    PlaceCaret(c.From);
    Answer(c.Typed, Qt::Key_Return);
    EXPECT_TRUE(GotoLineNumber(&Editor, &Editor));
    EXPECT_EQ(Caret(), c.To);
    EXPECT_FALSE(Editor.textCursor().hasSelection());
    EXPECT_EQ(Editor.focusWidget(), &Editor);
  }
}

TEST_F(GotoLine, ASelectionGivesWayToTheCaret) {
  QTextCursor c = Editor.textCursor();
  c.setPosition(2);
  c.setPosition(20, QTextCursor::KeepAnchor);
  Editor.setTextCursor(c);
  Answer("2", Qt::Key_Return);
  EXPECT_TRUE(GotoLineNumber(&Editor, &Editor));
  EXPECT_EQ(Caret(), 9);
  EXPECT_FALSE(Editor.textCursor().hasSelection());
}

TEST_F(GotoLine, NotAWholeNumberIsReportedAndTheCaretStays) {
  // "99999999999" is too large for an int, so it is rejected like text. Each bad entry raises an
  // error box, which the second queued answer closes with OK.
  for (const char* typed : {"abc", "", "2.5", "1x", "99999999999"}) {
    SCOPED_TRACE(typed);
    PlaceCaret(5);
    Answer(typed, Qt::Key_Return);
    Answerer.Answer("OK");
    EXPECT_FALSE(GotoLineNumber(&Editor, &Editor));
    EXPECT_EQ(Caret(), 5);
    ASSERT_FALSE(Answerer.Seen().empty());
    EXPECT_EQ(Answerer.Seen().back().Title, "Error");
    EXPECT_EQ(Answerer.LastText(), QString("'") + typed + "' is not a valid integer value");
  }
}

TEST_F(GotoLine, CancelAndEscLeaveTheCaret) {
  PlaceCaret(5);
  Answer("2", Qt::Key_Escape);
  EXPECT_FALSE(GotoLineNumber(&Editor, &Editor));
  EXPECT_EQ(Caret(), 5);
  Answerer.Answer([](QWidget* d) {
    QTest::keyClicks(d->findChild<QComboBox*>("ComboBox1"), "abc");
    TModalAnswerer::Click(d, "CancelBtn");
  });
  EXPECT_FALSE(GotoLineNumber(&Editor, &Editor));
  EXPECT_EQ(Caret(), 5);
  // Only the two Go to Line dialogs were seen, so Cancel raised no error box after "abc".
  EXPECT_EQ(Answerer.Seen().size(), 2u);  // no error after Cancel
}

TEST(ParseWholeNumber, TakesOnlyWholeNumbers) {
  EXPECT_EQ(ParseWholeNumber("42"), 42);
  EXPECT_EQ(ParseWholeNumber("+7"), 7);
  EXPECT_EQ(ParseWholeNumber("-3"), -3);
  // "2147483648" is one past the largest int, so the parser must reject it rather than wrap it to
  // a negative number.
  for (const char* bad : {"", " ", "-", "4 2", "0x10", "1e3", "2147483648"}) EXPECT_FALSE(ParseWholeNumber(bad)) << bad;
}

}  // namespace
}  // namespace tudien
