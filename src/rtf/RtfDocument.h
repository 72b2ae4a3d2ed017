// The document model that rich text is read into and written from: paragraphs with
// alignment, indents and bullets, holding runs of Unicode text with one format each.
// Qt-free; the editor maps it onto its own document.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tudien::rtf {

struct TColor {
  std::uint8_t Red = 0, Green = 0, Blue = 0;
  bool operator==(const TColor&) const = default;
};

// An immutable string that copies share. Every run holds its font name and its link, and
// a document may have hundreds of thousands of runs in one link: a copy costs a pointer,
// not the text.
class TSharedString {
 public:
  TSharedString() = default;
  TSharedString(std::string text)
      : FText(text.empty() ? nullptr : std::make_shared<const std::string>(std::move(text))) {}
  TSharedString(std::string_view text) : TSharedString(std::string(text)) {}
  TSharedString(const char* text) : TSharedString(std::string(text)) {}

  const std::string& str() const { return FText ? *FText : Empty(); }
  operator const std::string&() const { return str(); }
  operator std::string_view() const { return str(); }
  bool empty() const { return !FText; }
  std::size_t size() const { return str().size(); }

  friend bool operator==(const TSharedString& a, const TSharedString& b) {
    return a.FText == b.FText || a.str() == b.str();
  }
  friend bool operator==(const TSharedString& a, std::string_view b) { return a.str() == b; }
  friend bool operator==(const TSharedString& a, const std::string& b) { return a.str() == b; }
  friend bool operator==(const TSharedString& a, const char* b) { return a.str() == b; }

 private:
  static const std::string& Empty() {
    static const std::string empty;
    return empty;
  }
  std::shared_ptr<const std::string> FText;  // null for the empty string
};

struct TCharFormat {
  TSharedString FontName;   // as the document names it ("VNI-Times", "Wingdings", ...)
  bool SymbolFont = false;  // \fcharset2: its text came through the symbol table
  int SizeHalfPoints = 24;  // \fs
  bool Bold = false, Italic = false, Underline = false, Strike = false;
  std::optional<TColor> Color;      // none: the automatic colour
  std::optional<TColor> Highlight;  // none: no highlight
  TSharedString Link;               // the target of a hyperlink field, empty for none
  bool operator==(const TCharFormat&) const = default;
};

// Text of one format. A tab is '\t'; a line break inside the paragraph (\line) is U+2028.
struct TRun {
  std::u32string Text;
  TCharFormat Format;
  bool operator==(const TRun&) const = default;
};

enum class TAlignment { Left, Center, Right, Justify };

// Measures in twips, as the rich text writes them.
struct TParagraph {
  TAlignment Alignment = TAlignment::Left;
  int LeftIndent = 0, FirstIndent = 0, RightIndent = 0;
  int SpaceBefore = 0, SpaceAfter = 0;
  bool Bullet = false;
  std::vector<TRun> Runs;
  bool operator==(const TParagraph&) const = default;
};

// What the reader gives: adjacent runs of equal format are one run, and no run is empty.
// Every \par ends a paragraph, empty or not; text after the last \par is one more
// paragraph only when it holds a character, so a document without text has none.
// Control characters other than the tab are dropped. Numbered lists read as bullets.
struct TDocument {
  std::vector<TParagraph> Paragraphs;
  // The reader stopped at its budget (RtfLimits.h): the paragraphs hold only the start of
  // the text. Not part of the content: documents compare by their paragraphs.
  bool Truncated = false;
  // Groups nested deeper than the reader keeps: their text is read in the formatting of
  // the deepest kept group, their links and other destinations left out.
  bool TooDeep = false;
  bool operator==(const TDocument& other) const { return Paragraphs == other.Paragraphs; }
};

// The look of an entry's text that names no font: the editor shows plain entries in it,
// and an import writes its rich text in it, so that a dictionary has one default look.
// A VNI font, so that Vietnamese letters take the compact two-byte code in rich text.
inline constexpr char DefaultEntryFont[] = "VNI-Palatin";
inline constexpr int DefaultEntryHalfPoints = 22;

// The first five bytes, A to Z folded to lower case, are "{\rtf".
bool IsRtf(std::string_view bytes);

// Best effort: damaged or hostile input gives what could be read, never a crash, a hang
// or unbounded memory. Groups nest at most 1024 deep (deeper braces are counted, not
// kept: their text still reads, see TooDeep), numbers are clamped, font names are cut at 64 characters and links at 1024.
// Runs share their font name and link. The model stays within the budget of RtfLimits.h;
// past it the reader stops and marks the document Truncated.
TDocument ReadRtf(std::string_view bytes);
// Runs in a VNI font (its name begins "VNI-") are written in the two-byte VNI code as far
// as the code holds their characters; everything else as \uN. Adjacent runs of one link
// share one field. The output is 7-bit, and ReadRtf gives back exactly any document that
// ReadRtf made.
std::string WriteRtf(const TDocument& document);
// The same document in as few bytes as the reader needs to give back what WriteRtf's
// text gives: what the reader assumes unwritten, the first run's font and size made the
// document's, and each run only as far as it differs from them. For the texts an import
// writes by the hundred thousand.
std::string WriteCompactRtf(const TDocument& document);
// The \uN escape of one character, each followed by '?' for readers without Unicode; a
// character past U+FFFF as a surrogate pair. Expects \uc1 in force.
void AppendUnicode(std::string& out, char32_t c);

// Plain text: paragraphs joined by "\n" (no final one), line breaks as "\n", a bullet
// paragraph begun with "• ", in UTF-8.
std::string PlainText(const TDocument& document);
// The same text as characters, without the round trip through UTF-8.
std::u32string PlainUnicode(const TDocument& document);
// PlainUnicode(ReadRtf(bytes)) without making the document: for reading many texts
// only to search them.
std::u32string ReadRtfPlain(std::string_view bytes);
// A whole UTF-8 page: a <p> per paragraph with its alignment, indents and spacing, a
// styled <span> per run with <b> <i> <u> <s>, adjacent runs of one link in one <a href>.
std::string Html(const TDocument& document);

// True when the document shows nothing that plain text cannot: no bold, italics,
// underline, strike-through, colour, highlight or link, no alignment, indent or bullet,
// and one size throughout. Font families and the space between paragraphs do not count:
// another program shows a plain text in a font of its own.
bool HasPlainLook(const TDocument& document);
// The document as a fragment of HTML for another program, carrying only what differs
// from the dictionary's default look: no font or size on text in the body's size, never
// the name of a VNI font (the text is Unicode). Paragraphs are lines joined by <br>, or
// a <div> of their own where they are aligned or indented; bullets are <ul> lists. Runs
// of spaces and tabs stay, under white-space:pre-wrap, where the text has any.
std::string HtmlFragment(const TDocument& document);

}  // namespace tudien::rtf
