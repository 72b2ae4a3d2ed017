#include <QDialog>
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
    Form->WordList->SetItemIndex(row);
    QApplication::processEvents();
  }
  void TypeInEditor(const QString& text) {
    Form->Editor->setFocus();
    Form->Editor->moveCursor(QTextCursor::End);
    Form->Editor->insertPlainText(text);
  }
  std::string StoredText(int index) {
    bool inRange = false;
    const char* t = ReadEntryText(index, inRange);
    return t ? t : "";
  }
};

TEST_F(EntryViewTest, MarkedTextIsShownAsStoredWithoutFormated) {
  Open(0);
  EXPECT_TRUE(Form->Editor->toPlainText().startsWith("*an: peace."));
}

TEST_F(EntryViewTest, MarkedTextIsRenderedWithFormated) {
  Open(1);
  const QString text = Form->Editor->toPlainText();
  EXPECT_FALSE(text.contains("*an")) << text.toStdString();
  EXPECT_TRUE(text.contains("an: peace")) << text.toStdString();
  EXPECT_TRUE(text.contains("bình an")) << text.toStdString();
  EXPECT_TRUE(text.contains(QString::fromUtf8("✶"))) << text.toStdString();  // the headword's glyph
  EXPECT_TRUE(text.contains(QString::fromUtf8("❑"))) << text.toStdString();  // the bullet's glyph
}

TEST_F(EntryViewTest, RtfInCapitalsIsRichTextEitherWay) {
  for (int formated : {0, 1}) {
    Open(formated);
    Select(1);
    EXPECT_EQ(Form->Editor->toPlainText(), "rich bold text") << formated;
    Close();
    CloseDictionary();
    std::filesystem::remove_all(Root.filePath(QString::fromStdString("+" + ToDigitForm(*QStringToVni("Mục")))).toStdString());
  }
}

TEST_F(EntryViewTest, CaretPanelAtTheStart) {
  Open(0);
  Form->Editor->moveCursor(QTextCursor::Start);
  Form->UpdateCaretStatus();
  EXPECT_EQ(Form->StatusPanels[0]->text(), "Line:   1   Col:   1");
}

TEST_F(EntryViewTest, SaveQuestionOnLeavingAChangedEntry) {
  Open(0);
  const std::string before = StoredText(0);
  TypeInEditor(" more");
  EXPECT_EQ(Form->StatusPanels[1]->text(), "Modified");
  EXPECT_TRUE(Form->SaveButton->isEnabled());
  // No: the next entry is shown and the first keeps its stored text.
  Dialogs.Answer("No");
  Select(2);
  ASSERT_EQ(Dialogs.Seen().size(), 1u);
  EXPECT_EQ(Dialogs.LastText(), "Data in [an] has just been changed. Do you want to save it?");
  EXPECT_EQ(Form->CurrentEntry, 2);
  EXPECT_EQ(StoredText(0), before);
  // Yes: stored as rich text, which the next load shows as rich text.
  Select(0);
  TypeInEditor(" kept");
  Dialogs.Answer("Yes");
  Select(2);
  EXPECT_TRUE(rtf::IsRtf(StoredText(0)));
  Select(0);
  EXPECT_TRUE(Form->Editor->toPlainText().contains("kept"));
  EXPECT_FALSE(Form->Editor->Modified());
}

TEST_F(EntryViewTest, SaveAnsweredNoClearsTheMarkerAndKeepsTheText) {
  Open(0);
  TypeInEditor(" changed");
  Dialogs.Answer("No");
  Form->SaveButtonClick();
  EXPECT_EQ(Dialogs.LastText(), "Modify data in \"an\" ?");
  EXPECT_TRUE(Form->StatusPanels[1]->text().isEmpty());
  EXPECT_TRUE(Form->Editor->toPlainText().contains("changed"));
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
  Form->SaveButtonClick();
  EXPECT_EQ(Dialogs.LastText(), "Data is too big");
  EXPECT_EQ(StoredText(0), "*an.\r\n");
}

TEST_F(EntryViewTest, PendingChangeDisablesEntryCommands) {
  Open(0);
  EXPECT_TRUE(Form->AddButton->isEnabled());
  TypeInEditor("x");
  for (QToolButton* b : {Form->AddButton, Form->RenameButton, Form->DeleteButton, Form->EditButton})
    EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
  EXPECT_TRUE(Form->SaveButton->isEnabled());
}

