/*
 * Measures an entry against the limits declared in RtfLimits.h, and builds the plain text the
 * editor shows once they are passed. PlanLayout walks a read document paragraph by paragraph,
 * measuring each with a fresh TLineMeter, and stops at the first paragraph that breaks a limit,
 * reporting how many came before it. PlainLayoutProblem applies the same meter to plain text.
 * DisplayText feeds plain text, or the paragraphs from a given one on, through TDisplayBuilder,
 * which adds line ends and stops at a character budget. Both the meter and the builder use
 * IsBreakOpportunity, so what is measured and what is broken agree.
 */
#include "rtf/RtfLimits.h"

#include <algorithm>
#include <exception>

#include "vietnamese/MarkedText.h"
#include "vietnamese/Unicode.h"

namespace tudien::rtf {
namespace {

constexpr std::u32string_view BulletPrefix = U"\u2022 ";

// 1234567 as "1,234,567".
std::string Count(std::size_t n) {
  std::string digits = std::to_string(n), out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes before a digit when the digits from it to the end are a multiple of three; the
    // i > 0 test keeps 123456 from starting with a comma.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

// Ends of a block of Qt's document; a line separator (U+2028) breaks a line inside one.
bool IsBlockEnd(char32_t c) { return c == '\n' || c == '\r' || c == 0x2029; }
bool IsLineEnd(char32_t c) { return IsBlockEnd(c) || c == 0x2028; }

// Lengths of a text's lines (blocks) and of its stretches without a break.
struct TLineMeter {
  std::size_t Line = 0, Unbroken = 0;
  std::size_t LongestLine = 0, LongestUnbroken = 0;

  // Only block ends reset the line. A line separator is a break opportunity, so it restarts the
  // unbroken count while the block's length keeps growing.
  void Add(char32_t c) {
    if (IsBlockEnd(c)) {
      Line = Unbroken = 0;
      return;
    }
    ++Line;
    Unbroken = IsBreakOpportunity(c) ? 0 : Unbroken + 1;
    LongestLine = std::max(LongestLine, Line);
    LongestUnbroken = std::max(LongestUnbroken, Unbroken);
  }
};

// Builds display text: breaks a stretch at MaxUnbrokenCharacters, and a line after its
// first break opportunity within MaxUnbrokenCharacters of MaxLineCharacters, so that no
// line grows past MaxLineCharacters.
class TDisplayBuilder {
 public:
  explicit TDisplayBuilder(std::size_t budget) : Budget(budget) {}

  // False once the budget is spent.
  bool Add(char32_t c) {
    // The budget counts characters taken from the input, line ends included; the '\n's that
    // EndLine inserts are not counted. With a budget of 0, the first character is already cut.
    if (Kept == Budget) {
      Out.Cut = true;
      return false;
    }
    ++Kept;
    // A CR ends the line at once. The flag lets an LF right after it pass as part of the same line
    // end, though that LF still spends the budget.
    if (c == '\r') {
      PendingReturn = true;
      EndLine();
      return true;
    }
    const bool afterReturn = PendingReturn;
    PendingReturn = false;
    if (IsLineEnd(c)) {
      // CR LF is one line end.
      if (c != '\n' || !afterReturn) EndLine();
      return true;
    }
    // Breaking before the character keeps every stretch without a break opportunity at most
    // MaxUnbrokenCharacters long.
    if (Unbroken == MaxUnbrokenCharacters) EndLine();
    Out.Text += c;
    ++Line;
    if (IsBreakOpportunity(c)) {
      Unbroken = 0;
      // Once a line reaches 63,536 (65,536 − 2,000), it ends at its next break opportunity. Before
      // that point, the stretch after the last break can add at most 2,000 characters before a
      // forced break, so a line never passes 65,536.
      if (Line >= MaxLineCharacters - MaxUnbrokenCharacters) EndLine();
    } else {
      ++Unbroken;
    }
    return true;
  }

  bool Add(std::u32string_view text) {
    for (char32_t c : text)
      if (!Add(c)) return false;
    return true;
  }

  TDisplayText Take() { return std::move(Out); }

 private:
  void EndLine() {
    Out.Text += '\n';
    Line = Unbroken = 0;
  }

  std::size_t Budget, Kept = 0;
  std::size_t Line = 0, Unbroken = 0;
  bool PendingReturn = false;
  TDisplayText Out;
};

// Fills the counts with the paragraphs and characters before the first paragraph past a limit, and
// names that paragraph by its 1-based number. Example: a 70,000-character second paragraph leaves
// formattedParagraphs at 1 and reports "paragraph 2 has 70,000 characters".
std::optional<std::string> PlanLayout(const TDocument& document, std::size_t& formattedParagraphs,
                                      std::size_t& formattedCharacters) {
  std::size_t runs = 0;
  formattedParagraphs = formattedCharacters = 0;
  for (const TParagraph& p : document.Paragraphs) {
    const std::string where = "paragraph " + Count(formattedParagraphs + 1);
    if (p.Runs.size() > MaxFormattedParagraphRuns)
      return where + " has " + Count(p.Runs.size()) + " runs of different formats; the editor formats up to " +
             Count(MaxFormattedParagraphRuns) + " in one paragraph";
    if (runs + p.Runs.size() > MaxFormattedRuns)
      return "the text has more than " + Count(MaxFormattedRuns) +
             " runs of different formats; the editor formats up to that many";
    TLineMeter meter;
    std::size_t characters = 0;
    for (const TRun& r : p.Runs) {
      characters += r.Text.size();
      for (char32_t c : r.Text) meter.Add(c);
    }
    if (meter.LongestUnbroken > MaxUnbrokenCharacters)
      return where + " has " + Count(meter.LongestUnbroken) +
             " characters without a space or break; the editor formats up to " + Count(MaxUnbrokenCharacters);
    // Unlike the plain check, this counts the whole paragraph, line separators and all, not only
    // its longest line.
    if (characters > MaxLineCharacters)
      return where + " has " + Count(characters) + " characters; the editor formats up to " + Count(MaxLineCharacters) +
             " in one paragraph";
    if (formattedCharacters + characters > MaxShownCharacters)
      return "the text is longer than " + Count(MaxShownCharacters) + " characters; the editor shows up to that many";
    runs += p.Runs.size();
    formattedCharacters += characters;
    ++formattedParagraphs;
  }
  // Reached only when every paragraph fitted: the counts then cover the whole document, yet a
  // problem is still reported.
  if (document.Truncated)
    return "the rich text is larger than the reader keeps (" + Count(MaxDocumentCharacters) + " characters, " +
           Count(MaxDocumentParts) + " runs and paragraphs)";
  return std::nullopt;
}

}  // namespace

bool IsBreakOpportunity(char32_t c) {
  if (c == ' ' || c == '\t' || IsLineEnd(c) || c == 0x1680 || c == 0x200B || c == 0x205F || c == 0x3000) return true;
  if (c >= 0x2000 && c <= 0x200A) return c != 0x2007;  // the figure space does not break
  // Kana, CJK ideographs and their compatibility forms, fullwidth forms.
  return (c >= 0x3040 && c <= 0x30FF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF01 && c <= 0xFF60) || (c >= 0x20000 && c <= 0x3FFFF);
}

TLayoutPlan PlanLayout(const TDocument& document) {
  TLayoutPlan plan;
  plan.Problem = PlanLayout(document, plan.FormattedParagraphs, plan.FormattedCharacters);
  return plan;
}

TDisplayText DisplayText(std::u32string_view plain, std::size_t budget) {
  TDisplayBuilder builder(budget);
  // A cut is recorded in the text's Cut flag, so Add's result is not needed here.
  builder.Add(plain);
  return builder.Take();
}

TDisplayText DisplayText(const TDocument& document, std::size_t first, std::size_t budget) {
  TDisplayBuilder builder(budget);
  for (std::size_t i = first; i < document.Paragraphs.size(); ++i) {
    const TParagraph& p = document.Paragraphs[i];
    // The '\n' between paragraphs goes through the builder, so it spends budget and resets the
    // line counters; none follows the last paragraph. A first index past the end gives empty text
    // with Cut false.
    if (i > first && !builder.Add(U'\n')) break;
    if (p.Bullet && !builder.Add(BulletPrefix)) break;
    bool full = false;
    for (const TRun& r : p.Runs)
      if ((full = !builder.Add(r.Text))) break;
    if (full) break;
  }
  return builder.Take();
}

std::optional<std::string> PlainLayoutProblem(std::u32string_view plain) {
  if (plain.size() > MaxShownCharacters)
    return "the text has " + Count(plain.size()) + " characters; the editor shows up to " + Count(MaxShownCharacters);
  TLineMeter meter;
  for (char32_t c : plain) meter.Add(c);
  if (meter.LongestUnbroken > MaxUnbrokenCharacters)
    return "a line has " + Count(meter.LongestUnbroken) +
           " characters without a space or break; the editor shows up to " + Count(MaxUnbrokenCharacters) + " unbroken";
  if (meter.LongestLine > MaxLineCharacters)
    return "a line has " + Count(meter.LongestLine) + " characters; the editor shows up to " +
           Count(MaxLineCharacters) + " in one line";
  return std::nullopt;
}

std::optional<std::string> LayoutLimitProblem(std::string_view storedText, bool formated, bool* tooDeep) {
  if (tooDeep) *tooDeep = false;
  if (IsRtf(storedText)) {
    const TDocument document = ReadRtf(storedText);
    if (tooDeep) *tooDeep = document.TooDeep;
    return PlanLayout(document).Problem;
  }
  if (formated) {
    try {
      // Rendering may throw; any std::exception drops to the plain check below. The rendered rich
      // text's TooDeep is not reported.
      return PlanLayout(ReadRtf(RenderMarkedText(storedText))).Problem;
    } catch (const std::exception&) {
      // Without its code tables the marked text is judged as the plain text it is.
    }
  }
  return PlainLayoutProblem(OneByteToUnicode(storedText));
}

}  // namespace tudien::rtf
