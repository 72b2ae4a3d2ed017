// Entries made to freeze the layout, as the first entry of the dictionary that the
// window opens at start: the window shows them, capped, and goes on answering keys.
#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QToolButton>

#include "../rtf/HostileEntries.h"
#include "MainWindowFixture.h"
#include "rtf/RtfLimits.h"
#include "widgets/WidgetTexts.h"
#include "widgets/WordListBox.h"

namespace tudien::test {
namespace {

struct TLargeCase {
  const char* Name;
  std::string (*Entry)();
  int Formated;
  const char* Note;
  std::string (*Shown)();  // the text after the note, without line ends
};

void PrintTo(const TLargeCase& c, std::ostream* os) { *os << c.Name; }

std::string LinkRunsText() { return std::string(rtf::test::HostileLinkRuns, 'a'); }
std::string ManyRunsText() { return std::string(rtf::test::ManyRuns, 'a'); }

class LargeEntryTest : public MainWindowTest, public testing::WithParamInterface<TLargeCase> {
 protected:
  void OpenWithFirstEntry(const std::string& entry, int formated) {
    MakeDictionary("Lớn", {{"a", ""}, {"b", "*b: small.\r\n"}});
    // The entry's bytes go to the store as they are.
    ASSERT_TRUE(OpenDictionary(ToDigitForm(*QStringToVni("Lớn"))));
    ASSERT_TRUE(WriteEntryText(0, entry));
    CloseDictionary();
    UseDictionary("Lớn");
    SetSetting(*QStringToVni("Lớn"), "Formated", std::to_string(formated));
    Start();
  }
  QString ShownAfterTheNote() {
    QString shown;
    for (QTextBlock b = Editor()->document()->begin().next(); b.isValid(); b = b.next()) shown += b.text();
    return shown;
  }
  std::string StoredText(int index) {
    bool inRange = false;
    const char* t = ReadEntryText(index, inRange);
    return t ? t : "";
  }
};

TEST_P(LargeEntryTest, ShowsTheEntryCappedAndAnswersKeys) {
  const std::string entry = GetParam().Entry();
  OpenWithFirstEntry(entry, GetParam().Formated);
  ASSERT_EQ(WordList()->ItemIndex(), 0);
  TRichEdit* editor = Editor();
  EXPECT_TRUE(editor->CappedView());
  EXPECT_TRUE(editor->isReadOnly());
  EXPECT_FALSE(Button("EditButton")->isChecked());
  const QTextDocument* document = editor->document();
  EXPECT_EQ(document->begin().text(), QString::fromUtf8(GetParam().Note));
  EXPECT_EQ(ShownAfterTheNote().toStdString(), GetParam().Shown());
  // What keeps the layout quick: short lines of few formats.
  for (QTextBlock b = document->begin(); b.isValid(); b = b.next()) {
    ASSERT_LE(static_cast<std::size_t>(b.length()), rtf::MaxLineCharacters + 1);
    int fragments = 0;
    for (auto it = b.begin(); !it.atEnd(); ++it) ++fragments;
    ASSERT_LE(static_cast<std::size_t>(fragments), rtf::MaxFormattedParagraphRuns);
  }

  // Keys reach the editor: End and Home scroll through the whole entry.
  editor->setFocus();
  QScrollBar* bar = editor->verticalScrollBar();
  QTest::keyClick(editor, Qt::Key_End);
  EXPECT_GT(bar->maximum(), 0);
  EXPECT_EQ(bar->value(), bar->maximum());
  QTest::keyClick(editor, Qt::Key_Home);
  EXPECT_EQ(bar->value(), 0);
  // Typing changes nothing, and saving would store the entry as it was.
  QTest::keyClicks(editor, "xyz");
  EXPECT_FALSE(editor->Modified());
  EXPECT_EQ(editor->SaveRtf(), StoredText(0));
}

INSTANTIATE_TEST_SUITE_P(
    Entries, LargeEntryTest,
    testing::Values(TLargeCase{"RunsInsideALongLink", rtf::test::LinkRunsEntry, 0, CappedRichNote, LinkRunsText},
                    TLargeCase{"OneLetterRich", rtf::test::OneLetterRichEntry, 0, CappedRichNote,
                               rtf::test::OneLetterPlainEntry},
                    TLargeCase{"OneLetterPlain", rtf::test::OneLetterPlainEntry, 0, CappedPlainNote,
                               rtf::test::OneLetterPlainEntry},
                    TLargeCase{"ManyRuns", rtf::test::ManyRunsEntry, 0, CappedRichNote, ManyRunsText}),
    [](const testing::TestParamInfo<TLargeCase>& info) { return std::string(info.param.Name); });

// The formatted start stays formatted; the rest follows it as plain text.
TEST_F(LargeEntryTest, FormatsUpToTheParagraphPastTheLimits) {
  OpenWithFirstEntry("{\\rtf1 {\\b bold} start\\par " + rtf::test::ManyRunsEntry().substr(7), 0);
  const QTextDocument* document = Editor()->document();
  ASSERT_GE(document->blockCount(), 3);
  const QTextBlock start = document->begin().next();
  EXPECT_EQ(start.text(), "bold start");
  EXPECT_TRUE(start.begin().fragment().charFormat().font().bold());
  EXPECT_EQ(start.next().text().left(4), "aaaa");
}

// The edit command leaves the capped view read-only; the next entry is editable again.
TEST_F(LargeEntryTest, StaysReadOnlyUntilTheNextEntry) {
  OpenWithFirstEntry(rtf::test::ManyRunsEntry(), 0);
  ClickRow(1);
  QApplication::processEvents();
  EditMode();
  ClickRow(0);
  QApplication::processEvents();
  ASSERT_TRUE(Editor()->CappedView());
  EXPECT_TRUE(Editor()->isReadOnly());
  EXPECT_FALSE(Button("EditButton")->isChecked());
  Button("EditButton")->click();
  EXPECT_TRUE(Editor()->isReadOnly());
  EXPECT_FALSE(Button("EditButton")->isChecked());
  ClickRow(1);
  QApplication::processEvents();
  EXPECT_FALSE(Editor()->CappedView());
  EXPECT_FALSE(Editor()->isReadOnly());
  EXPECT_TRUE(Button("EditButton")->isChecked());
  EXPECT_TRUE(Editor()->toPlainText().contains("small")) << Editor()->toPlainText().toStdString();
}

// Marked text rendered for a dictionary that formats it: capped like rich text.
TEST_F(LargeEntryTest, RenderedMarkedTextIsCappedToo) {
  OpenWithFirstEntry(rtf::test::OneLetterPlainEntry(), 1);
  EXPECT_TRUE(Editor()->CappedView());
  EXPECT_EQ(Editor()->document()->begin().text(), QString::fromUtf8(CappedRichNote));
}

}  // namespace
}  // namespace tudien::test