TEST_F(EntryViewTest, FormatGroupWithAndWithoutSelection) {
  Open(0);
  QTextCursor c = Form->Editor->textCursor();
  c.movePosition(QTextCursor::Start);
  Form->Editor->setTextCursor(c);
  // No selection: bold goes to what is typed next; size and font are not applied.
  Form->BoldButton->setChecked(true);
  Form->BoldButtonClick();
  EXPECT_GE(Form->Editor->currentCharFormat().fontWeight(), QFont::Bold);
  const double sizeBefore = Form->Editor->document()->begin().charFormat().fontPointSize();
  Form->FontSize->selectAll();
  QTest::keyClicks(Form->FontSize, "30");
  QTest::keyClick(Form->FontSize, Qt::Key_Return);
  EXPECT_EQ(Form->Editor->document()->begin().charFormat().fontPointSize(), sizeBefore);

  // A selection: the size typed is set when it is whole, on Enter.
  c.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor, 3);
  Form->Editor->setTextCursor(c);
  Form->FontSize->selectAll();
  QTest::keyClick(Form->FontSize, Qt::Key_1);
  QTest::keyClick(Form->FontSize, Qt::Key_2);
  EXPECT_NE(Form->Editor->textCursor().charFormat().fontPointSize(), 12);
  QTest::keyClick(Form->FontSize, Qt::Key_Return);
  EXPECT_EQ(Form->Editor->textCursor().charFormat().fontPointSize(), 12);
  Form->FontSize->selectAll();
  QTest::keyClick(Form->FontSize, Qt::Key_Delete);
  QTest::keyClick(Form->FontSize, Qt::Key_Return);  // an empty box changes nothing
  EXPECT_EQ(Form->Editor->textCursor().charFormat().fontPointSize(), 12);
}

TEST_F(EntryViewTest, JustifiedLeavesTheAlignmentButtons) {
  Open(0);
  Form->CenterAlign->click();
  EXPECT_EQ(Form->Editor->ParagraphAlignment(), 2);
  Form->Editor->SetParagraphAlignment(3);
  Form->SelectionChange();
  EXPECT_TRUE(Form->CenterAlign->isChecked());
}

TEST_F(EntryViewTest, BulletsMoveTheLeftIndent) {
  Open(0);
  TRichEdit::TParagraphIndents p = Form->Editor->ParagraphIndents();
  EXPECT_EQ(p.Left, 0);
  const int leftMarker = Form->LeftInd->x();
  Form->BulletsButton->setChecked(true);
  Form->BulletsButtonClick();
  EXPECT_EQ(Form->Editor->ParagraphIndents().Left, 10);
  EXPECT_EQ(Form->LeftInd->x(), leftMarker + 13);  // 10 points are 13 pixels
  Form->BulletsButton->setChecked(false);
  Form->BulletsButtonClick();
  EXPECT_EQ(Form->Editor->ParagraphIndents().Left, 0);
}

TEST_F(EntryViewTest, ReleasingAMarkerWithoutMovingKeepsTheValue) {
  Open(0);
  Form->Editor->SetParagraphIndents({36, 0, 0});
  Form->SelectionChange();
  EXPECT_EQ(Form->FirstInd->x(), 50);
  const int width = Form->Ruler->contentsRect().width();
  EXPECT_EQ(Form->RightInd->x(), width - 14);
  for (TRulerMarker* m : {Form->FirstInd, Form->LeftInd, Form->RightInd}) {
    QTest::mousePress(m, Qt::LeftButton, {}, QPoint(m->width() / 2, 3));
    QTest::mouseRelease(m, Qt::LeftButton, {}, QPoint(m->width() / 2, 3));
  }
  TRichEdit::TParagraphIndents p = Form->Editor->ParagraphIndents();
  EXPECT_EQ(p.First, 36);
  EXPECT_EQ(p.Left, 0);
  EXPECT_EQ(p.Right, 0);
  // A drag moves the value by the pixels times three quarters.
  QTest::mousePress(Form->FirstInd, Qt::LeftButton, {}, QPoint(5, 3));
  QTest::mouseMove(Form->FirstInd, QPoint(5 + 40, 3));
  QTest::mouseRelease(Form->FirstInd, Qt::LeftButton, {}, QPoint(5, 3));
  EXPECT_EQ(Form->Editor->ParagraphIndents().First, 66);
}

TEST_F(EntryViewTest, RefreshAppliesNothing) {
  Open(0);
  Form->Editor->moveCursor(QTextCursor::Start);
  Form->Editor->moveCursor(QTextCursor::NextWord, QTextCursor::KeepAnchor);
  const std::string before = Form->Editor->SaveRtf();
  Form->SelectionChange();
  EXPECT_EQ(Form->Editor->SaveRtf(), before);
  EXPECT_FALSE(Form->Editor->Modified());
}

TEST_F(EntryViewTest, UnknownFontLeavesTheNameBoxEmpty) {
  Open(1);  // rendered entries name VNI-Times, which no system has
  Form->Editor->moveCursor(QTextCursor::End);
  Form->SelectionChange();
  EXPECT_EQ(Form->FontName->currentIndex(), -1);
}

}  // namespace
}  // namespace tudien::test

