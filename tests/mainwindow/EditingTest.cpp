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
    QTextCursor c = Editor()->document()->find(words);
    ASSERT_FALSE(c.isNull()) << words.toStdString();
    Editor()->setFocus();
    Editor()->setTextCursor(c);
  }
  QTextCharFormat FormatOf(const QString& words) {
    const QTextCursor c = Editor()->document()->find(words);
    QTextCursor inside(Editor()->document());
    inside.setPosition(c.selectionStart() + 1);
    return inside.charFormat();
  }
  void TypeAtEnd(const QString& text) {
    Editor()->setFocus();
    QTest::keyClick(Editor(), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(Editor(), text);
  }
  QString ModifiedPanel() { return StatusPanel(1)->text(); }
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
  EditMode();
  for (const TStyleKey& k : keys) {
    SCOPED_TRACE(k.Button);
    auto* button = Form->findChild<QToolButton*>(k.Button);
    ASSERT_NE(button, nullptr);
    Select("plain");
    ASSERT_FALSE(k.Has(FormatOf("plain")));
    QTest::keyPress(Editor(), k.Key, Qt::ControlModifier);
    EXPECT_TRUE(k.Has(FormatOf("plain")));
    EXPECT_TRUE(button->isChecked());
    QTest::keyRelease(Editor(), k.Key, Qt::ControlModifier);
    QTest::keyPress(Editor(), k.Key, Qt::ControlModifier);
    EXPECT_FALSE(k.Has(FormatOf("plain")));
    EXPECT_FALSE(button->isChecked());
    QTest::keyRelease(Editor(), k.Key, Qt::ControlModifier);
    // Without a selection: what is typed next.
    QTest::keyClick(Editor(), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(Editor(), k.Key, Qt::ControlModifier);
    QTest::keyClicks(Editor(), " on");
    QTest::keyClick(Editor(), k.Key, Qt::ControlModifier);
    QTest::keyClicks(Editor(), " off");
    EXPECT_TRUE(k.Has(FormatOf(" on")));
    EXPECT_FALSE(k.Has(FormatOf(" off")));
    Editor()->undo();
    Editor()->undo();
  }
  // Bold text loses its bold.
  Select("bold");
  ASSERT_TRUE(Button("BoldButton")->isChecked());
  QTest::keyClick(Editor(), Qt::Key_B, Qt::ControlModifier);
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
    QTextCursor end(Editor()->document());
    end.movePosition(QTextCursor::End);
    const QPoint at = Editor()->cursorRect(end).center() + QPoint(2, 0);
    QTest::mouseClick(Editor()->viewport(), Qt::LeftButton, {}, at);
    ASSERT_TRUE(Editor()->hasFocus());
    ASSERT_EQ(Editor()->textCursor().position(), end.position());
    QTest::keyClicks(Editor(), text);
  }
};

