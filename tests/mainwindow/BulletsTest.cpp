// Bulleted paragraphs as the user meets them: entries chosen in the word list show their
// bullets inside the editor, keep them through Save and a reload, and the Bullets
// button sets them on typed lines.
#include <QImage>
#include <QTest>
#include <QTextBlock>
#include <QTextList>
#include <QToolButton>

#include "../rtf/RtfTestSupport.h"
#include "MainWindowFixture.h"
#include "rtf/RtfDocument.h"
#include "widgets/RichEdit.h"
#include "widgets/WordListBox.h"

namespace tudien::test {
namespace {

using rtf::test::Describe;

// Stored texts as a rich edit writes them: the bullet's text for older readers, then the
// numbering that describes the paragraph.
const std::string Head = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset2 Symbol;}}\\f0\\fs24\n";
std::string Bulleted(const std::string& text, int left = 720) {
  return "\\pard{\\pntext\\f1\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'b7}}\\fi-360\\li" +
         std::to_string(left) + " " + text + "\\par\n";
}
std::string Numbered(int number, const std::string& text) {
  return "\\pard{\\pntext\\f0 " + std::to_string(number) +
         ".\\tab}{\\*\\pn\\pnlvlbody\\pnf0\\pnindent0\\pnstart1\\pndec{\\pntxta.}}\\fi-360\\li720 " + text + "\\par\n";
}
std::string Plain(const std::string& text) { return "\\pard " + text + "\\par\n"; }

struct TStored {
  QString Word;
  std::string Text;
  std::vector<bool> Bullets;  // by paragraph
};

const std::vector<TStored>& StoredTexts() {
  static const std::vector<TStored> texts = {
      {"b1 one", Head + Bulleted("One") + "}", {true}},
      {"b2 two", Head + Bulleted("One") + Bulleted("Two") + "}", {true, true}},
      {"b3 three", Head + Bulleted("One") + Bulleted("Two") + Bulleted("Three") + "}", {true, true, true}},
      {"b4 after plain", Head + Plain("Before") + Bulleted("Item") + Bulleted("Item") + "}", {false, true, true}},
      {"b5 numbered", Head + Numbered(1, "First") + Numbered(2, "Second") + Plain("After") + "}", {true, true, false}},
      {"b6 nested",
       Head + Bulleted("Top") + Bulleted("Inner", 1440) + Bulleted("Inner", 1440) + Bulleted("Top") + "}",
       {true, true, true, true}},
      // As this program writes a bullet that the user set on a paragraph without indents.
      {"b7 no indent",
       Head + "\\pard{\\pntext\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnindent0{\\pntxtb\\'b7}}One\\par\n}",
       {true}},
  };
  return texts;
}

class BulletsTest : public MainWindowTest {
 protected:
  void OpenStored(std::vector<TStored> texts) {
    MakeDictionary("Dấu", {});
    ASSERT_TRUE(OpenDictionary(ToDigitForm(*QStringToVni("Dấu"))));
    for (const TStored& t : texts) {
      int index = -1;
      ASSERT_TRUE(AddEntry(*QStringToVni(t.Word), index));
      if (!t.Text.empty()) {
        ASSERT_TRUE(WriteEntryText(index, t.Text));
      }
    }
    CloseDictionary();
    UseDictionary("Dấu");
    Start();
  }
  // Alt+S, answered Yes.
  void Save() {
    Form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    Dialogs.Answer("Yes");
    QTest::keyClick(Form.get(), Qt::Key_S, Qt::AltModifier);
    ASSERT_EQ(Dialogs.Pending(), 0u);
    ASSERT_FALSE(Editor()->Modified());
  }
  std::string StoredText(int index) {
    bool inRange = false;
    const char* t = ReadEntryText(index, inRange);
    return t ? t : "";
  }
  // What is wrong with the bullets on screen; empty when each paragraph is in a list
  // exactly when it should be, and each bullet is drawn whole inside the editor, left of
  // its paragraph's first line.
  std::string BulletFaults(const std::vector<bool>& bullets) {
    std::string faults;
    const QTextDocument* document = Editor()->document();
    if (document->blockCount() != static_cast<int>(bullets.size()))
      return std::to_string(document->blockCount()) + " paragraphs shown\n";
    const QImage shot = Editor()->viewport()->grab().toImage();
    const QColor base = Editor()->viewport()->palette().color(QPalette::Base);
    int i = 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next(), ++i) {
      const std::string at = "paragraph " + std::to_string(i) + ": ";
      if ((block.textList() != nullptr) != bullets[i]) faults += at + (bullets[i] ? "no bullet\n" : "a bullet\n");
      if (!block.textList()) continue;
      // The ink in the band of the first line, left of its text.
      const QRect caret = Editor()->cursorRect(QTextCursor(block));
      int leftmost = -1;
      for (int y = std::max(0, caret.top()); y <= caret.bottom() && y < shot.height(); ++y)
        for (int x = 0; x < caret.left() - 1 && x < shot.width(); ++x) {
          const QColor c = shot.pixelColor(x, y);
          const int distance =
              std::abs(c.red() - base.red()) + std::abs(c.green() - base.green()) + std::abs(c.blue() - base.blue());
          if (distance > 120 && (leftmost < 0 || x < leftmost)) leftmost = x;
        }
      if (leftmost < 0) faults += at + "no bullet drawn left of the text\n";
      if (leftmost == 0) faults += at + "the bullet is cut by the editor's left edge\n";
    }
    return faults;
  }
  std::string Shown() { return Describe(ModelFromDocument(*Editor()->document())); }
};

