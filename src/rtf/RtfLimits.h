// How much of one entry the reader keeps, and how much of it the editor lays out as rich
// text at once. Qt's line layout takes time that grows with the square of the runs in a
// paragraph and of a stretch of text without a break opportunity, and with the length of
// the paragraph on every key typed in it; an entry past these limits is shown formatted up
// to the first paragraph that breaks one, and the rest as plain text in short lines,
// read-only. Qt-free, so that the dictionary checker can report such entries.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "rtf/RtfDocument.h"

namespace tudien::rtf {

// The reader's budget for one document. Characters of text, where a link counts its own
// characters again at each run that starts it (the writer writes it there again)...
inline constexpr std::size_t MaxDocumentCharacters = std::size_t{1} << 22;
// ... and runs and paragraphs together.
inline constexpr std::size_t MaxDocumentParts = std::size_t{1} << 19;

// What the editor lays out formatted: runs in the whole entry and in one paragraph,
// characters in one paragraph and without a break opportunity.
inline constexpr std::size_t MaxFormattedRuns = 20'000;
inline constexpr std::size_t MaxFormattedParagraphRuns = 1'000;
inline constexpr std::size_t MaxLineCharacters = 65'536;
inline constexpr std::size_t MaxUnbrokenCharacters = 2'000;
// What the editor shows at all, formatted and plain: every entry that fits the store's
// default buffer (1,193,448 bytes).
inline constexpr std::size_t MaxShownCharacters = 1'250'000;

// White space, and the characters of scripts that break lines between any two of them
// (Chinese, Japanese).
bool IsBreakOpportunity(char32_t c);

// How the editor shows a document: Formatted paragraphs from the start as rich text, the
// rest as plain text. Problem says why not all of it is formatted; none when it is.
struct TLayoutPlan {
  std::size_t FormattedParagraphs = 0;
  std::size_t FormattedCharacters = 0;
  std::optional<std::string> Problem;
};
TLayoutPlan PlanLayout(const TDocument& document);

// Plain text ('\n' between lines) as the editor shows it past the limits: extra line ends
// keep every line within MaxLineCharacters and every stretch without a break within
// MaxUnbrokenCharacters, and at most `budget` characters of the text are kept.
struct TDisplayText {
  std::u32string Text;
  bool Cut = false;  // some of the text is left out
};
TDisplayText DisplayText(std::u32string_view plain, std::size_t budget = MaxShownCharacters);
// The same for the paragraphs of a document from `first` on, as PlainText writes them.
TDisplayText DisplayText(const TDocument& document, std::size_t first, std::size_t budget = MaxShownCharacters);
// Why plain text would be shown through DisplayText; none when it is shown as it is.
std::optional<std::string> PlainLayoutProblem(std::u32string_view plain);

// Why the editor would not show an entry's stored text (rich text, or marked text in the
// one-byte code) formatted and editable as it is; none when it would. `formated`: the
// dictionary's setting that renders marked text, which can only add runs. `tooDeep`, when
// given, tells whether rich text nests groups past what the reader keeps.
std::optional<std::string> LayoutLimitProblem(std::string_view storedText, bool formated = true,
                                              bool* tooDeep = nullptr);

}  // namespace tudien::rtf
