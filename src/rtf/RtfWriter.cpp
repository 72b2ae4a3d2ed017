// The writer gives every paragraph its own \pard and every run its own group with its
// whole format, so that the reader rebuilds exactly the model it was given.
#include <algorithm>
#include <array>
#include <cstdint>
#include <map>

#include "rtf/RtfDocument.h"
#include "rtf/RtfInternal.h"
#include "vietnamese/Unicode.h"
#include "vietnamese/VniCode.h"

namespace tudien::rtf {
namespace {

struct TFontKey {
  std::string Name;
  bool Symbol;
  auto operator<=>(const TFontKey&) const = default;
};

void AppendNumber(std::string& out, std::string_view word, long long value) {
  out += '\\';
  out += word;
  out += std::to_string(value);
}

}  // namespace

// \uN takes a signed 16-bit value; characters past U+FFFF go as a surrogate pair.
void AppendUnicode(std::string& out, char32_t c) {
  auto unit = [&out](unsigned u) { AppendNumber(out, "u", static_cast<std::int16_t>(u)), out += '?'; };
  if (c > 0xFFFF) {
    char32_t v = c - 0x10000;
    unit(0xD800 + static_cast<unsigned>(v >> 10));
    unit(0xDC00 + static_cast<unsigned>(v & 0x3FF));
  } else {
    unit(static_cast<unsigned>(c));
  }
}

namespace {

void AppendByte(std::string& out, unsigned char b) {
  if (b == '\\' || b == '{' || b == '}') {
    out += '\\';
    out += static_cast<char>(b);
  } else if (b >= 0x80) {
    static constexpr char Hex[] = "0123456789abcdef";
    const char escaped[4] = {'\\', '\'', Hex[b >> 4], Hex[b & 0xF]};
    out.append(escaped, sizeof escaped);
  } else {
    out += static_cast<char>(b);
  }
}

bool IsPlainAscii(char32_t c) { return c >= 0x20 && c < 0x7F; }

// Text in a destination that keeps characters as they are (font names, field instructions).
void AppendEscaped(std::string& out, std::u32string_view text, std::u32string_view alsoAsUnicode = U"") {
  for (char32_t c : text) {
    if (IsPlainAscii(c) && alsoAsUnicode.find(c) == std::u32string_view::npos)
      AppendByte(out, static_cast<unsigned char>(c));
    else
      AppendUnicode(out, c);
  }
}

// Whether a tab or line break is written as a control word rather than as text. A '\n'
// from a model built by hand is a line break too.
bool AppendBreak(std::string& out, char32_t c) {
  if (c == '\t') {
    out += "\\tab ";
    return true;
  }
  if (c == 0x2028 || c == '\n') {
    out += "\\line ";
    return true;
  }
  return false;
}

// The reader gathers a VNI run's bytes and decodes them together, so a letter written as
// one byte must not pair with the next byte; the next character goes as \uN then.
// ASCII characters that are the second byte of some two-byte letter.
const std::array<bool, 0x80>& AsciiSecondBytes() {
  static const std::array<bool, 0x80> table = [] {
    std::array<bool, 0x80> t{};
    for (const TVniLetter& l : VniLetterTable)
      if (l.TwoByteLength == 2 && l.TwoByte[1] < 0x80) t[l.TwoByte[1]] = true;
    return t;
  }();
  return table;
}

void AppendVniText(std::string& out, std::u32string_view text) {
  const std::array<bool, 0x80>& secondBytes = AsciiSecondBytes();
  // ASCII is its own one byte, and pairs with nothing before it unless it can be the
  // second byte of a letter: most of the text of most entries, and a run of it that
  // needs no escape goes in at once.
  auto ownByte = [&](char32_t c) { return c < 0x80 && !secondBytes[c]; };
  auto verbatim = [&](char32_t c) { return ownByte(c) && IsPlainAscii(c) && c != '\\' && c != '{' && c != '}'; };
  int lastSingle = -1;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char32_t c = text[i];
    if (AppendBreak(out, c)) {
      lastSingle = -1;
      continue;
    }
    if (verbatim(c)) {
      std::size_t end = i + 1;
      while (end < text.size() && verbatim(text[end])) ++end;
      const std::size_t at = out.size();
      out.resize(at + (end - i));
      std::transform(text.begin() + static_cast<std::ptrdiff_t>(i), text.begin() + static_cast<std::ptrdiff_t>(end),
                     out.begin() + static_cast<std::ptrdiff_t>(at), [](char32_t a) { return static_cast<char>(a); });
      lastSingle = static_cast<int>(text[end - 1]);
      i = end - 1;
      continue;
    }
    if (ownByte(c)) {
      AppendByte(out, static_cast<unsigned char>(c));
      lastSingle = static_cast<int>(c);
      continue;
    }
    TEncoded e = UnicodeToTwoByte(std::u32string_view(&c, 1));
    bool pairs = false;
    if (e.Ok() && lastSingle >= 0) {
      char two[2] = {static_cast<char>(lastSingle), e.Bytes[0]};
      int row = -1;
      pairs = MatchTwoByteLetter(std::string_view(two, 2), row) == 2;
    }
    if (!e.Ok() || pairs) {
      AppendUnicode(out, c);
      lastSingle = -1;
      continue;
    }
    for (char b : e.Bytes) AppendByte(out, static_cast<unsigned char>(b));
    lastSingle = e.Bytes.size() == 1 ? static_cast<unsigned char>(e.Bytes[0]) : -1;
  }
}

// Symbol fonts read their bytes through the symbol table; only the space means itself.
void AppendSymbolText(std::string& out, std::u32string_view text) {
  for (char32_t c : text) {
    if (AppendBreak(out, c)) continue;
    if (c == ' ')
      out += ' ';
    else
      AppendUnicode(out, c);
  }
}

void AppendCodePageText(std::string& out, std::u32string_view text) {
  for (char32_t c : text) {
    if (AppendBreak(out, c)) continue;
    if (IsPlainAscii(c))
      AppendByte(out, static_cast<unsigned char>(c));
    else
      AppendUnicode(out, c);
  }
}

bool IsLinkSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// A target without spaces goes unquoted; the reader never makes one holding both a space
// and a quotation mark. The field's result holds the runs of the link, each in its group.
void AppendLink(std::string& out, const std::string& link) {
  bool quoted = link.empty() || link[0] == '"' || link[0] == '\\' || std::any_of(link.begin(), link.end(), IsLinkSpace);
  out += "{\\field{\\*\\fldinst HYPERLINK ";
  if (quoted) out += '"';
  AppendEscaped(out, DecodeUtf8(link));
  if (quoted) out += '"';
  out += "}{\\fldrslt ";
}

class TWriter {
 public:
  explicit TWriter(bool compact = false) : FCompact(compact) {}

