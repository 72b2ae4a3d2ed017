#include <QDialog>
#include <functional>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QAction>
#include <QLineEdit>
#include <QStatusBar>
#include <QTest>
#include <QTextBlock>
#include <QToolButton>

#include "MainWindowFixture.h"
#include "mainwindow/Fntcblst.h"
#include "mainwindow/RulerParts.h"
#include "rtf/RtfDocument.h"
#include "widgets/RichEdit.h"
#include "widgets/WordListBox.h"

namespace tudien::test {
namespace {

const char* const RichA = "{\\RTF1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 rich \\b bold\\b0  text\\par}";

class EntryViewTest : public MainWindowTest {
 protected:
  void Open(int formated) {
    MakeDictionary("Mục", {{"an", "*an: peace.\r\n-bình an.\r\n"}, {"ba", QString::fromLatin1(RichA)}, {"ca", ""}});
    UseDictionary("Mục");
    SetSetting(*QStringToVni("Mục"), "Formated", std::to_string(formated));
    Start();
  }
  void Select(int row) {
    ClickRow(row);
    QApplication::processEvents();
  }
  void TypeInEditor(const QString& text) {
    Editor()->setFocus();
    Editor()->moveCursor(QTextCursor::End);
    Editor()->insertPlainText(text);
  }
  std::string StoredText(int index) {
    bool inRange = false;
    const char* t = ReadEntryText(index, inRange);
    return t ? t : "";
  }
};

TEST_F(EntryViewTest, MarkedTextIsShownAsStoredWithoutFormated) {
  Open(0);
  EXPECT_TRUE(Editor()->toPlainText().startsWith("*an: peace."));
}

// A dictd text keeps the empty line after the headword line it was imported without:
// the view starts at the text, and the stored text stays as it came.
TEST_F(EntryViewTest, EmptyLinesBeforeAPlainTextAreNotShown) {
  MakeDictionary("Jargon", {{"hacker", "\r\n\r\n   [originally, someone who makes furniture with an axe]"}});
  UseDictionary("Jargon");
  Start();
  EXPECT_TRUE(Editor()->toPlainText().startsWith("   [originally")) << Editor()->toPlainText().toStdString();
  EXPECT_EQ(StoredText(0).rfind("\r\n\r\n   [", 0), 0u);
}

// The next start shows the entry last read, and the same when the dictionary is opened
// again from the shelf; a word gone meanwhile gives the first entry.
TEST_F(EntryViewTest, TheEntryLastReadShowsAgain) {
  Open(0);
  Select(2);
  ASSERT_EQ(Panel4()->text(), "ca");
  Close();
  Start();
  EXPECT_EQ(Panel4()->text(), "ca");
  EXPECT_EQ(WordList()->ItemIndex(), 2);
  Select(1);
  Close();
  SetSetting(*QStringToVni("Mục"), "LastWord", "gone");
  Start();
  EXPECT_EQ(Panel4()->text(), "an");
}

TEST_F(EntryViewTest, MarkedTextIsRenderedWithFormated) {
  Open(1);
  const QString text = Editor()->toPlainText();
  EXPECT_FALSE(text.contains("*an")) << text.toStdString();
  EXPECT_TRUE(text.contains("an: peace")) << text.toStdString();
  EXPECT_TRUE(text.contains("bình an")) << text.toStdString();
  EXPECT_TRUE(text.contains(QString::fromUtf8("✶"))) << text.toStdString();  // the headword's glyph
  EXPECT_TRUE(text.contains(QString::fromUtf8("❑"))) << text.toStdString();  // the bullet's glyph
}

// View > Formatted marked text: the dictionary's marks shown as they look, or as they are
// stored, kept in its settings; the entry shown stays.
TEST_F(EntryViewTest, TheViewMenuTurnsTheFormattedLookOnAndOff) {
  Open(0);
  Select(0);
  ASSERT_TRUE(Editor()->toPlainText().startsWith("*an: peace."));
  OpenMenu("View1");
  ASSERT_TRUE(Action("FormattedText1")->isEnabled());
  EXPECT_FALSE(Action("FormattedText1")->isChecked());
  Action("FormattedText1")->trigger();
  EXPECT_FALSE(Editor()->toPlainText().contains("*an")) << Editor()->toPlainText().toStdString();
  EXPECT_TRUE(Editor()->toPlainText().contains(QString::fromUtf8("❑")));
  EXPECT_EQ(Panel4()->text(), "an");
  EXPECT_EQ(Setting(*QStringToVni("Mục"), "Formated"), "1");
  OpenMenu("View1");
  EXPECT_TRUE(Action("FormattedText1")->isChecked());
  Action("FormattedText1")->trigger();
  EXPECT_TRUE(Editor()->toPlainText().startsWith("*an: peace."));
  EXPECT_EQ(Setting(*QStringToVni("Mục"), "Formated"), "0");
}

TEST_F(EntryViewTest, RtfInCapitalsIsRichTextEitherWay) {
  for (int formated : {0, 1}) {
    Open(formated);
    Select(1);
    EXPECT_EQ(Editor()->toPlainText(), "rich bold text") << formated;
    Close();
    CloseDictionary();
    std::filesystem::remove_all(Root.filePath(QString::fromStdString("+" + ToDigitForm(*QStringToVni("Mục")))).toStdString());
  }
}

TEST_F(EntryViewTest, CaretPanelAtTheStart) {
  Open(0);
  QTest::keyClick(Editor(), Qt::Key_Home, Qt::ControlModifier);
  EXPECT_EQ(StatusPanel(0)->text(), "Line:   1   Col:   1");
}

TEST_F(EntryViewTest, SaveQuestionOnLeavingAChangedEntry) {
  Open(0);
  const std::string before = StoredText(0);
  TypeInEditor(" more");
  EXPECT_EQ(StatusPanel(1)->text(), "Modified");
  EXPECT_TRUE(Button("SaveButton")->isEnabled());
  // No: the next entry is shown and the first keeps its stored text.
  Dialogs.Answer("No");
  Select(2);
  ASSERT_EQ(Dialogs.Seen().size(), 1u);
  EXPECT_EQ(Dialogs.LastText(), "Data in [an] has just been changed. Do you want to save it?");
  EXPECT_EQ(ShownEntry(), 2);
  EXPECT_EQ(StoredText(0), before);
  // Yes: stored as rich text, which the next load shows as rich text.
  Select(0);
  TypeInEditor(" kept");
  Dialogs.Answer("Yes");
  Select(2);
  EXPECT_TRUE(rtf::IsRtf(StoredText(0)));
  Select(0);
  EXPECT_TRUE(Editor()->toPlainText().contains("kept"));
  EXPECT_FALSE(Editor()->Modified());
}

// Every way off an edited entry asks first; Esc (and Cancel) stays with the edit, where
// the user was, and nothing is written or thrown away.
TEST_F(EntryViewTest, EscOnTheSaveQuestionStaysWithTheEdit) {
  MakeDictionary("Hai", {{"hai", "two"}});
  struct TWay {
    const char* Name;
    std::function<void()> Leave;
    std::function<void()> AskedBefore = {};  // answers the dialogs that come first
  };
  const TWay ways[] = {
      {"a click on another row", [&] { Select(2); }},
      {"Enter on a typed word",
       [&] {
         Edit1()->setFocus();
         Edit1()->setText("ca");
         QTest::keyClick(Edit1(), Qt::Key_Return);
       }},
      {"Alt+X", [&] { QTest::keyClick(Form.get(), Qt::Key_X, Qt::AltModifier); }},
      {"another dictionary from the shelf (F3)", [&] { QTest::keyClick(Form.get(), Qt::Key_F3); },
       [&] { PickOnShelf("Hai"); }},
      {"the all-dictionaries mode", [&] { Action("Everywhere1")->trigger(); }},
      {"Back", [&] { QTest::keyClick(Form.get(), Qt::Key_Left, Qt::AltModifier); }},
  };
  Open(0);
  // Something to go back to.
  Select(1);
  Select(0);
  const std::string before = StoredText(0);
  TypeInEditor(" kept");
  for (const TWay& way : ways) {
    SCOPED_TRACE(way.Name);
    if (way.AskedBefore) way.AskedBefore();
    const std::size_t asked = Dialogs.Seen().size() + Dialogs.Pending();
    Dialogs.Answer([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
    way.Leave();
    QApplication::processEvents();
    ASSERT_EQ(Dialogs.Seen().size(), asked + 1);
    EXPECT_EQ(Dialogs.LastText(), "Data in [an] has just been changed. Do you want to save it?");
    EXPECT_TRUE(Form->isVisible());
    EXPECT_FALSE(Form->EverywhereMode());
    EXPECT_FALSE(Action("Everywhere1")->isChecked());
    EXPECT_EQ(Panel4()->text(), "an");
    EXPECT_EQ(WordList()->ItemIndex(), 0);
    EXPECT_TRUE(Editor()->toPlainText().contains("kept"));
    EXPECT_TRUE(Editor()->Modified());
    EXPECT_EQ(Session().Name(), *QStringToVni(QString::fromUtf8("Mục")));
    EXPECT_EQ(StoredText(0), before);
  }
  // The specified answers keep their effects: Yes writes, and the way is taken.
  Dialogs.Answer("Yes");
  Select(2);
  EXPECT_EQ(ShownEntry(), 2);
  EXPECT_TRUE(rtf::IsRtf(StoredText(0)));
}

TEST_F(EntryViewTest, SaveAnsweredNoClearsTheMarkerAndKeepsTheText) {
  Open(0);
  TypeInEditor(" changed");
  Dialogs.Answer("No");
  Button("SaveButton")->click();
  EXPECT_EQ(Dialogs.LastText(), "Modify data in \"an\" ?");
  EXPECT_TRUE(StatusPanel(1)->text().isEmpty());
  EXPECT_TRUE(Editor()->toPlainText().contains("changed"));
  EXPECT_FALSE(rtf::IsRtf(StoredText(0)));
}

TEST_F(EntryViewTest, TooBigToSave) {
  MakeDictionary("Nhỏ", {{"an", "*an.\r\n"}});
  UseDictionary("Nhỏ");
  SetSetting(ToDigitForm(*QStringToVni("Nhỏ")), "BufferSize", "300");
  Start();
  TypeInEditor(QString(400, 'x'));
  Dialogs.Answer("Yes");
  Dialogs.Answer("OK");
  Button("SaveButton")->click();
  EXPECT_EQ(Dialogs.LastText(), "Data is too big");
  EXPECT_EQ(StoredText(0), "*an.\r\n");
}

TEST_F(EntryViewTest, PendingChangeDisablesEntryCommands) {
  Open(0);
  EXPECT_TRUE(Button("AddButton")->isEnabled());
  TypeInEditor("x");
  for (QToolButton* b : {Button("AddButton"), Button("RenameButton"), Button("DeleteButton"), Button("EditButton")})
    EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
  EXPECT_TRUE(Button("SaveButton")->isEnabled());
}

TEST_F(EntryViewTest, FormatGroupWithAndWithoutSelection) {
  Open(0);
  QTextCursor c = Editor()->textCursor();
  c.movePosition(QTextCursor::Start);
  Editor()->setTextCursor(c);
  // No selection: bold goes to what is typed next; size and font are not applied.
  ASSERT_FALSE(Button("BoldButton")->isChecked());
  Button("BoldButton")->click();
  EXPECT_GE(Editor()->currentCharFormat().fontWeight(), QFont::Bold);
  const double sizeBefore = Editor()->document()->begin().charFormat().fontPointSize();
  FontSize()->selectAll();
  QTest::keyClicks(FontSize(), "30");
  QTest::keyClick(FontSize(), Qt::Key_Return);
  EXPECT_EQ(Editor()->document()->begin().charFormat().fontPointSize(), sizeBefore);

  // A selection: the size typed is set when it is whole, on Enter.
  c.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor, 3);
  Editor()->setTextCursor(c);
  FontSize()->selectAll();
  QTest::keyClick(FontSize(), Qt::Key_1);
  QTest::keyClick(FontSize(), Qt::Key_2);
  EXPECT_NE(Editor()->textCursor().charFormat().fontPointSize(), 12);
  QTest::keyClick(FontSize(), Qt::Key_Return);
  EXPECT_EQ(Editor()->textCursor().charFormat().fontPointSize(), 12);
  FontSize()->selectAll();
  QTest::keyClick(FontSize(), Qt::Key_Delete);
  QTest::keyClick(FontSize(), Qt::Key_Return);  // an empty box changes nothing
  EXPECT_EQ(Editor()->textCursor().charFormat().fontPointSize(), 12);
}

TEST_F(EntryViewTest, JustifiedLeavesTheAlignmentButtons) {
  Open(0);
  Button("CenterAlign")->click();
  EXPECT_EQ(Editor()->ParagraphAlignment(), 2);
  Editor()->SetParagraphAlignment(3);
  QTest::keyClick(Editor(), Qt::Key_End);  // the caret moves: the buttons follow its paragraph
  EXPECT_TRUE(Button("CenterAlign")->isChecked());
}

TEST_F(EntryViewTest, BulletsMoveTheLeftIndent) {
  Open(0);
  TRichEdit::TParagraphIndents p = Editor()->ParagraphIndents();
  EXPECT_EQ(p.Left, 0);
  const int leftMarker = LeftInd()->x();
  ASSERT_FALSE(Button("BulletsButton")->isChecked());
  Button("BulletsButton")->click();
  EXPECT_EQ(Editor()->ParagraphIndents().Left, 10);
  EXPECT_EQ(LeftInd()->x(), leftMarker + 13);  // 10 points are 13 pixels
  ASSERT_TRUE(Button("BulletsButton")->isChecked());
  Button("BulletsButton")->click();
  EXPECT_EQ(Editor()->ParagraphIndents().Left, 0);
}

TEST_F(EntryViewTest, ReleasingAMarkerWithoutMovingKeepsTheValue) {
  Open(0);
  EditMode();
  Editor()->SetParagraphIndents({36, 0, 0});
  QTest::keyClick(Editor(), Qt::Key_End);  // the caret moves: the markers follow its paragraph
  EXPECT_EQ(FirstInd()->x(), 50);
  const int width = Ruler()->contentsRect().width();
  EXPECT_EQ(RightInd()->x(), width - 14);
  for (TRulerMarker* m : {FirstInd(), LeftInd(), RightInd()}) {
    QTest::mousePress(m, Qt::LeftButton, {}, QPoint(m->width() / 2, 3));
    QTest::mouseRelease(m, Qt::LeftButton, {}, QPoint(m->width() / 2, 3));
  }
  TRichEdit::TParagraphIndents p = Editor()->ParagraphIndents();
  EXPECT_EQ(p.First, 36);
  EXPECT_EQ(p.Left, 0);
  EXPECT_EQ(p.Right, 0);
  // A drag moves the value by the pixels times three quarters.
  QTest::mousePress(FirstInd(), Qt::LeftButton, {}, QPoint(5, 3));
  QTest::mouseMove(FirstInd(), QPoint(5 + 40, 3));
  QTest::mouseRelease(FirstInd(), Qt::LeftButton, {}, QPoint(5, 3));
  EXPECT_EQ(Editor()->ParagraphIndents().First, 66);
}

TEST_F(EntryViewTest, RefreshAppliesNothing) {
  Open(0);
  Editor()->moveCursor(QTextCursor::Start);
  Editor()->moveCursor(QTextCursor::NextWord, QTextCursor::KeepAnchor);
  const std::string before = Editor()->SaveRtf();
  // The selection grows and shrinks back: the controls follow it and apply nothing.
  QTest::keyClick(Editor(), Qt::Key_Right, Qt::ShiftModifier);
  QTest::keyClick(Editor(), Qt::Key_Left, Qt::ShiftModifier);
  EXPECT_EQ(Editor()->SaveRtf(), before);
  EXPECT_FALSE(Editor()->Modified());
}

TEST_F(EntryViewTest, UnknownFontLeavesTheNameBoxEmpty) {
  Open(1);  // rendered entries name VNI-Times, which no system has
  QTest::keyClick(Editor(), Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(FontName()->currentIndex(), -1);
}

}  // namespace
}  // namespace tudien::test

namespace tudien::test {
namespace {

TEST_F(EntryViewTest, FindStartsFromAOneLineSelection) {
  Open(0);
  EXPECT_FALSE(Action("SearchAgain1")->isEnabled());
  QTextCursor c = Editor()->document()->find("peace");
  ASSERT_FALSE(c.isNull());
  Editor()->setTextCursor(c);
  Action("Find1")->trigger();
  EXPECT_TRUE(Action("SearchAgain1")->isEnabled());
  auto* dialog = Editor()->findChild<QDialog*>("FindDialog");
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->findChild<QLineEdit*>("FindText")->text(), "peace");
  dialog->findChild<QLineEdit*>("FindText")->setText("an");
  dialog->findChild<QPushButton*>("FindNext")->click();
  EXPECT_EQ(Editor()->textCursor().selectedText(), "an");
  dialog->close();
  // A selection over a line break starts from the previous search instead.
  Editor()->selectAll();
  Action("Find1")->trigger();
  auto dialogs = Editor()->findChildren<QDialog*>("FindDialog");
  ASSERT_FALSE(dialogs.isEmpty());
  EXPECT_EQ(dialogs.back()->findChild<QLineEdit*>("FindText")->text(), "an");
  const int before = Editor()->textCursor().position();
  Editor()->moveCursor(QTextCursor::Start);
  Action("SearchAgain1")->trigger();
  EXPECT_NE(Editor()->textCursor().position(), before);
  EXPECT_EQ(Editor()->textCursor().selectedText(), "an");
}

// Past the last match, Find Next and Search Again say so instead of doing nothing.
TEST_F(EntryViewTest, FindSaysWhenNothingMoreIsFound) {
  Open(0);
  Form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
  Editor()->setFocus();
  Editor()->moveCursor(QTextCursor::Start);
  QTest::keyClick(Editor(), Qt::Key_F7);
  auto* dialog = Editor()->findChild<QDialog*>("FindDialog");
  ASSERT_NE(dialog, nullptr);
  auto* what = dialog->findChild<QLineEdit*>("FindText");
  auto* status = dialog->findChild<QLabel*>("FindStatus");
  ASSERT_NE(status, nullptr);
  what->setText("peace");
  auto* next = dialog->findChild<QPushButton*>("FindNext");
  next->click();
  EXPECT_EQ(Editor()->textCursor().selectedText(), "peace");
  EXPECT_TRUE(status->text().isEmpty());
  next->click();
  EXPECT_EQ(status->text(), "Cannot find \"peace\".");
  QTest::keyClicks(what, "s");
  EXPECT_TRUE(status->text().isEmpty()) << "a changed text is a new search";
  dialog->close();

  Editor()->moveCursor(QTextCursor::End);
  Dialogs.Answer("OK");
  QTest::keyClick(Editor(), Qt::Key_F7, Qt::AltModifier);
  ASSERT_EQ(Dialogs.Seen().size(), 1u);
  EXPECT_TRUE(Dialogs.LastText().contains("Cannot find \"peace\".")) << Dialogs.LastText().toStdString();
}

// A definition is read until Edit mode is on: the reader's keys move the caret and
// change nothing, and a double click looks the word up.
TEST_F(EntryViewTest, EditButtonTogglesReadOnly) {
  Open(0);
  const QString shown = Editor()->toPlainText();
  EXPECT_TRUE(Editor()->isReadOnly());
  EXPECT_FALSE(Button("EditButton")->isChecked());
  Editor()->setFocus();
  QTest::keyClick(Editor(), Qt::Key_End, Qt::ControlModifier);
  QTest::keyClicks(Editor(), "typed");
  QTest::keyClick(Editor(), Qt::Key_Backspace);
  EXPECT_EQ(Editor()->toPlainText(), shown);
  EXPECT_FALSE(Editor()->Modified());
  Button("EditButton")->click();
  EXPECT_FALSE(Editor()->isReadOnly());
  EXPECT_TRUE(Button("EditButton")->isChecked());
  QTest::keyClicks(Editor(), "typed");
  EXPECT_TRUE(Editor()->toPlainText().contains("typed"));
  EXPECT_TRUE(Editor()->Modified());
  // The keyboard's way, on the next entry: F8, wherever the keys are (the search box
  // keeps Ctrl+E for itself).
  Dialogs.Answer("No");
  Select(1);
  Form->activateWindow();
  ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == Form.get(); }));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_F8);
  EXPECT_TRUE(Editor()->isReadOnly());
  Edit1()->setFocus();
  QTest::keyClick(Edit1(), Qt::Key_F8);
  EXPECT_FALSE(Editor()->isReadOnly());
}

}  // namespace
}  // namespace tudien::test

