// The editor's capped view on its own: loading rich text past the layout limits, and the
// entry text loader that the undelete window shares with a plain text edit.
#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>

#include "../rtf/HostileEntries.h"
#include "rtf/RtfLimits.h"
#include "widgets/RichEdit.h"
#include "widgets/WidgetTexts.h"

namespace tudien {
namespace {

TEST(RichEditLimits, LoadingPastTheLimitsIsCappedAndSavesWhatWasLoaded) {
  TRichEdit editor;
  const std::string hostile = rtf::test::ManyRunsEntry();
  editor.LoadRtf(hostile);
  EXPECT_TRUE(editor.CappedView());
  EXPECT_TRUE(editor.isReadOnly());
  EXPECT_EQ(editor.document()->begin().text(), QString::fromUtf8(CappedRichNote));
  editor.setReadOnly(false);
  EXPECT_TRUE(editor.isReadOnly());
  EXPECT_EQ(editor.SaveRtf(), hostile);

  editor.LoadRtf("{\\rtf1 small}");
  EXPECT_FALSE(editor.CappedView());
  EXPECT_FALSE(editor.isReadOnly());
  EXPECT_EQ(editor.toPlainText(), "small");
  EXPECT_NE(editor.SaveRtf().find("small"), std::string::npos);
}

TEST(RichEditLimits, ThePlainEditOfTheUndeleteWindowShowsTheCappedText) {
  QTextEdit editor;
  editor.setReadOnly(true);
  const std::string text = rtf::test::OneLetterPlainEntry();
  ShowEntryText(editor, text.c_str(), false);
  const QTextDocument& document = *editor.document();
  EXPECT_EQ(document.begin().text(), QString::fromUtf8(CappedPlainNote));
  // The note, then the letters in lines of the longest stretch the layout takes.
  EXPECT_EQ(document.blockCount(), 1 + static_cast<int>(rtf::test::OneLetterLength / rtf::MaxUnbrokenCharacters));
  EXPECT_EQ(document.lastBlock().text().size(), static_cast<int>(rtf::MaxUnbrokenCharacters));
  ShowEntryText(editor, "*a short entry\r\n", false);
  EXPECT_EQ(editor.toPlainText(), "*a short entry\n");
}

// Web addresses are shown as links by format ranges, which the layout pays for as for
// runs: a paragraph gets no more of them than it may have runs.
TEST(RichEditLimits, AddressesShownAsLinksKeepToTheRunsOfAParagraph) {
  TRichEdit editor;
  editor.LoadRtf("{\\rtf1 " + rtf::test::Repeat("www.a ", 2 * rtf::MaxFormattedParagraphRuns) + "}");
  ASSERT_FALSE(editor.CappedView());
  EXPECT_EQ(static_cast<std::size_t>(editor.document()->begin().layout()->formats().size()),
            rtf::MaxFormattedParagraphRuns);
}

}  // namespace
}  // namespace tudien