  std::string Write(const TDocument& document) {
    for (const TParagraph& p : document.Paragraphs)
      for (const TRun& r : p.Runs) {
        FontIndex(r.Format);
        if (r.Format.Color) ColorIndex(*r.Format.Color);
        if (r.Format.Highlight) ColorIndex(*r.Format.Highlight);
      }
    std::vector<const TFontKey*> fonts(FontIndexes.size());
    for (const auto& [key, index] : FontIndexes) fonts[index] = &key;
    std::vector<TColor> colors(ColorIndexes.size());
    for (const auto& [key, index] : ColorIndexes) colors[index - 1] = {key[0], key[1], key[2]};
    if (FCompact) return WriteCompact(document, fonts, colors);
    std::string out = "{\\rtf1\\ansi\\ansicpg1252";
    if (!fonts.empty()) out += "\\deff0";
    out += "\\uc1\n";
    AppendFontTable(out, fonts, "\\fnil");
    out += "\n";
    AppendColorTable(out, colors);
    out += "\n";
    for (const TParagraph& p : document.Paragraphs) WriteParagraph(out, p);
    out += "}";
    return out;
  }

 private:
  // The font table; `family` is the family control each font carries, if any.
  static void AppendFontTable(std::string& out, const std::vector<const TFontKey*>& fonts, const char* family) {
    out += "{\\fonttbl";
    for (std::size_t i = 0; i < fonts.size(); ++i) {
      out += '{';
      AppendNumber(out, "f", static_cast<long long>(i));
      out += family;
      out += fonts[i]->Symbol ? "\\fcharset2 " : " ";
      AppendEscaped(out, DecodeUtf8(fonts[i]->Name), U";");
      out += ";}";
    }
    out += '}';
  }