namespace tudien::test {
namespace {

TEST_F(MainWindowTest, DamagedTextIsReportedAndTheWindowGoesOn) {
  MakeDictionary("Hỏng", {{"a", "*a.\r\n"}, {"b", "*b text.\r\n"}});
  // Spoil the stored block of "b": its bytes are the last of the user texts file.
  const QString file = Root.filePath(QString::fromStdString("+" + ToDigitForm(*QStringToVni("Hỏng")) + "/qduser.dic"));
  {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray bytes = f.readAll();
    for (qsizetype i = bytes.size() - 20; i < bytes.size(); ++i) bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);
    f.seek(0);
    f.write(bytes);
  }
  UseDictionary("Hỏng");
  Start();
  Dialogs.Answer("OK");
  ClickRow(1);
  ASSERT_EQ(Dialogs.Seen().size(), 1u);
  EXPECT_TRUE(Editor()->toPlainText().isEmpty());
  // The window is ready for the search box again.
  Edit1()->setText("a");
  EXPECT_EQ(WordList()->ItemIndex(), 0);
}

}  // namespace
}  // namespace tudien::test

namespace tudien::test {
namespace {

TEST_F(EntryViewTest, ARenderedEntrySavedAndLoadedAgainKeepsItsLetters) {
  Open(1);
  const QString before = Editor()->toPlainText();
  ASSERT_TRUE(before.contains(QString::fromUtf8("bình an")));
  TypeInEditor(QString::fromUtf8(" thêm chữ"));
  Dialogs.Answer("Yes");
  Button("SaveButton")->click();
  const std::string stored = StoredText(0);
  ASSERT_TRUE(rtf::IsRtf(stored));
  // The VNI-font runs are stored in the two-byte code again: "bình" holds ì as EC.
  EXPECT_NE(stored.find("VNI-Times"), std::string::npos);
  EXPECT_NE(stored.find("\\'ec"), std::string::npos) << stored;
  Select(2);
  Select(0);
  EXPECT_EQ(Editor()->toPlainText(), before + QString::fromUtf8(" thêm chữ"));
}

}  // namespace
}  // namespace tudien::test