namespace tudien::test {
namespace {

TEST_F(EntryViewTest, FindStartsFromAOneLineSelection) {
  Open(0);
  EXPECT_FALSE(Form->SearchAgain1->isEnabled());
  QTextCursor c = Form->Editor->document()->find("peace");
  ASSERT_FALSE(c.isNull());
  Form->Editor->setTextCursor(c);
  Form->Find1Click();
  EXPECT_TRUE(Form->SearchAgain1->isEnabled());
  auto* dialog = Form->Editor->findChild<QDialog*>("FindDialog");
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->findChild<QLineEdit*>("FindText")->text(), "peace");
  dialog->findChild<QLineEdit*>("FindText")->setText("an");
  dialog->findChild<QPushButton*>("FindNext")->click();
  EXPECT_EQ(Form->Editor->textCursor().selectedText(), "an");
  dialog->close();
  // A selection over a line break starts from the previous search instead.
  Form->Editor->selectAll();
  Form->Find1Click();
  auto dialogs = Form->Editor->findChildren<QDialog*>("FindDialog");
  ASSERT_FALSE(dialogs.isEmpty());
  EXPECT_EQ(dialogs.back()->findChild<QLineEdit*>("FindText")->text(), "an");
  const int before = Form->Editor->textCursor().position();
  Form->Editor->moveCursor(QTextCursor::Start);
  Form->SearchAgain1Click();
  EXPECT_NE(Form->Editor->textCursor().position(), before);
  EXPECT_EQ(Form->Editor->textCursor().selectedText(), "an");
}

// Past the last match, Find Next and Search Again say so instead of doing nothing.
TEST_F(EntryViewTest, FindSaysWhenNothingMoreIsFound) {
  Open(0);
  Form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
  Form->Editor->setFocus();
  Form->Editor->moveCursor(QTextCursor::Start);
  QTest::keyClick(Form->Editor, Qt::Key_F7);
  auto* dialog = Form->Editor->findChild<QDialog*>("FindDialog");
  ASSERT_NE(dialog, nullptr);
  auto* what = dialog->findChild<QLineEdit*>("FindText");
  auto* status = dialog->findChild<QLabel*>("FindStatus");
  ASSERT_NE(status, nullptr);
  what->setText("peace");
  auto* next = dialog->findChild<QPushButton*>("FindNext");
  next->click();
  EXPECT_EQ(Form->Editor->textCursor().selectedText(), "peace");
  EXPECT_TRUE(status->text().isEmpty());
  next->click();
  EXPECT_EQ(status->text(), "Cannot find \"peace\".");
  QTest::keyClicks(what, "s");
  EXPECT_TRUE(status->text().isEmpty()) << "a changed text is a new search";
  dialog->close();

  Form->Editor->moveCursor(QTextCursor::End);
  Dialogs.Answer("OK");
  QTest::keyClick(Form->Editor, Qt::Key_F7, Qt::AltModifier);
  ASSERT_EQ(Dialogs.Seen().size(), 1u);
  EXPECT_TRUE(Dialogs.LastText().contains("Cannot find \"peace\".")) << Dialogs.LastText().toStdString();
}

TEST_F(EntryViewTest, EditButtonTogglesReadOnly) {
  Open(0);
  EXPECT_FALSE(Form->Editor->isReadOnly());
  EXPECT_TRUE(Form->EditButton->isChecked());
  Form->EditButton->click();
  EXPECT_TRUE(Form->Editor->isReadOnly());
  EXPECT_FALSE(Form->EditButton->isChecked());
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
  Form->WordList->SetItemIndex(1);
  ASSERT_EQ(Dialogs.Seen().size(), 1u);
  EXPECT_TRUE(Form->Editor->toPlainText().isEmpty());
  EXPECT_TRUE(Form->FReady);
  Form->Edit1->setText("a");
  EXPECT_EQ(Form->WordList->ItemIndex(), 0);
}

}  // namespace
}  // namespace tudien::test

namespace tudien::test {
namespace {

TEST_F(EntryViewTest, ARenderedEntrySavedAndLoadedAgainKeepsItsLetters) {
  Open(1);
  const QString before = Form->Editor->toPlainText();
  ASSERT_TRUE(before.contains(QString::fromUtf8("bình an")));
  TypeInEditor(QString::fromUtf8(" thêm chữ"));
  Dialogs.Answer("Yes");
  Form->SaveButtonClick();
  const std::string stored = StoredText(0);
  ASSERT_TRUE(rtf::IsRtf(stored));
  // The VNI-font runs are stored in the two-byte code again: "bình" holds ì as EC.
  EXPECT_NE(stored.find("VNI-Times"), std::string::npos);
  EXPECT_NE(stored.find("\\'ec"), std::string::npos) << stored;
  Select(2);
  Select(0);
  EXPECT_EQ(Form->Editor->toPlainText(), before + QString::fromUtf8(" thêm chữ"));
}

}  // namespace
}  // namespace tudien::test
