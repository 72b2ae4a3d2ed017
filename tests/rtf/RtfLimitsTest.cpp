// The reader's budget and the limits of what the editor lays out formatted.
#include <gtest/gtest.h>

#include <algorithm>

#include "HostileEntries.h"
#include "RtfTestSupport.h"
#include "rtf/RtfLimits.h"
#include "store/StoreConstants.h"
#include "vietnamese/Unicode.h"

namespace tudien::rtf {
namespace {

using test::Repeat;

// Each search resumes one character past the last match, so overlapping matches count, e.g. "aa"
// in "aaa" counts 2.
std::size_t Occurrences(std::string_view text, std::string_view what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string_view::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// What a document spends of the reader's budget: characters, with a link again at each
// run that starts it; runs and paragraphs.
struct TSpent {
  // Characters is the run text plus each link charged as below; Parts is one per paragraph plus
  // one per run.
  std::size_t Characters = 0, Parts = 0;
};
TSpent Spent(const TDocument& d) {
  TSpent s;
  for (const TParagraph& p : d.Paragraphs) {
    // A paragraph of 3 runs costs 4 parts, an empty paragraph 1.
    s.Parts += 1 + p.Runs.size();
    for (std::size_t i = 0; i < p.Runs.size(); ++i) {
      const TSharedString& link = p.Runs[i].Format.Link;
      s.Characters += p.Runs[i].Text.size();
      // A link is charged at the first run and at each run whose link differs from the one before:
      // runs L, L, L pay for L once, while L, x, L pay for L twice.
      if (!link.empty() && (i == 0 || !(p.Runs[i - 1].Format.Link == link))) s.Characters += link.size();
    }
  }
  return s;
}

// The entry that took 1.5 GB: every run copied the link. Now the runs share one string,
// and the writer and the HTML export write the link once.
TEST(HostileEntry, RunsInsideALongLinkShareItAndExport) {
  const std::string rtf = test::LinkRunsEntry();
  // The entry fits the store's default buffer, so a stored entry can hold it.
  ASSERT_LT(rtf.size(), static_cast<std::size_t>(DefaultBufferSize));
  const TDocument d = ReadRtf(rtf);
  EXPECT_FALSE(d.Truncated);
  ASSERT_EQ(d.Paragraphs.size(), 1u);
  const std::vector<TRun>& runs = d.Paragraphs[0].Runs;
  ASSERT_EQ(runs.size(), test::HostileLinkRuns);
  const std::string& link = runs[0].Format.Link.str();
  // The escapes pair up into one character each, so the link decodes to 1,024 characters.
  EXPECT_EQ(DecodeUtf8(link), std::u32string(test::HostileLinkLength, U'\U0001F60A'));
  // Sharing is checked by the address of each run's string: all 335,680 must point at the same
  // one.
  EXPECT_TRUE(std::all_of(runs.begin(), runs.end(), [&](const TRun& r) { return &r.Format.Link.str() == &link; }));
  // The charge is the letters plus the link once, not the link once per run.
  EXPECT_LE(Spent(d).Characters, test::HostileLinkRuns + link.size());

  EXPECT_EQ(PlainText(d), std::string(test::HostileLinkRuns, 'a'));
  const std::string written = WriteRtf(d);
  // Written back, all runs sit inside a single HYPERLINK field, and the HTML has a single anchor.
  EXPECT_EQ(Occurrences(written, "HYPERLINK"), 1u);
  EXPECT_EQ(ReadRtf(written), d);
  EXPECT_EQ(Occurrences(Html(d), "<a href"), 1u);
}

// Past the budget the reader stops and says so; what it kept is within the budget.
struct TBudgetCase {
  const char* Name;
  std::string Rtf;
  bool Truncated;
};

void PrintTo(const TBudgetCase& c, std::ostream* os) { *os << c.Name; }

class BudgetTest : public testing::TestWithParam<TBudgetCase> {};

TEST_P(BudgetTest, TheModelStaysWithinTheBudget) {
  const TDocument d = ReadRtf(GetParam().Rtf);
  EXPECT_EQ(d.Truncated, GetParam().Truncated);
  // Read for its plain text only, it stops at the same place.
  EXPECT_EQ(ReadRtfPlain(GetParam().Rtf), PlainUnicode(d));
  const TSpent spent = Spent(d);
  // These limits are checked on what was kept, so they also hold for the truncated cases.
  EXPECT_LE(spent.Characters, MaxDocumentCharacters);
  EXPECT_LE(spent.Parts, MaxDocumentParts);
  // What the writer makes of it grows with the budget, not with the runs times the link.
  EXPECT_LT(WriteRtf(d).size(), 8 * MaxDocumentCharacters);
}

// In LinkStartedAgainAndAgain each of the MaxDocumentCharacters / 1,000 repetitions goes back to
// this 1,000-character link after a short one, so charging it at each start alone reaches the
// character budget, and the a's and b's push past it.
const std::string LongLink = std::string(1'000, 'u');

// Each "{\b a}a" pair gives two runs of different format, so MaxDocumentParts / 2 + 1 pairs give
// at least MaxDocumentParts + 1 runs, past the part budget even before the paragraph is counted.
INSTANTIATE_TEST_SUITE_P(
    Cases, BudgetTest,
    testing::Values(
        TBudgetCase{"CharactersUpToTheBudget", "{\\rtf1 " + std::string(MaxDocumentCharacters, 'a') + "}", false},
        TBudgetCase{"CharactersPastTheBudget", "{\\rtf1 " + std::string(MaxDocumentCharacters + 9, 'a') + "}", true},
        TBudgetCase{"RunsPastTheBudget", "{\\rtf1 " + Repeat("{\\b a}a", MaxDocumentParts / 2 + 1) + "}", true},
        TBudgetCase{"EmptyParagraphsPastTheBudget", "{\\rtf1 " + Repeat("\\par", MaxDocumentParts + 1) + "}", true},
        // A long link started again and again between runs of a short one.
        TBudgetCase{"LinkStartedAgainAndAgain",
                    "{\\rtf1{\\field{\\*\\fldinst HYPERLINK " + LongLink + "}{\\fldrslt " +
                        Repeat("a{\\field{\\*\\fldinst HYPERLINK x}{\\fldrslt b}}", MaxDocumentCharacters / 1'000) +
                        "}}}",
                    true}),
    [](const testing::TestParamInfo<TBudgetCase>& info) { return std::string(info.param.Name); });

TEST(Budget, TheCutDocumentKeepsItsStart) {
  const TDocument d = ReadRtf("{\\rtf1 x\\par " + std::string(MaxDocumentCharacters, 'a') + "}");
  EXPECT_TRUE(d.Truncated);
  ASSERT_EQ(d.Paragraphs.size(), 2u);
  // x costs 1 character and the paragraph break none, leaving MaxDocumentCharacters - 1 of the
  // a's.
  EXPECT_EQ(PlainText(d), "x\n" + std::string(MaxDocumentCharacters - 1, 'a'));
}

// Documents built run by run: `runs` runs of `each` characters per paragraph.
TDocument Document(std::size_t paragraphs, std::size_t runs, const std::u32string& each) {
  // Bold alternates from run to run so neighbouring runs differ in format; e.g. Document(3, 5,
  // U"word ") is 3 paragraphs of 5 runs of 5 characters.
  TDocument d;
  for (std::size_t p = 0; p < paragraphs; ++p) {
    TParagraph paragraph;
    for (std::size_t r = 0; r < runs; ++r) {
      TRun run{each, {}};
      run.Format.Bold = r % 2;
      paragraph.Runs.push_back(run);
    }
    d.Paragraphs.push_back(paragraph);
  }
  return d;
}

// d is taken by value and returned with more's paragraphs after its own.
TDocument Append(TDocument d, const TDocument& more) {
  d.Paragraphs.insert(d.Paragraphs.end(), more.Paragraphs.begin(), more.Paragraphs.end());
  return d;
}

std::u32string Words(std::size_t length) {
  std::u32string s;
  while (s.size() < length) s += s.size() % 6 == 5 ? U' ' : U'a';
  return s;
}

// Formatted is the number of leading paragraphs expected to be laid out formatted.
struct TPlanCase {
  const char* Name;
  TDocument Document;
  std::size_t Formatted;
  std::string Problem;  // a part of the reason; empty for none
};

void PrintTo(const TPlanCase& c, std::ostream* os) { *os << c.Name; }

class PlanTest : public testing::TestWithParam<TPlanCase> {};

TEST_P(PlanTest, FormatsUpToTheFirstParagraphPastALimit) {
  const TLayoutPlan plan = PlanLayout(GetParam().Document);
  EXPECT_EQ(plan.FormattedParagraphs, GetParam().Formatted);
  // Whether a problem is expected must match; when one is, its message must contain the given
  // text.
  if (GetParam().Problem.empty()) {
    EXPECT_FALSE(plan.Problem) << *plan.Problem;
  } else {
    ASSERT_TRUE(plan.Problem);
    EXPECT_NE(plan.Problem->find(GetParam().Problem), std::string::npos) << *plan.Problem;
  }
}

// Two such runs side by side make a stretch longer than MaxUnbrokenCharacters though neither is
// alone; LineBreaksBreak ends each with U+2028 so the stretch is broken.
const std::u32string Letters(MaxUnbrokenCharacters / 2 + 1, U'a');

// The expected messages quote the count that went past a limit, e.g. 1,001 runs in the second
// paragraph, so only the first is formatted; in RunsInAll every paragraph is at its own limit and
// the first one to take the total past MaxFormattedRuns is the first left unformatted.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlanTest,
    testing::Values(
        TPlanCase{"WithinTheLimits", Document(3, 5, U"word "), 3, ""},
        TPlanCase{"RunsInOneParagraph", Append(Document(1, 2, U"x"), Document(1, MaxFormattedParagraphRuns + 1, U"x ")),
                  1, "paragraph 2 has 1,001 runs"},
        TPlanCase{"RunsInAll",
                  Document(MaxFormattedRuns / MaxFormattedParagraphRuns + 1, MaxFormattedParagraphRuns, U"x "),
                  MaxFormattedRuns / MaxFormattedParagraphRuns, "more than 20,000 runs"},
        TPlanCase{"StretchWithoutABreak", Document(1, 1, std::u32string(MaxUnbrokenCharacters + 1, U'a')), 0,
                  "2,001 characters without a space"},
        TPlanCase{"StretchAcrossRuns", Document(1, 2, Letters), 0, "without a space"},
        TPlanCase{"StretchUpToTheLimit", Document(1, 1, std::u32string(MaxUnbrokenCharacters, U'a')), 1, ""},
        TPlanCase{"IdeographsBreakAnywhere", Document(1, 1, std::u32string(10'000, U'\u4E00')), 1, ""},
        TPlanCase{"LineBreaksBreak", Document(1, 2, Letters + U"\u2028"), 1, ""},
        TPlanCase{"LongParagraph", Document(1, 1, Words(MaxLineCharacters + 1)), 0, "65,537 characters"},
        TPlanCase{"LongText", Document(MaxShownCharacters / MaxLineCharacters + 1, 1, Words(MaxLineCharacters)),
                  MaxShownCharacters / MaxLineCharacters, "longer than 1,250,000"},
        TPlanCase{"CutByTheReader",
                  [] {
                    TDocument d = Document(2, 1, U"x");
                    // A document the reader cut still has both paragraphs formatted, yet reports a
                    // problem, so the count and the reason are checked apart.
                    d.Truncated = true;
                    return d;
                  }(),
                  2, "larger than the reader keeps"}),
    [](const testing::TestParamInfo<TPlanCase>& info) { return std::string(info.param.Name); });

// Display text is the text with line ends added, and nothing else.
std::u32string WithoutLineEnds(std::u32string s) {
  // Removing every \n must give back the original text, which proves display only inserts line
  // ends.
  s.erase(std::remove(s.begin(), s.end(), U'\n'), s.end());
  return s;
}

std::vector<std::u32string> Lines(const std::u32string& s) {
  // Starting with one empty line, n line ends give n + 1 lines, and an empty string gives one
  // empty line.
  std::vector<std::u32string> lines{{}};
  for (char32_t c : s)
    if (c == '\n')
      lines.emplace_back();
    else
      lines.back() += c;
  return lines;
}

TEST(DisplayText, BreaksAStretchWithoutABreakAtTheLimit) {
  const std::u32string text(test::OneLetterLength, U'a');
  // 1,190,000 letters with no space are split with inserted line ends so no line exceeds
  // MaxUnbrokenCharacters, and the result then raises no plain layout problem.
  const TDisplayText shown = DisplayText(text);
  EXPECT_FALSE(shown.Cut);
  EXPECT_EQ(WithoutLineEnds(shown.Text), text);
  for (const std::u32string& line : Lines(shown.Text)) ASSERT_LE(line.size(), MaxUnbrokenCharacters);
  EXPECT_FALSE(PlainLayoutProblem(shown.Text));
}

TEST(DisplayText, BreaksALongLineAfterASpace) {
  const std::u32string text = Words(3 * MaxLineCharacters);
  const TDisplayText shown = DisplayText(text);
  EXPECT_EQ(WithoutLineEnds(shown.Text), text);
  const std::vector<std::u32string> lines = Lines(shown.Text);
  EXPECT_GE(lines.size(), 3u);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_LE(lines[i].size(), MaxLineCharacters);
    if (i + 1 < lines.size()) {
      // Every line but the last ends in the space after which it was broken; Words puts one every
      // sixth character.
      EXPECT_EQ(lines[i].back(), U' ');
    }
  }
}

TEST(DisplayText, KeepsShortLinesAndMakesEveryLineEndOne) {
  // \r\n, a lone \r and U+2028 each become one \n, and \n\n stays as an empty line.
  EXPECT_EQ(DisplayText(U"ab cd\r\nef\rg\u2028h\n\ni").Text, U"ab cd\nef\ng\nh\n\ni");
}

TEST(DisplayText, StopsAtTheBudget) {
  // The second argument caps the characters: 6 in gives 4 out and Cut, while exactly 4 is not cut.
  const TDisplayText shown = DisplayText(U"abcdef", 4);
  EXPECT_EQ(shown.Text, U"abcd");
  EXPECT_TRUE(shown.Cut);
  EXPECT_FALSE(DisplayText(U"abcd", 4).Cut);
}

TEST(DisplayText, DocumentFromAParagraphOnAsPlainText) {
  TDocument d = Document(3, 2, U"x");
  d.Paragraphs[1].Bullet = true;
  d.Paragraphs[2].Runs[0].Text = U"a\u2028b";
  // Starting at paragraph 1, the bullet paragraph gets "• " before its runs, paragraphs are joined
  // by \n and U+2028 inside a run becomes \n; starting at the paragraph count gives empty text.
  EXPECT_EQ(DisplayText(d, 1).Text, U"\u2022 xx\na\nbx");
  EXPECT_EQ(DisplayText(d, 3).Text, U"");
}

struct TStoredCase {
  const char* Name;
  std::string Stored;
  // Formated is passed as LayoutLimitProblem's second argument; the same bytes can get different
  // answers with it set or not.
  bool Formated;
  std::string Problem;  // a part of the reason; empty for none
};

void PrintTo(const TStoredCase& c, std::ostream* os) { *os << c.Name; }

class StoredTextTest : public testing::TestWithParam<TStoredCase> {};

TEST_P(StoredTextTest, SaysWhyTheEditorWouldNotFormatIt) {
  // Takes the stored bytes as kept in the store, not a document already read.
  const std::optional<std::string> problem = LayoutLimitProblem(GetParam().Stored, GetParam().Formated);
  if (GetParam().Problem.empty()) {
    EXPECT_FALSE(problem) << *problem;
  } else {
    ASSERT_TRUE(problem);
    EXPECT_NE(problem->find(GetParam().Problem), std::string::npos) << *problem;
  }
}

// 12,000 marked lines raise no problem read as plain text, but rendered they become runs and pass
// the runs limit; the one-letter entry read as marked still reports its stretch without a space.
INSTANTIATE_TEST_SUITE_P(
    Cases, StoredTextTest,
    testing::Values(TStoredCase{"RichText", "{\\rtf1 a {\\b b}\\par c}", true, ""},
                    TStoredCase{"MarkedText", "*an: peace.\r\n-b\xECnh an.\r\n", true, ""},
                    TStoredCase{"RunsInsideALongLink", test::LinkRunsEntry(), true, "335,680 runs"},
                    TStoredCase{"ManyRuns", test::ManyRunsEntry(), false, "340,000 runs"},
                    TStoredCase{"OneLetterRich", test::OneLetterRichEntry(), false, "1,190,000 characters without"},
                    TStoredCase{"OneLetterPlain", test::OneLetterPlainEntry(), false, "1,190,000 characters without"},
                    TStoredCase{"OneLetterMarked", test::OneLetterPlainEntry(), true, "characters without"},
                    TStoredCase{"ManyLinesPlain", Repeat("*a\r\n", 12'000), false, ""},
                    TStoredCase{"ManyLinesRendered", Repeat("*a\r\n", 12'000), true, "runs"}),
    [](const testing::TestParamInfo<TStoredCase>& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace tudien::rtf