  static void AppendColorTable(std::string& out, const std::vector<TColor>& colors) {
    out += "{\\colortbl;";
    for (const TColor& c : colors) {
      AppendNumber(out, "red", c.Red);
      AppendNumber(out, "green", c.Green);
      AppendNumber(out, "blue", c.Blue);
      out += ';';
    }
    out += '}';
  }

  // Tables in order of first use, looked up by value: a document may use many fonts and
  // colours.
  int FontIndex(const TCharFormat& f) {
    auto [it, added] =
        FontIndexes.try_emplace(TFontKey{f.FontName, f.SymbolFont}, static_cast<int>(FontIndexes.size()));
    return it->second;
  }

  // Entry 0 of the table is the automatic colour.
  int ColorIndex(const TColor& c) {
    auto [it, added] = ColorIndexes.try_emplace(std::array<std::uint8_t, 3>{c.Red, c.Green, c.Blue},
                                                static_cast<int>(ColorIndexes.size()) + 1);
    return it->second;
  }

  void WriteParagraph(std::string& out, const TParagraph& p) {
    WriteParagraphFormat(out, p);
    WriteRuns(out, p);
    out += "\\par\n";
  }

  void WriteParagraphFormat(std::string& out, const TParagraph& p) {
    out += "\\pard";
    switch (p.Alignment) {
      case TAlignment::Left: break;
      case TAlignment::Center: out += "\\qc"; break;
      case TAlignment::Right: out += "\\qr"; break;
      case TAlignment::Justify: out += "\\qj"; break;
    }
    if (p.LeftIndent) AppendNumber(out, "li", p.LeftIndent);
    if (p.FirstIndent) AppendNumber(out, "fi", p.FirstIndent);
    if (p.RightIndent) AppendNumber(out, "ri", p.RightIndent);
    if (p.SpaceBefore) AppendNumber(out, "sb", p.SpaceBefore);
    if (p.SpaceAfter) AppendNumber(out, "sa", p.SpaceAfter);
    if (p.Bullet) out += "{\\pntext\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnindent0{\\pntxtb\\'b7}}";
    // Text right after would read as part of the last control word.
    else if (FCompact)
      out += ' ';
  }

  void WriteRuns(std::string& out, const TParagraph& p) {
    // Adjacent runs of one link share its field, so that a link is written once however
    // many runs it holds.
    const TSharedString* link = nullptr;
    for (const TRun& r : p.Runs) {
      const TSharedString& next = r.Format.Link;
      if (link && !(*link == next)) {
        out += "}}";
        link = nullptr;
      }
      if (!link && !next.empty()) {
        AppendLink(out, next);
        link = &next;
      }
      if (FCompact)
        WriteCompactRun(out, r);
      else
        WriteRun(out, r);
    }
    if (link) out += "}}";
  }

  void WriteRun(std::string& out, const TRun& r) {
    const TCharFormat& f = r.Format;
    out += "{\\plain";
    AppendNumber(out, "f", FontIndex(f));
    AppendNumber(out, "fs", f.SizeHalfPoints);
    if (f.Bold) out += "\\b";
    if (f.Italic) out += "\\i";
    if (f.Underline) out += "\\ul";
    if (f.Strike) out += "\\strike";
    if (f.Color) AppendNumber(out, "cf", ColorIndex(*f.Color));
    if (f.Highlight) AppendNumber(out, "highlight", ColorIndex(*f.Highlight));
    out += ' ';
    WriteText(out, r);
    out += '}';
  }