// Each stored text: shown through the word list with its bullets, then saved and shown
// again unchanged.
TEST_F(BulletsTest, StoredBulletsAreShownAndSurviveSaveAndReload) {
  std::vector<TStored> texts = StoredTexts();
  texts.push_back({"zz plain", Head + Plain("Nothing bulleted") + "}", {false}});
  OpenStored(texts);
  EditMode();
  for (const TStored& t : StoredTexts()) {
    SCOPED_TRACE(t.Word.toStdString());
    Choose(t.Word);
    EXPECT_EQ(BulletFaults(t.Bullets), "");
    const std::string shown = Shown();
    EXPECT_EQ(shown, Describe(rtf::ReadRtf(t.Text)));
    // A change typed and taken back, so that there is something to save.
    Editor()->setFocus();
    QTest::keyClick(Editor(), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(Editor(), Qt::Key_X);
    QTest::keyClick(Editor(), Qt::Key_Backspace);
    Save();
    EXPECT_EQ(Describe(rtf::ReadRtf(StoredText(ShownEntry()))), shown);
    // Away and back: read from the store again.
    Choose("zz plain");
    EXPECT_EQ(BulletFaults({false}), "");
    Choose(t.Word);
    EXPECT_EQ(BulletFaults(t.Bullets), "");
    EXPECT_EQ(Shown(), shown);
  }
}

// Two typed lines, both selected, the Bullets button: saved, away and back, and again
// after a restart, where the entry is the first one shown.
TEST_F(BulletsTest, TwoTypedLinesBulletedWithTheButton) {
  OpenStored({{"a first", "", {}}, {"b second", Head + Plain("Another entry") + "}", {}}});
  EditMode();
  ASSERT_EQ(ShownEntry(), 0);
  Editor()->setFocus();
  QTest::keyClicks(Editor(), "one line");
  QTest::keyClick(Editor(), Qt::Key_Return);
  QTest::keyClicks(Editor(), "another line");
  QTest::keyClick(Editor(), Qt::Key_Home, Qt::ControlModifier);
  QTest::keyClick(Editor(), Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
  QTest::mouseClick(Button("BulletsButton"), Qt::LeftButton);
  EXPECT_TRUE(Button("BulletsButton")->isChecked());
  EXPECT_EQ(BulletFaults({true, true}), "");
  Save();
  const std::string shown = Shown();
  Choose("b second");
  Choose("a first");
  EXPECT_EQ(BulletFaults({true, true}), "");
  EXPECT_EQ(Shown(), shown);
  EXPECT_EQ(Editor()->toPlainText(), "one line\nanother line");
  Close();
  Start();
  EditMode();
  ASSERT_EQ(ShownEntry(), 0);
  EXPECT_EQ(BulletFaults({true, true}), "");
  EXPECT_EQ(Shown(), shown);
  // Off again for both lines.
  Editor()->setFocus();
  QTest::keyClick(Editor(), Qt::Key_Home, Qt::ControlModifier);
  QTest::keyClick(Editor(), Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
  QTest::mouseClick(Button("BulletsButton"), Qt::LeftButton);
  EXPECT_FALSE(Button("BulletsButton")->isChecked());
  EXPECT_EQ(BulletFaults({false, false}), "");
}

// Every stored text above as the first entry of the dictionary: the window starts and
// shows it.
TEST_F(BulletsTest, TheProgramStartsOnAnEntryOfBullets) {
  for (const TStored& t : StoredTexts()) {
    SCOPED_TRACE(t.Word.toStdString());
    OpenStored({t});
    ASSERT_EQ(ShownEntry(), 0);
    EXPECT_EQ(BulletFaults(t.Bullets), "");
    Close();
    CloseDictionary();
    std::filesystem::remove_all(
        Root.filePath(QString::fromStdString("+" + ToDigitForm(*QStringToVni("Dấu")))).toStdString());
  }
}

}  // namespace
}  // namespace tudien::test
