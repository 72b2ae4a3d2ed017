// Editing keys and commands as the user meets them: Ctrl+B, Ctrl+I and Ctrl+U toggle on
// the key press, Redo from the menu, the tool bar and its keys, undoing back to the
// loaded text, the size box applying a size once, and the text colour command.
#include <QColorDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTextBlock>
#include <QToolButton>

#include "MainWindowFixture.h"
#include "mainwindow/RulerParts.h"
#include "rtf/RtfDocument.h"
#include "widgets/RichEdit.h"
#include "widgets/WordListBox.h"

namespace tudien::test {
namespace {

const char* const Rich = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 plain \\b bold\\b0  words\\par}";

class EditingTest : public MainWindowTest {
 protected:
  void Open() {
    MakeDictionary("Sửa", {{"an", QString::fromLatin1(Rich)}, {"ba", "ba: three"}});
    UseDictionary("Sửa");
    Start();
    Activate();
  }
  void Activate() {
    Form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
  }
  // The caret's text selected: the first match of the words.
  void Select(const QString& words) {
    QTextCursor c = Form->Editor->document()->find(words);
    ASSERT_FALSE(c.isNull()) << words.toStdString();
    Form->Editor->setFocus();
    Form->Editor->setTextCursor(c);
  }
  QTextCharFormat FormatOf(const QString& words) {
    const QTextCursor c = Form->Editor->document()->find(words);
    QTextCursor inside(Form->Editor->document());
    inside.setPosition(c.selectionStart() + 1);
    return inside.charFormat();
  }
  void TypeAtEnd(const QString& text) {
    Form->Editor->setFocus();
    QTest::keyClick(Form->Editor, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(Form->Editor, text);
  }
  QString ModifiedPanel() { return Form->StatusPanels[1]->text(); }
  std::string StoredText(int index) {
    bool inRange = false;
    const char* t = ReadEntryText(index, inRange);
    return t ? t : "";
  }
  // The command chosen from its menu, with the mouse.
  void ChooseFromMenu(QMenu* menu, QAction* action) {
    QMenuBar* bar = Form->menuBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
    ASSERT_TRUE(WaitFor([menu] { return menu->isVisible(); }));
    ASSERT_TRUE(action->isEnabled());
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
    ASSERT_TRUE(WaitFor([menu] { return !menu->isVisible(); }));
  }
};

struct TStyleKey {
  Qt::Key Key;
  const char* Button;
  std::function<bool(const QTextCharFormat&)> Has;
};

// Each key on its press, before any release: on where the text is without the style,
// off where it has it; on a selection and on what is typed next.
TEST_F(EditingTest, CtrlBIUToggleOnTheKeyPress) {
  const std::vector<TStyleKey> keys = {
      {Qt::Key_B, "BoldButton", [](const QTextCharFormat& f) { return f.fontWeight() >= QFont::DemiBold; }},
      {Qt::Key_I, "ItalicButton", [](const QTextCharFormat& f) { return f.fontItalic(); }},
      {Qt::Key_U, "UnderlineButton", [](const QTextCharFormat& f) { return f.fontUnderline(); }}};
  Open();
  for (const TStyleKey& k : keys) {
    SCOPED_TRACE(k.Button);
    auto* button = Form->findChild<QToolButton*>(k.Button);
    ASSERT_NE(button, nullptr);
    Select("plain");
    ASSERT_FALSE(k.Has(FormatOf("plain")));
    QTest::keyPress(Form->Editor, k.Key, Qt::ControlModifier);
    EXPECT_TRUE(k.Has(FormatOf("plain")));
    EXPECT_TRUE(button->isChecked());
    QTest::keyRelease(Form->Editor, k.Key, Qt::ControlModifier);
    QTest::keyPress(Form->Editor, k.Key, Qt::ControlModifier);
    EXPECT_FALSE(k.Has(FormatOf("plain")));
    EXPECT_FALSE(button->isChecked());
    QTest::keyRelease(Form->Editor, k.Key, Qt::ControlModifier);
    // Without a selection: what is typed next.
    QTest::keyClick(Form->Editor, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(Form->Editor, k.Key, Qt::ControlModifier);
    QTest::keyClicks(Form->Editor, " on");
    QTest::keyClick(Form->Editor, k.Key, Qt::ControlModifier);
    QTest::keyClicks(Form->Editor, " off");
    EXPECT_TRUE(k.Has(FormatOf(" on")));
    EXPECT_FALSE(k.Has(FormatOf(" off")));
    Form->Editor->undo();
    Form->Editor->undo();
  }
  // Bold text loses its bold.
  Select("bold");
  ASSERT_TRUE(Form->BoldButton->isChecked());
  QTest::keyClick(Form->Editor, Qt::Key_B, Qt::ControlModifier);
  EXPECT_LT(FormatOf("bold").fontWeight(), QFont::DemiBold);
}

// The kinds of text an entry shows, each undone back to as loaded: marked text rendered
// for a dictionary whose Formated is 1, plain text shown as it stands, and rich text.
struct TLoadedText {
  const char* Name;
  const char* Text;
  int Formated;
};

void PrintTo(const TLoadedText& t, std::ostream* os) { *os << t.Name; }

class UndoToTheLoadedText : public EditingTest, public testing::WithParamInterface<TLoadedText> {
 protected:
  // The entry under test is "ba", after "an", so that it is chosen from the word list.
  void OpenEntry() {
    const QString name = QString::fromUtf8("Trở");
    MakeDictionary(name, {{"an", "an: peace"}, {"ba", QString::fromUtf8(GetParam().Text)}});
    UseDictionary(name);
    SetSetting(*QStringToVni(name), "Formated", std::to_string(GetParam().Formated));
    Start();
    Activate();
    Choose("ba");
  }
  // A click after the last character, then the text typed there.
  void ClickAtEndAndType(const QString& text) {
    QTextCursor end(Form->Editor->document());
    end.movePosition(QTextCursor::End);
    const QPoint at = Form->Editor->cursorRect(end).center() + QPoint(2, 0);
    QTest::mouseClick(Form->Editor->viewport(), Qt::LeftButton, {}, at);
    ASSERT_TRUE(Form->Editor->hasFocus());
    ASSERT_EQ(Form->Editor->textCursor().position(), end.position());
    QTest::keyClicks(Form->Editor, text);
  }
};

// Redo from the Edit menu, the tool bar and both keys; undoing back to the loaded text
// clears "Modified", and redoing sets it again. Another entry is then chosen without a
// question.
TEST_P(UndoToTheLoadedText, RedoAndTheModifiedMark) {
  OpenEntry();
  Dialogs.FailUnexpected();
  const QString loaded = Form->Editor->toPlainText();
  EXPECT_FALSE(Form->Editor->isReadOnly());
  EXPECT_FALSE(Form->RedoButton->isEnabled());
  EXPECT_FALSE(Form->EditRedoItem->isEnabled());
  EXPECT_EQ(Form->EditRedoItem->shortcuts(),
            (QList<QKeySequence>{QKeySequence("Ctrl+Y"), QKeySequence("Ctrl+Shift+Z")}));
  ClickAtEndAndType("x");
  EXPECT_EQ(ModifiedPanel(), "Modified");
  EXPECT_TRUE(Form->SaveButton->isEnabled());
  const QString typed = Form->Editor->toPlainText();
  ASSERT_NE(typed, loaded);
  const std::vector<std::function<void()>> undos = {
      [this] { QTest::keyClick(Form->Editor, Qt::Key_Z, Qt::ControlModifier); },
      [this] { QTest::mouseClick(Form->UndoButton, Qt::LeftButton); }};
  const std::vector<std::function<void()>> redos = {
      [this] { QTest::keyClick(Form->Editor, Qt::Key_Y, Qt::ControlModifier); },
      [this] { QTest::keyClick(Form->Editor, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier); },
      [this] {  // the word list has the focus: the window's command
        Form->WordList->setFocus();
        QTest::keyClick(Form->WordList, Qt::Key_Y, Qt::ControlModifier);
      },
      [this] { QTest::mouseClick(Form->RedoButton, Qt::LeftButton); },
      [this] { ChooseFromMenu(Form->EditMenu, Form->EditRedoItem); }};
  for (std::size_t i = 0; i < redos.size(); ++i) {
    SCOPED_TRACE(i);
    Form->Editor->setFocus();
    undos[i % undos.size()]();
    EXPECT_EQ(Form->Editor->toPlainText(), loaded);
    EXPECT_EQ(ModifiedPanel(), "");
    EXPECT_FALSE(Form->SaveButton->isEnabled());
    EXPECT_FALSE(Form->UndoButton->isEnabled());
    EXPECT_TRUE(Form->RedoButton->isEnabled());
    EXPECT_TRUE(Form->EditRedoItem->isEnabled());
    Activate();
    redos[i]();
    EXPECT_EQ(Form->Editor->toPlainText(), typed);
    EXPECT_EQ(ModifiedPanel(), "Modified");
    EXPECT_TRUE(Form->SaveButton->isEnabled());
    EXPECT_FALSE(Form->RedoButton->isEnabled());
  }
  // Undone to the loaded text, the entry is left without a question.
  Form->Editor->setFocus();
  QTest::keyClick(Form->Editor, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(ModifiedPanel(), "");
  Choose("an");
  EXPECT_TRUE(Dialogs.Seen().empty());
  Choose("ba");
  EXPECT_EQ(Form->Editor->toPlainText(), loaded);
  // The same after a save: undoing back to the saved text is no change.
  ClickAtEndAndType("x");
  Dialogs.Answer("Yes");
  Activate();
  QTest::keyClick(Form.get(), Qt::Key_S, Qt::AltModifier);
  EXPECT_EQ(Dialogs.Pending(), 0u);
  EXPECT_EQ(ModifiedPanel(), "");
  TypeAtEnd("y");
  EXPECT_EQ(ModifiedPanel(), "Modified");
  QTest::keyClick(Form->Editor, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(ModifiedPanel(), "");
  EXPECT_FALSE(Form->SaveButton->isEnabled());
  Choose("an");
  EXPECT_EQ(Dialogs.Seen().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(EditingTest, UndoToTheLoadedText,
                         testing::Values(TLoadedText{"MarkedFormated", "*ba: three.\r\n-bình ba.\r\n", 1},
                                         TLoadedText{"PlainNotFormated", "ba: three, bình ba", 0},
                                         TLoadedText{"Rich", Rich, 0}),
                         [](const testing::TestParamInfo<TLoadedText>& info) { return std::string(info.param.Name); });

// "100" typed into the size box: one size, once, on Enter or when the box loses the
// focus; the refresh filling the box applies nothing.
TEST_F(EditingTest, TheSizeBoxAppliesTheWholeSizeOnce) {
  Open();
  for (const bool enter : {true, false}) {
    SCOPED_TRACE(enter ? "Enter" : "focus lost");
    Select("words");
    const int undoSteps = Form->Editor->document()->availableUndoSteps();
    const double before = FormatOf("words").fontPointSize();
    Form->FontSize->setFocus();
    Form->FontSize->selectAll();
    QTest::keyClicks(Form->FontSize, enter ? "100" : "48");
    EXPECT_EQ(FormatOf("words").fontPointSize(), before);  // nothing yet
    if (enter)
      QTest::keyClick(Form->FontSize, Qt::Key_Return);
    else
      Form->Editor->setFocus();
    EXPECT_EQ(FormatOf("words").fontPointSize(), enter ? 100 : 48);
    EXPECT_EQ(Form->Editor->document()->availableUndoSteps(), undoSteps + 1);
  }
  // Into the box and out again without typing: no change.
  Form->Editor->document()->setModified(false);
  const int undoSteps = Form->Editor->document()->availableUndoSteps();
  Form->FontSize->setFocus();
  Form->Editor->setFocus();
  EXPECT_EQ(Form->Editor->document()->availableUndoSteps(), undoSteps);
  EXPECT_FALSE(Form->Editor->Modified());
  // The spinner: a step is a size of its own.
  Select("plain");
  const double plain = FormatOf("plain").fontPointSize();
  QTest::mouseClick(Form->UpDown1->UpButton, Qt::LeftButton);
  EXPECT_EQ(FormatOf("plain").fontPointSize(), plain + 1);
}

// A colour chosen from the tool button and from the Edit menu goes to the selection, is
// saved in the rich text and shown after the entry is read again.
TEST_F(EditingTest, TextColorIsSetSavedAndShown) {
  Open();
  const QColor red(200, 0, 0), green(0, 128, 0);
  auto answer = [this](const QColor& color) {
    Dialogs.Answer([color](QWidget* w) {
      auto* d = qobject_cast<QColorDialog*>(w);
      ASSERT_NE(d, nullptr);
      d->setCurrentColor(color);
      d->accept();
    });
  };
  Select("plain");
  answer(red);
  QTest::mouseClick(Form->TextColorButton, Qt::LeftButton);
  ASSERT_EQ(Dialogs.Pending(), 0u);
  EXPECT_EQ(FormatOf("plain").foreground().color(), red);
  Select("words");
  answer(green);
  ChooseFromMenu(Form->EditMenu, Form->TextColorItem);
  ASSERT_EQ(Dialogs.Pending(), 0u);
  EXPECT_EQ(FormatOf("words").foreground().color(), green);
  EXPECT_FALSE(FormatOf("bold").hasProperty(QTextFormat::ForegroundBrush));
  Dialogs.Answer("Yes");
  Activate();
  QTest::keyClick(Form.get(), Qt::Key_S, Qt::AltModifier);
  // Saved with the colours.
  const rtf::TDocument saved = rtf::ReadRtf(StoredText(Form->CurrentEntry));
  std::vector<std::optional<rtf::TColor>> colors;
  for (const rtf::TRun& r : saved.Paragraphs.at(0).Runs) colors.push_back(r.Format.Color);
  EXPECT_EQ(colors.front(), (rtf::TColor{200, 0, 0}));
  EXPECT_EQ(colors.back(), (rtf::TColor{0, 128, 0}));
  // Away and back.
  Form->WordList->setFocus();
  QTest::keyClick(Form->WordList, Qt::Key_Down);
  QTest::keyClick(Form->WordList, Qt::Key_Up);
  ASSERT_EQ(Form->CurrentEntry, 0);
  EXPECT_EQ(FormatOf("plain").foreground().color(), red);
  EXPECT_EQ(FormatOf("words").foreground().color(), green);
  // Cancel changes nothing.
  Select("bold");
  Dialogs.Answer("Cancel");
  QTest::mouseClick(Form->TextColorButton, Qt::LeftButton);
  EXPECT_FALSE(FormatOf("bold").hasProperty(QTextFormat::ForegroundBrush));
  EXPECT_FALSE(Form->Editor->Modified());
}

}  // namespace
}  // namespace tudien::test