// Redo from the Edit menu, the tool bar and both keys; undoing back to the loaded text
// clears "Modified", and redoing sets it again. Another entry is then chosen without a
// question.
TEST_P(UndoToTheLoadedText, RedoAndTheModifiedMark) {
  OpenEntry();
  EditMode();
  Dialogs.FailUnexpected();
  const QString loaded = Editor()->toPlainText();
  EXPECT_FALSE(Editor()->isReadOnly());
  EXPECT_FALSE(Button("RedoButton")->isEnabled());
  EXPECT_FALSE(Action("EditRedoItem")->isEnabled());
  EXPECT_EQ(Action("EditRedoItem")->shortcuts(),
            (QList<QKeySequence>{QKeySequence("Ctrl+Y"), QKeySequence("Ctrl+Shift+Z")}));
  ClickAtEndAndType("x");
  EXPECT_EQ(ModifiedPanel(), "Modified");
  EXPECT_TRUE(Button("SaveButton")->isEnabled());
  const QString typed = Editor()->toPlainText();
  ASSERT_NE(typed, loaded);
  const std::vector<std::function<void()>> undos = {
      [this] { QTest::keyClick(Editor(), Qt::Key_Z, Qt::ControlModifier); },
      [this] { QTest::mouseClick(Button("UndoButton"), Qt::LeftButton); }};
  const std::vector<std::function<void()>> redos = {
      [this] { QTest::keyClick(Editor(), Qt::Key_Y, Qt::ControlModifier); },
      [this] { QTest::keyClick(Editor(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier); },
      [this] {  // the word list has the focus: the window's command
        WordList()->setFocus();
        QTest::keyClick(WordList(), Qt::Key_Y, Qt::ControlModifier);
      },
      [this] { QTest::mouseClick(Button("RedoButton"), Qt::LeftButton); },
      [this] { ChooseFromMenu(Menu("EditMenu"), Action("EditRedoItem")); }};
  for (std::size_t i = 0; i < redos.size(); ++i) {
    SCOPED_TRACE(i);
    Editor()->setFocus();
    undos[i % undos.size()]();
    EXPECT_EQ(Editor()->toPlainText(), loaded);
    EXPECT_EQ(ModifiedPanel(), "");
    EXPECT_FALSE(Button("SaveButton")->isEnabled());
    EXPECT_FALSE(Button("UndoButton")->isEnabled());
    EXPECT_TRUE(Button("RedoButton")->isEnabled());
    EXPECT_TRUE(Action("EditRedoItem")->isEnabled());
    Activate();
    redos[i]();
    EXPECT_EQ(Editor()->toPlainText(), typed);
    EXPECT_EQ(ModifiedPanel(), "Modified");
    EXPECT_TRUE(Button("SaveButton")->isEnabled());
    EXPECT_FALSE(Button("RedoButton")->isEnabled());
  }
  // Undone to the loaded text, the entry is left without a question.
  Editor()->setFocus();
  QTest::keyClick(Editor(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(ModifiedPanel(), "");
  Choose("an");
  EXPECT_TRUE(Dialogs.Seen().empty());
  Choose("ba");
  EXPECT_EQ(Editor()->toPlainText(), loaded);
  // The same after a save: undoing back to the saved text is no change.
  ClickAtEndAndType("x");
  Dialogs.Answer("Yes");
  Activate();
  QTest::keyClick(Form.get(), Qt::Key_S, Qt::AltModifier);
  EXPECT_EQ(Dialogs.Pending(), 0u);
  EXPECT_EQ(ModifiedPanel(), "");
  TypeAtEnd("y");
  EXPECT_EQ(ModifiedPanel(), "Modified");
  QTest::keyClick(Editor(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(ModifiedPanel(), "");
  EXPECT_FALSE(Button("SaveButton")->isEnabled());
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
    const int undoSteps = Editor()->document()->availableUndoSteps();
    const double before = FormatOf("words").fontPointSize();
    FontSize()->setFocus();
    FontSize()->selectAll();
    QTest::keyClicks(FontSize(), enter ? "100" : "48");
    EXPECT_EQ(FormatOf("words").fontPointSize(), before);  // nothing yet
    if (enter)
      QTest::keyClick(FontSize(), Qt::Key_Return);
    else
      Editor()->setFocus();
    EXPECT_EQ(FormatOf("words").fontPointSize(), enter ? 100 : 48);
    EXPECT_EQ(Editor()->document()->availableUndoSteps(), undoSteps + 1);
  }
  // Into the box and out again without typing: no change.
  Editor()->document()->setModified(false);
  const int undoSteps = Editor()->document()->availableUndoSteps();
  FontSize()->setFocus();
  Editor()->setFocus();
  EXPECT_EQ(Editor()->document()->availableUndoSteps(), undoSteps);
  EXPECT_FALSE(Editor()->Modified());
  // The spinner: a step is a size of its own.
  Select("plain");
  const double plain = FormatOf("plain").fontPointSize();
  QTest::mouseClick(UpDown1()->UpButton, Qt::LeftButton);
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
  QTest::mouseClick(Button("TextColorButton"), Qt::LeftButton);
  ASSERT_EQ(Dialogs.Pending(), 0u);
  EXPECT_EQ(FormatOf("plain").foreground().color(), red);
  Select("words");
  answer(green);
  ChooseFromMenu(Menu("EditMenu"), Action("TextColorItem"));
  ASSERT_EQ(Dialogs.Pending(), 0u);
  EXPECT_EQ(FormatOf("words").foreground().color(), green);
  EXPECT_FALSE(FormatOf("bold").hasProperty(QTextFormat::ForegroundBrush));
  Dialogs.Answer("Yes");
  Activate();
  QTest::keyClick(Form.get(), Qt::Key_S, Qt::AltModifier);
  // Saved with the colours.
  const rtf::TDocument saved = rtf::ReadRtf(StoredText(ShownEntry()));
  std::vector<std::optional<rtf::TColor>> colors;
  for (const rtf::TRun& r : saved.Paragraphs.at(0).Runs) colors.push_back(r.Format.Color);
  EXPECT_EQ(colors.front(), (rtf::TColor{200, 0, 0}));
  EXPECT_EQ(colors.back(), (rtf::TColor{0, 128, 0}));
  // Away and back.
  WordList()->setFocus();
  QTest::keyClick(WordList(), Qt::Key_Down);
  QTest::keyClick(WordList(), Qt::Key_Up);
  ASSERT_EQ(ShownEntry(), 0);
  EXPECT_EQ(FormatOf("plain").foreground().color(), red);
  EXPECT_EQ(FormatOf("words").foreground().color(), green);
  // Cancel changes nothing.
  Select("bold");
  Dialogs.Answer("Cancel");
  QTest::mouseClick(Button("TextColorButton"), Qt::LeftButton);
  EXPECT_FALSE(FormatOf("bold").hasProperty(QTextFormat::ForegroundBrush));
  EXPECT_FALSE(Editor()->Modified());
}

}  // namespace
}  // namespace tudien::test
