// Links to words in the entry view: a synonym's "→ see" and an imported {word}
// reference show the word's entry when clicked, as a click on its row would; a word the
// dictionary lacks is said in the status bar and nothing changes.
#include <QLineEdit>
#include <QStatusBar>
#include <QTest>
#include <QTextBrowser>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>

#include "MainWindowFixture.h"
#include "formats/ImportSource.h"
#include "formats/MarkupText.h"
#include "formats/WordLinks.h"
#include "rtf/RtfDocument.h"
#include "vietnamese/Unicode.h"

namespace tudien::test {
namespace {

// Rich text of plain runs and links: a part "{word}" is a link to that word.
QString Linked(const std::u32string& text) {
  rtf::TDocument doc;
  doc.Paragraphs.emplace_back();
  std::vector<rtf::TRun>& runs = doc.Paragraphs.back().Runs;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t open = text.find(U'{', at);
    const std::size_t close = open == std::u32string::npos ? open : text.find(U'}', open);
    runs.push_back(
        {text.substr(at, (open == std::u32string::npos ? text.size() : open) - at), formats::ImportTextFormat()});
    if (open == std::u32string::npos) break;
    rtf::TRun link{text.substr(open + 1, close - open - 1), formats::ImportTextFormat()};
    link.Format.Link = formats::WordLink(EncodeUtf8(link.Text));
    runs.push_back(std::move(link));
    at = close + 1;
  }
  return QString::fromStdString(rtf::WriteRtf(doc));
}

class WordLinkTest : public MainWindowTest {
 protected:
  void Open() {
    MakeDictionary("Nhạc", {{"fiddle", QString::fromStdString(formats::SynonymText("violin"))},
                            {"violin", Linked(U"A bowed instrument; see {viola}, {Đàn bầu} and {cello}.")},
                            {"viola", "A violin, larger."},
                            {"đàn bầu", "Monochord of Vietnam."}});
    UseDictionary("Nhạc");
    Start();
  }

  // A click with the mouse on the middle of the first place that shows `text`.
  void ClickOn(const QString& text, Qt::KeyboardModifiers modifiers = {}) {
    const QTextCursor found = Editor()->document()->find(text);
    ASSERT_FALSE(found.isNull()) << text.toStdString() << " in " << Editor()->toPlainText().toStdString();
    QTextCursor middle(Editor()->document());
    middle.setPosition((found.selectionStart() + found.selectionEnd()) / 2);
    QTest::mouseClick(Editor()->viewport(), Qt::LeftButton, modifiers, Editor()->cursorRect(middle).center());
    QApplication::processEvents();
  }

  QString Shown() const { return Editor()->toPlainText(); }
};

TEST_F(WordLinkTest, ASynonymsLinkShowsItsHeadword) {
  Open();
  Choose("fiddle");
  EXPECT_EQ(Shown(), QString::fromUtf8("→ see violin"));
  ClickOn("violin");
  EXPECT_EQ(WordAt(ShownEntry()), "violin");
  EXPECT_TRUE(Shown().startsWith("A bowed instrument")) << Shown().toStdString();
  EXPECT_EQ(Edit1()->text(), "violin") << "the search box shows the word, as for a click on its row";
}

struct TReferenceCase {
  const char* Link;
  const char* Word;   // the entry then shown
  const char* Begin;  // how its text begins
};

// A reference names its word as the text does; capitals that differ find it too.
TEST_F(WordLinkTest, AReferenceShowsItsWord) {
  for (const TReferenceCase& c : std::vector<TReferenceCase>{{"viola", "viola", "A violin, larger."},
                                                             {"Đàn bầu", "đàn bầu", "Monochord of Vietnam."}}) {
    Open();
    Choose("violin");
    ClickOn(QString::fromUtf8(c.Link));
    EXPECT_EQ(WordAt(ShownEntry()), QString::fromUtf8(c.Word)) << c.Link;
    EXPECT_EQ(Shown(), QString::fromUtf8(c.Begin)) << c.Link;
    Close();
    CloseDictionary();
    std::filesystem::remove_all(
        Root.filePath(QString::fromStdString("+" + ToDigitForm(*QStringToVni("Nhạc")))).toStdString());
  }
}

TEST_F(WordLinkTest, AMissingWordIsSaidAndNothingChanges) {
  Open();
  Choose("violin");
  const QString before = Shown();
  ClickOn("cello");
  EXPECT_EQ(StatusBar()->currentMessage(), QString::fromUtf8("\"cello\" is not in this dictionary"));
  EXPECT_EQ(WordAt(ShownEntry()), "violin");
  EXPECT_EQ(Shown(), before);
  EXPECT_EQ(Edit1()->text(), "violin");
}

// The entry view is for editing too: a click on a link follows it all the same, and
// a word link with a changed entry asks first whether to save, as another row would.
TEST_F(WordLinkTest, AChangedEntryIsOfferedForSavingFirst) {
  Open();
  EditMode();
  Choose("violin");
  ASSERT_FALSE(Editor()->isReadOnly());
  Editor()->moveCursor(QTextCursor::End);
  QTest::keyClicks(Editor(), " More.");
  Dialogs.FailUnexpected();
  Dialogs.Answer("No");
  ClickOn("viola");
  ASSERT_EQ(Dialogs.Seen().size(), 1u);
  EXPECT_TRUE(Dialogs.LastText().contains("violin")) << Dialogs.LastText().toStdString();
  EXPECT_EQ(WordAt(ShownEntry()), "viola");
}

// In every dictionary at once the links of an answer look like links, and one clicked
// shows its word from every dictionary.
TEST_F(WordLinkTest, AnAnswersLinkInAllDictionariesLooksItsWordUpThere) {
  Open();
  QTest::keyClick(Edit1(), Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
  ASSERT_TRUE(Form->EverywhereMode());
  Edit1()->setText("violin");
  auto* view = Form->findChild<QTextBrowser*>("EverywhereView");
  ASSERT_NE(view, nullptr);
  const QTextCursor found = view->document()->find("viola");
  ASSERT_FALSE(found.isNull()) << view->toPlainText().toStdString();
  QTextCursor inside(view->document());
  inside.setPosition(found.selectionStart() + 2);
  EXPECT_TRUE(inside.charFormat().fontUnderline());
  EXPECT_EQ(inside.charFormat().foreground().color(), view->palette().color(QPalette::Link));
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->cursorRect(inside).center());
  ASSERT_TRUE(WaitFor([this] { return Edit1()->text() == "viola"; }));
  EXPECT_TRUE(Form->EverywhereMode());
  EXPECT_TRUE(view->toPlainText().contains("A violin, larger.")) << view->toPlainText().toStdString();
  // Back comes to the answers for the word typed before.
  QTest::keyClick(Edit1(), Qt::Key_Left, Qt::AltModifier);
  EXPECT_EQ(Edit1()->text(), "violin");
  EXPECT_TRUE(Form->EverywhereMode());
}

}  // namespace
}  // namespace tudien::test