  static void WriteText(std::string& out, const TRun& r) {
    const TCharFormat& f = r.Format;
    if (f.SymbolFont)
      AppendSymbolText(out, r.Text);
    else if (IsVniFontName(f.FontName))
      AppendVniText(out, r.Text);
    else
      AppendCodePageText(out, r.Text);
  }

  // What the reader assumes unless told (code page 1252, \\uc1, no colours, the
  // paragraph's defaults) is not written; the first run's font and size are the
  // document's, and a run says only how it differs from them, in a group of its own.
  // Paragraphs are \\par apart, and the last needs none when it shows a character in
  // the default layout.
  std::string WriteCompact(const TDocument& document, const std::vector<const TFontKey*>& fonts,
                           const std::vector<TColor>& colors) {
    std::string out = "{\\rtf1\\ansi";
    if (!fonts.empty()) {
      out += "\\deff0";
      AppendFontTable(out, fonts, "");
    }
    if (!colors.empty()) AppendColorTable(out, colors);
    for (const TParagraph& p : document.Paragraphs)
      if (!p.Runs.empty()) {
        FBaseSize = p.Runs.front().Format.SizeHalfPoints;
        break;
      }
    if (FBaseSize != DefaultHalfPoints) {
      AppendNumber(out, "fs", FBaseSize);
      out += ' ';
    }
    const TParagraph defaults;
    const TParagraph* last = &defaults;  // the paragraph format in force
    for (std::size_t i = 0; i < document.Paragraphs.size(); ++i) {
      const TParagraph& p = document.Paragraphs[i];
      if (p.Bullet || !SameLayout(p, *last)) {
        WriteParagraphFormat(out, p);
        last = &p;
      }
      WriteRuns(out, p);
      // The reader ends a last paragraph without \\par outside the document's group, in
      // the default layout.
      if (i + 1 < document.Paragraphs.size() || !ShowsACharacter(p) || !SameLayout(p, defaults)) out += "\\par\n";
    }
    out += "}";
    return out;
  }

  static bool SameLayout(const TParagraph& a, const TParagraph& b) {
    return a.Alignment == b.Alignment && a.LeftIndent == b.LeftIndent && a.FirstIndent == b.FirstIndent &&
           a.RightIndent == b.RightIndent && a.SpaceBefore == b.SpaceBefore && a.SpaceAfter == b.SpaceAfter &&
           a.Bullet == b.Bullet;
  }

  // Whether the reader makes a paragraph of its text without a \\par after it.
  static bool ShowsACharacter(const TParagraph& p) {
    for (const TRun& r : p.Runs)
      for (char32_t c : r.Text)
        if (c >= 0x20 || c == '\t' || c == '\n') return true;
    return false;
  }

  void WriteCompactRun(std::string& out, const TRun& r) {
    const TCharFormat& f = r.Format;
    std::string diff;
    if (int font = FontIndex(f); font != 0) AppendNumber(diff, "f", font);
    if (f.SizeHalfPoints != FBaseSize) AppendNumber(diff, "fs", f.SizeHalfPoints);
    if (f.Bold) diff += "\\b";
    if (f.Italic) diff += "\\i";
    if (f.Underline) diff += "\\ul";
    if (f.Strike) diff += "\\strike";
    if (f.Color) AppendNumber(diff, "cf", ColorIndex(*f.Color));
    if (f.Highlight) AppendNumber(diff, "highlight", ColorIndex(*f.Highlight));
    if (!diff.empty()) {
      out += '{';
      out += diff;
      out += ' ';
    }
    WriteText(out, r);
    if (!diff.empty()) out += '}';
  }

  bool FCompact;
  int FBaseSize = DefaultHalfPoints;
  std::map<TFontKey, int> FontIndexes;
  std::map<std::array<std::uint8_t, 3>, int> ColorIndexes;
};

}  // namespace

std::string WriteRtf(const TDocument& document) { return TWriter().Write(document); }

std::string WriteCompactRtf(const TDocument& document) { return TWriter(true).Write(document); }

}  // namespace tudien::rtf
