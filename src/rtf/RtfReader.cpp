// The reader: one pass over the bytes with a stack of group states. Text bytes wait in a
// buffer until the format changes, because a VNI letter may be a base byte and a mark
// byte written as two separate escapes.
#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <unordered_map>
#include <utility>

#include "rtf/CodePage.h"
#include "rtf/RtfDocument.h"
#include "rtf/RtfInternal.h"
#include "rtf/RtfLimits.h"
#include "vietnamese/Unicode.h"

namespace tudien::rtf {
namespace {

// Above this depth groups only count in Overflow and set TooDeep; OverflowKeyword governs how
// their contents are read.
constexpr std::size_t MaxDepth = 1024;
// A control word is looked up by at most 33 letters, more than any word in the table has, so a
// longer word finds nothing.
constexpr std::size_t MaxKeyword = 32;
// Parameters saturate while their digits are read: 2,000,000,000 times 10 plus a digit still fits
// a long long, and the result fits an int with either sign.
constexpr long long MaxParameter = 2'000'000'000;
constexpr int MaxSkipChars = 64;
constexpr int MaxHalfPoints = 3276;
constexpr int MaxTwips = 31680;  // 22 inches, the widest page word processors allow
constexpr char32_t Replacement = 0xFFFD;
constexpr std::size_t MaxFontName = 64;
constexpr std::size_t MaxLink = 1024;
constexpr std::size_t MaxInstruction = 4 * MaxLink;

enum class TDest : std::uint8_t {
  Text,
  Skip,
  FontTable,
  ColorTable,
  FieldInstruction,
};

// Compared as a whole, both to tell when waiting bytes must be decoded apart and to reuse the
// cached format.
struct TCharState {
  int Font = -1;  // -1: the document's default font
  int Size = DefaultHalfPoints;
  bool Bold = false, Italic = false, Underline = false, Strike = false;
  int Color = -1, Highlight = -1;  // colour table index, -1 for none
  int Link = -1;                   // index of a hyperlink target
  bool operator==(const TCharState&) const = default;
};

struct TParaState {
  TAlignment Alignment = TAlignment::Left;
  int Left = 0, First = 0, Right = 0, Before = 0, After = 0;
  bool Bullet = false;
};

struct TState {
  TDest Dest = TDest::Text;
  TCharState Char;
  TParaState Para;
  int Uc = 1;
  int Field = -1;
};

struct TFont {
  std::u32string Name;
  bool NameDone = false;
  int Charset = -1;
  std::optional<TSharedString> Utf8Name;  // made when a run first needs it
};

enum class TKey : std::uint8_t {
  Par,
  Pard,
  Plain,
  Bold,
  Italic,
  Underline,
  UnderlineNone,
  Strike,
  FontSize,
  Font,
  Color,
  Highlight,
  Left,
  Center,
  Right,
  Justify,
  LeftIndent,
  FirstIndent,
  RightIndent,
  SpaceBefore,
  SpaceAfter,
  Line,
  Tab,
  Unicode,
  UnicodeSkip,
  ListNumber,
  BulletText,
  Numbering,
  Field,
  FieldInstruction,
  FieldResult,
  FontTable,
  ColorTable,
  DefaultFont,
  CodePage,
  Charset,
  Red,
  Green,
  Blue,
  Binary,
  Destination,
  Special,
};

struct TKeyInfo {
  TKey Key;
  char32_t Char = 0;  // for Special
};

// Built once, on first use; the keys view string literals. Several words share a key: every
// underline style turns underline on, \sect and \row end a paragraph, and \cell is a tab.
const std::unordered_map<std::string_view, TKeyInfo>& Keywords() {
  static const std::unordered_map<std::string_view, TKeyInfo> table = [] {
    std::unordered_map<std::string_view, TKeyInfo> t{
        {"par", {TKey::Par}},
        {"sect", {TKey::Par}},
        {"row", {TKey::Par}},
        {"nestrow", {TKey::Par}},
        {"pard", {TKey::Pard}},
        {"plain", {TKey::Plain}},
        {"b", {TKey::Bold}},
        {"i", {TKey::Italic}},
        {"ul", {TKey::Underline}},
        {"ulnone", {TKey::UnderlineNone}},
        {"uld", {TKey::Underline}},
        {"uldash", {TKey::Underline}},
        {"uldashd", {TKey::Underline}},
        {"uldashdd", {TKey::Underline}},
        {"uldb", {TKey::Underline}},
        {"ulhwave", {TKey::Underline}},
        {"ulldash", {TKey::Underline}},
        {"ulth", {TKey::Underline}},
        {"ulthd", {TKey::Underline}},
        {"ulthdash", {TKey::Underline}},
        {"ulthdashd", {TKey::Underline}},
        {"ulthdashdd", {TKey::Underline}},
        {"ulthldash", {TKey::Underline}},
        {"ululdbwave", {TKey::Underline}},
        {"ulw", {TKey::Underline}},
        {"ulwave", {TKey::Underline}},
        {"strike", {TKey::Strike}},
        {"striked", {TKey::Strike}},
        {"fs", {TKey::FontSize}},
        {"f", {TKey::Font}},
        {"cf", {TKey::Color}},
        {"highlight", {TKey::Highlight}},
        {"cb", {TKey::Highlight}},
        {"ql", {TKey::Left}},
        {"qc", {TKey::Center}},
        {"qr", {TKey::Right}},
        {"qj", {TKey::Justify}},
        {"qd", {TKey::Justify}},
        {"li", {TKey::LeftIndent}},
        {"lin", {TKey::LeftIndent}},
        {"fi", {TKey::FirstIndent}},
        {"ri", {TKey::RightIndent}},
        {"rin", {TKey::RightIndent}},
        {"sb", {TKey::SpaceBefore}},
        {"sa", {TKey::SpaceAfter}},
        {"line", {TKey::Line}},
        {"tab", {TKey::Tab}},
        {"cell", {TKey::Tab}},
        {"nestcell", {TKey::Tab}},
        {"u", {TKey::Unicode}},
        {"uc", {TKey::UnicodeSkip}},
        {"ls", {TKey::ListNumber}},
        {"pntext", {TKey::BulletText}},
        {"listtext", {TKey::BulletText}},
        {"pn", {TKey::Numbering}},
        {"field", {TKey::Field}},
        {"fldinst", {TKey::FieldInstruction}},
        {"fldrslt", {TKey::FieldResult}},
        {"fonttbl", {TKey::FontTable}},
        {"colortbl", {TKey::ColorTable}},
        {"deff", {TKey::DefaultFont}},
        {"ansicpg", {TKey::CodePage}},
        {"fcharset", {TKey::Charset}},
        {"red", {TKey::Red}},
        {"green", {TKey::Green}},
        {"blue", {TKey::Blue}},
        {"bin", {TKey::Binary}},
        {"emdash", {TKey::Special, 0x2014}},
        {"endash", {TKey::Special, 0x2013}},
        {"bullet", {TKey::Special, 0x2022}},
        {"lquote", {TKey::Special, 0x2018}},
        {"rquote", {TKey::Special, 0x2019}},
        {"ldblquote", {TKey::Special, 0x201C}},
        {"rdblquote", {TKey::Special, 0x201D}},
        {"emspace", {TKey::Special, 0x2003}},
        {"enspace", {TKey::Special, 0x2002}},
        {"qmspace", {TKey::Special, 0x2005}},
        {"zwj", {TKey::Special, 0x200D}},
        {"zwnj", {TKey::Special, 0x200C}},
    };
    // Destinations whose contents are never text, skipped whether or not marked \*.
    for (std::string_view d : {"stylesheet",
                               "info",
                               "pict",
                               "object",
                               "header",
                               "headerl",
                               "headerr",
                               "headerf",
                               "footer",
                               "footerl",
                               "footerr",
                               "footerf",
                               "footnote",
                               "annotation",
                               "listtable",
                               "listoverridetable",
                               "revtbl",
                               "rsidtbl",
                               "generator",
                               "themedata",
                               "colorschememapping",
                               "datastore",
                               "latentstyles",
                               "xmlnstbl",
                               "shp",
                               "shppict",
                               "nonshppict",
                               "objdata",
                               "result",
                               "bkmkstart",
                               "bkmkend",
                               "xe",
                               "tc",
                               "txe",
                               "rxe",
                               "template",
                               "userprops",
                               "mmathPr",
                               "filetbl",
                               "pgdsctbl",
                               "docvar",
                               "ftnsep",
                               "ftnsepc",
                               "ftncn",
                               "aftnsep",
                               "aftnsepc",
                               "aftncn",
                               "atnid",
                               "atnauthor",
                               "atrfstart",
                               "atrfend",
                               "fldtype",
                               "datafield",
                               "formfield",
                               "pntxta",
                               "pntxtb",
                               "listpicture",
                               "protusertbl",
                               "author",
                               "operator",
                               "title",
                               "subject",
                               "keywords",
                               "comment",
                               "doccomm",
                               "company",
                               "creatim",
                               "revtim",
                               "printim",
                               "buptim",
                               "falt",
                               "panose"})
      t.emplace(d, TKeyInfo{TKey::Destination});
    return t;
  }();
  return table;
}

bool IsAsciiLetter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
int HexValue(unsigned char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool IsSpace(char32_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Only a is folded, and only its ASCII capitals; b must be given in lowercase.
bool EqualsFolded(std::u32string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char32_t c = a[i] >= 'A' && a[i] <= 'Z' ? a[i] + 0x20 : a[i];
    if (c != static_cast<unsigned char>(b[i])) return false;
  }
  return true;
}

// The target of a HYPERLINK field instruction: its first argument that is no switch; the
// \l switch names a place in the target ("#place").
std::u32string HyperlinkTarget(std::u32string_view instruction) {
  struct TToken {
    std::u32string Text;
    bool Quoted;
  };
  std::vector<TToken> tokens;
  std::size_t i = 0;
  // A quoted argument runs to the next quote, or to the end when that quote is missing, with no
  // escapes; other tokens end at white space.
  while (i < instruction.size()) {
    if (IsSpace(instruction[i])) {
      ++i;
    } else if (instruction[i] == '"') {
      std::size_t end = instruction.find('"', i + 1);
      if (end == std::u32string_view::npos) end = instruction.size();
      tokens.push_back({std::u32string(instruction.substr(i + 1, end - i - 1)), true});
      i = end + 1;
    } else {
      std::size_t end = i;
      while (end < instruction.size() && !IsSpace(instruction[end])) ++end;
      tokens.push_back({std::u32string(instruction.substr(i, end - i)), false});
      i = end;
    }
  }
  // The field type must be the first token, unquoted, in any case; any other field gives no
  // target.
  if (tokens.empty() || tokens[0].Quoted || !EqualsFolded(tokens[0].Text, "hyperlink")) return {};
  std::u32string target;
  // Worked example: HYPERLINK "page.htm" \l "part" gives page.htm#part. \o and \t consume their
  // argument and drop it; any other switch takes none, so the token after it may become the
  // target. A \l before the address makes the target start with #, and the address is then not
  // taken.
  for (std::size_t t = 1; t < tokens.size(); ++t) {
    const TToken& token = tokens[t];
    if (!token.Quoted && !token.Text.empty() && token.Text[0] == '\\') {
      bool place = EqualsFolded(token.Text, "\\l");
      bool takesArgument = place || EqualsFolded(token.Text, "\\o") || EqualsFolded(token.Text, "\\t");
      if (takesArgument && t + 1 < tokens.size()) {
        ++t;
        if (place) target += U"#" + tokens[t].Text;
      }
    } else if (target.empty()) {
      target = token.Text;
    }
  }
  return target;
}

// Only s is folded; the prefix must be lowercase.
bool StartsWithFolded(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = s[i] >= 'A' && s[i] <= 'Z' ? static_cast<char>(s[i] + 0x20) : s[i];
    if (c != prefix[i]) return false;
  }
  return true;
}

class TReader {
 public:
  // With `plain`, the text goes there as PlainUnicode would give it, and the document
  // keeps no paragraphs: the budget and the runs' joins are counted all the same, so
  // that the text stops where the document's would.
  explicit TReader(std::string_view input, std::u32string* plain = nullptr) : In(input), Plain(plain) {
    // The bottom state stands outside any group and is never popped.
    Stack.emplace_back();
  }

  TDocument Read() {
    // Done is set when the document's outermost group closes or the budget is spent, so nothing
    // after that is read.
    while (Pos < In.size() && !Done) {
      unsigned char c = static_cast<unsigned char>(In[Pos]);
      if (c == '{') {
        ++Pos;
        Push();
      } else if (c == '}') {
        ++Pos;
        Pop();
      } else if (c == '\\') {
        Control();
      } else {
        ++Pos;
        // Raw line ends in the input are not text.
        if (c == '\r' || c == '\n') continue;
        Ignorable = false;
        if (SkipChars > 0) {
          --SkipChars;
          continue;
        }
        if (c == '\t') {
          Chars(U"\t");
        } else {
          Byte(c);
          // The rest of a run of plain bytes in the text waits with this one, as byte by
          // byte it would.
          if (Top().Dest == TDest::Text && OverflowSkipFrom == 0) {
            std::size_t end = Pos;
            while (end < In.size() && IsPlainTextByte(static_cast<unsigned char>(In[end]))) ++end;
            Pending.append(In.substr(Pos, end - Pos));
            Pos = end;
          }
        }
      }
    }
    // In the text, a high surrogate still waiting becomes U+FFFD. Waiting bytes are decoded, and a
    // last paragraph without \par is kept if it has runs.
    if (Top().Dest == TDest::Text) EndHigh();
    EndText();
    if (!NoRuns()) EndParagraph();
    // Paragraphs are joined by a line break, with none after the last.
    if (Plain && PlainParagraphs > 0) Plain->pop_back();
    return std::move(Document);
  }

 private:
  TState& Top() { return Stack.back(); }

  // The paragraph being read has no run yet.
  bool NoRuns() const { return Plain ? PlainRuns == 0 : Runs.empty(); }
  // In document mode this needs NoRuns() to be false, since Runs.back() needs a run.
  const TCharFormat& LastRunFormat() const { return Plain ? LastFormat : Runs.back().Format; }

  // Each excluded byte needs the main loop: braces, a backslash, raw line ends, and the tab, which
  // goes through Chars.
  static bool IsPlainTextByte(unsigned char c) {
    return c != '{' && c != '}' && c != '\\' && c != '\r' && c != '\n' && c != '\t';
  }

  void Push() {
    Ignorable = false;
    SkipChars = 0;
    if (Stack.size() >= MaxDepth) {
      ++Overflow;
      Document.TooDeep = true;
      return;
    }
    Stack.push_back(Stack.back());
  }

  void Pop() {
    SkipChars = 0;
    Ignorable = false;
    // Overflowed groups close first, innermost first; closing the one at which skipping began ends
    // the skip.
    if (Overflow > 0) {
      if (OverflowSkipFrom == Overflow) OverflowSkipFrom = 0;
      --Overflow;
      return;
    }
    // A '}' with no open group is ignored.
    if (Stack.size() <= 1) return;
    // Closing a group inside the font table, or the table itself, ends the current font entry.
    if (Top().Dest == TDest::FontTable) CloseFontEntry();
    Stack.pop_back();
    // The document's own group has ended.
    if (Stack.size() == 1) Done = true;
  }

  // Reads one control word or symbol from the backslash on.
  void Control() {
    ++Pos;
    if (Pos >= In.size()) return;
    unsigned char c = static_cast<unsigned char>(In[Pos]);
    if (IsAsciiLetter(c)) {
      std::size_t start = Pos;
      while (Pos < In.size() && IsAsciiLetter(static_cast<unsigned char>(In[Pos]))) ++Pos;
      std::string_view word = In.substr(start, std::min(Pos - start, MaxKeyword + 1));
      bool hasParameter = false;
      long long value = 0;
      // A minus counts only with a digit after it, and the one space that ends a word belongs to
      // the word.
      bool negative = Pos + 1 < In.size() && In[Pos] == '-' && IsDigit(static_cast<unsigned char>(In[Pos + 1]));
      if (negative) ++Pos;
      while (Pos < In.size() && IsDigit(static_cast<unsigned char>(In[Pos]))) {
        hasParameter = true;
        value = std::min(MaxParameter, value * 10 + (In[Pos] - '0'));
        ++Pos;
      }
      if (Pos < In.size() && In[Pos] == ' ') ++Pos;
      int parameter = static_cast<int>(negative ? -value : value);
      if (SkipChars > 0) {
        --SkipChars;
        if (word == "bin" && hasParameter) SkipBinary(parameter);
        return;
      }
      Keyword(word, hasParameter, parameter);
      return;
    }
    ++Pos;
    if (c == '\'') {
      int high = Pos < In.size() ? HexValue(static_cast<unsigned char>(In[Pos])) : -1;
      int low = Pos + 1 < In.size() ? HexValue(static_cast<unsigned char>(In[Pos + 1])) : -1;
      if (high < 0 || low < 0) {
        // A cut escape takes its one hex digit with it.
        if (high >= 0) ++Pos;
        return;
      }
      // With both digits valid, the byte either counts as one fallback character or goes to Byte,
      // to be decoded later by its font.
      Pos += 2;
      Ignorable = false;
      if (SkipChars > 0) {
        --SkipChars;
        return;
      }
      Byte(static_cast<unsigned char>(high * 16 + low));
      return;
    }
    // \* marks the next control word; if that word is unknown, its group is skipped.
    if (c == '*') {
      Ignorable = true;
      return;
    }
    Ignorable = false;
    if (SkipChars > 0) {
      --SkipChars;
      return;
    }
    switch (c) {
      case '\\':
      case '{':
      // Escaped braces and backslashes are bytes, decoded with the text around them.
      case '}': Byte(c); break;
      case '~': Chars(U"\u00A0"); break;
      case '_': Chars(U"\u2011"); break;
      case '\r':
      case '\n':
        // A backslash before a raw line end is a paragraph end.
        if (Top().Dest == TDest::Text) EndParagraph();
        break;
      default: break;
    }
  }

  void SkipBinary(int count) {
    // The count is clamped to 0 below and to the bytes left above.
    Pos += std::min<std::size_t>(In.size() - Pos, static_cast<std::size_t>(std::max(0, count)));
  }

  void Keyword(std::string_view word, bool hasParameter, int parameter) {
    // \* applies only to this word, so it is taken and cleared first.
    bool ignorable = Ignorable;
    Ignorable = false;
    const auto& table = Keywords();
    auto found = table.find(word);
    TState& s = Top();
    // \bin's data is skipped even while overflowed groups are skipped, so its bytes are never read
    // as RTF.
    if (Overflow > 0 && found != table.end() && found->second.Key == TKey::Binary) {
      if (hasParameter) SkipBinary(parameter);
      return;
    }
    if (Overflow > 0 && !OverflowKeyword(found == table.end() ? std::nullopt : std::optional(found->second.Key), ignorable))
      return;
    // An unknown word opens a skipped destination only after \*; otherwise it is ignored.
    if (found == table.end()) {
      if (ignorable) s.Dest = TDest::Skip;
      return;
    }
    const TKeyInfo info = found->second;
    // Table and default-font keywords, or any word outside the text, may change the format a state
    // maps to, so the cached format is dropped.
    if (s.Dest != TDest::Text || info.Key == TKey::DefaultFont || info.Key == TKey::CodePage ||
        info.Key == TKey::ColorTable || info.Key == TKey::FontTable)
      Cached.reset();
    if (info.Key == TKey::Binary) {
      if (hasParameter) SkipBinary(parameter);
      return;
    }
    // Inside a skipped destination only \bin, handled above, has any effect.
    if (s.Dest == TDest::Skip) return;
    // \b and \b1 turn the property on, \b0 turns it off.
    bool on = !hasParameter || parameter != 0;
    switch (info.Key) {
      case TKey::Destination: s.Dest = TDest::Skip; return;
      case TKey::Unicode: Unicode(parameter); return;
      case TKey::UnicodeSkip: s.Uc = std::clamp(parameter, 0, MaxSkipChars); return;
      case TKey::FontTable: s.Dest = TDest::FontTable; return;
      case TKey::ColorTable:
        s.Dest = TDest::ColorTable;
        // A second color table replaces the first.
        Colors.clear();
        return;
      case TKey::DefaultFont: DefaultFont = parameter; return;
      case TKey::CodePage: CodePage = IsKnownCodePage(parameter) ? parameter : 1252; return;
      default: break;
    }
    if (s.Dest == TDest::FontTable) {
      if (info.Key == TKey::Font) {
        CloseFontEntry();
        FontEntry = parameter;
        // A font number seen again starts over from an empty font.
        Fonts[parameter] = TFont{};
      } else if (info.Key == TKey::Charset && FontEntry) {
        Fonts[*FontEntry].Charset = parameter;
      }
      return;
    }
    if (s.Dest == TDest::ColorTable) {
      // Any component marks the entry as having a colour. An entry closed by ';' with no component
      // is kept as no colour, so later indexes still line up.
      int v = std::clamp(parameter, 0, 255);
      if (info.Key == TKey::Red) PendingColor.Red = static_cast<std::uint8_t>(v);
      if (info.Key == TKey::Green) PendingColor.Green = static_cast<std::uint8_t>(v);
      if (info.Key == TKey::Blue) PendingColor.Blue = static_cast<std::uint8_t>(v);
      if (info.Key == TKey::Red || info.Key == TKey::Green || info.Key == TKey::Blue) PendingHasColor = true;
      return;
    }
    if (s.Dest == TDest::FieldInstruction) {
      // Within an instruction, only \tab adds text.
      if (info.Key == TKey::Tab) FieldText(U"\t");
      return;
    }
    TCharState& ch = s.Char;
    TParaState& pa = s.Para;
    switch (info.Key) {
      case TKey::Par: EndParagraph(); break;
      case TKey::Pard: pa = TParaState{}; break;
      // \plain keeps the link, so the rest of a field result stays linked.
      case TKey::Plain: ch = TCharState{.Link = ch.Link}; break;
      case TKey::Bold: ch.Bold = on; break;
      case TKey::Italic: ch.Italic = on; break;
      case TKey::Underline: ch.Underline = on; break;
      case TKey::UnderlineNone: ch.Underline = false; break;
      case TKey::Strike: ch.Strike = on; break;
      // A size of zero or less gives the default; larger sizes are capped at 3276 half points.
      case TKey::FontSize: ch.Size = parameter <= 0 ? DefaultHalfPoints : std::min(parameter, MaxHalfPoints); break;
      case TKey::Font: ch.Font = hasParameter ? parameter : -1; break;
      case TKey::Color: ch.Color = std::max(parameter, -1); break;
      // \cf0 keeps index 0, while \highlight0 or \cb0 means no highlight.
      case TKey::Highlight: ch.Highlight = parameter <= 0 ? -1 : parameter; break;
      case TKey::Left: pa.Alignment = TAlignment::Left; break;
      case TKey::Center: pa.Alignment = TAlignment::Center; break;
      case TKey::Right: pa.Alignment = TAlignment::Right; break;
      case TKey::Justify: pa.Alignment = TAlignment::Justify; break;
      // Indents keep their sign within ±31,680 twips; spacing runs from 0 to 31,680.
      case TKey::LeftIndent: pa.Left = std::clamp(parameter, -MaxTwips, MaxTwips); break;
      case TKey::FirstIndent: pa.First = std::clamp(parameter, -MaxTwips, MaxTwips); break;
      case TKey::RightIndent: pa.Right = std::clamp(parameter, -MaxTwips, MaxTwips); break;
      case TKey::SpaceBefore: pa.Before = std::clamp(parameter, 0, MaxTwips); break;
      case TKey::SpaceAfter: pa.After = std::clamp(parameter, 0, MaxTwips); break;
      case TKey::Line: Chars(U"\u2028"); break;
      case TKey::Tab: Chars(U"\t"); break;
      case TKey::Special: Chars(std::u32string(1, info.Char)); break;
      // \ls0 turns the bullet off; any positive list number turns it on.
      case TKey::ListNumber: pa.Bullet = parameter > 0; break;
      case TKey::BulletText:
        // The list text is a bullet already drawn, so it is skipped and the paragraph ends marked
        // as a bullet.
        BulletText = true;
        s.Dest = TDest::Skip;
        break;
      case TKey::Numbering:
        // The numbering describes the paragraph around its group.
        pa.Bullet = true;
        // The \pn group's own state is dropped when it closes, so the parent is marked too.
        if (Stack.size() >= 2) Stack[Stack.size() - 2].Para.Bullet = true;
        s.Dest = TDest::Skip;
        break;
      case TKey::Field:
        // The field's index lives in the group's state, so the \fldinst and \fldrslt groups inside
        // it inherit the index.
        s.Field = static_cast<int>(Fields.size());
        Fields.emplace_back();
        break;
      case TKey::FieldInstruction: s.Dest = s.Field >= 0 ? TDest::FieldInstruction : TDest::Skip; break;
      case TKey::FieldResult:
        if (s.Field >= 0) {
          TField& field = Fields[s.Field];
          // The instruction is parsed at the first \fldrslt, and a second result of the same field
          // reuses the link. The target keeps at most 1024 characters.
          if (field.Link == NotParsed) {
            std::u32string target = HyperlinkTarget(field.Instruction).substr(0, MaxLink);
            field.Link = target.empty() ? -1 : static_cast<int>(Links.size());
            if (!target.empty()) Links.push_back(InternLink(EncodeUtf8(target)));
            // Parsed once: the instruction is not needed any more.
            std::u32string().swap(field.Instruction);
          }
          // The link is set in the result group's state, so it ends when that group closes.
          if (field.Link >= 0) ch.Link = field.Link;
        }
        break;
      default: break;
    }
  }

  // Past the depth cap groups have no state of their own: a destination they open
  // (an instruction, a table, an unknown \* group) is skipped as a whole, fields add no
  // link, and everything else acts on the deepest kept group, whose text they add to.
  // False when the keyword is to be passed over.
  bool OverflowKeyword(std::optional<TKey> key, bool ignorable) {
    // Once skipping has begun, every keyword is passed over until that group closes.
    if (OverflowSkipFrom > 0) return false;
    if (!key) {
      // Without \*, an unknown word is passed over, as it would be at a kept depth.
      if (ignorable) OverflowSkipFrom = Overflow;
      return false;
    }
    switch (*key) {
      case TKey::Destination:
      case TKey::FontTable:
      case TKey::ColorTable:
      case TKey::BulletText:
      case TKey::Numbering:
      case TKey::FieldInstruction: OverflowSkipFrom = Overflow; return false;
      case TKey::Field:
      case TKey::FieldResult: return false;
      default: return true;
    }
  }

  void Unicode(int parameter) {
    SkipChars = Top().Uc;
    long long v = parameter < 0 ? parameter + 65536LL : parameter;
    char32_t c = v < 0 || v > 0xFFFF ? Replacement : static_cast<char32_t>(v);
    // Worked example: a waiting 0xD83D and a 0xDE00 give 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
    if (c >= 0xDC00 && c <= 0xDFFF && High != 0) {
      char32_t full = 0x10000 + ((High - 0xD800) << 10) + (c - 0xDC00);
      High = 0;
      Chars(std::u32string(1, full));
    } else if (c >= 0xD800 && c <= 0xDBFF) {
      EndHigh();
      High = c;
    } else {
      // A low surrogate with no high one before it becomes U+FFFD.
      Chars(std::u32string(1, c >= 0xD800 && c <= 0xDFFF ? Replacement : c));
    }
  }

  // A high surrogate that no low one followed.
  void EndHigh() {
    if (High == 0) return;
    High = 0;
    Chars(U"\uFFFD");
  }

  void Byte(unsigned char c) {
    Ignorable = false;
    // Bytes in groups that overflow skipping has taken are dropped.
    if (OverflowSkipFrom > 0) return;
    EndHigh();
    TState& s = Top();
    // Font and color table bytes can change a format, so the cached one is dropped.
    if (s.Dest == TDest::FontTable || s.Dest == TDest::ColorTable) Cached.reset();
    switch (s.Dest) {
      case TDest::Text:
        // Waiting bytes are decoded together only while the format stays the same; a change first
        // decodes what is waiting, with its own font.
        if (!Pending.empty() && !(PendingState == s.Char)) EndText();
        PendingState = s.Char;
        Pending.push_back(static_cast<char>(c));
        break;
      case TDest::FontTable:
        if (!FontEntry) break;
        // A font's name is its bytes up to ';', decoded in the document's code page; later bytes
        // of the entry are dropped.
        if (c == ';') {
          Fonts[*FontEntry].NameDone = true;
        } else if (!Fonts[*FontEntry].NameDone) {
          char32_t u = DecodeCodePageByte(CodePage, c);
          AddToFontName(std::u32string_view(&u, 1));
        }
        break;
      case TDest::ColorTable:
        if (c == ';') {
          Colors.push_back(PendingHasColor ? std::optional<TColor>(PendingColor) : std::nullopt);
          PendingColor = TColor{};
          PendingHasColor = false;
        }
        break;
      case TDest::FieldInstruction: {
        char32_t u = DecodeCodePageByte(CodePage, c);
        FieldText(std::u32string_view(&u, 1));
        break;
      }
      case TDest::Skip: break;
    }
  }

  // Characters that need no decoding, in the current destination.
  void Chars(std::u32string_view text) {
    Ignorable = false;
    if (OverflowSkipFrom > 0) return;
    EndHigh();
    TState& s = Top();
    if (s.Dest == TDest::FontTable) {
      Cached.reset();
      if (FontEntry && !Fonts[*FontEntry].NameDone) AddToFontName(text);
    } else if (s.Dest == TDest::FieldInstruction) {
      FieldText(text);
    } else if (s.Dest == TDest::Text) {
      // Waiting bytes go first, so the text keeps its order.
      EndText();
      Append(text, s.Char);
    }
  }

  // Runs share their font name and link; both are capped all the same, since the HTML
  // export writes them at every run.
  void AddToFontName(std::u32string_view text) {
    TFont& font = Fonts[*FontEntry];
    // At most 64 characters are kept, and the UTF-8 copy is dropped so that it is made again from
    // the longer name.
    font.Name += text.substr(0, MaxFontName - std::min(MaxFontName, font.Name.size()));
    font.Utf8Name.reset();
  }

  // One string for every field of the same target.
  TSharedString InternLink(std::string target) {
    // A target seen before returns the shared string made the first time.
    auto found = LinkTable.find(target);
    if (found != LinkTable.end()) return found->second;
    TSharedString shared(std::move(target));
    LinkTable.emplace(shared.str(), shared);
    return shared;
  }

  void FieldText(std::u32string_view text) {
    int f = Top().Field;
    if (f < 0) return;
    std::u32string& instruction = Fields[f].Instruction;
    // At most 4096 characters of an instruction are kept.
    instruction += text.substr(0, MaxInstruction - std::min(MaxInstruction, instruction.size()));
  }

  void CloseFontEntry() { FontEntry.reset(); }

  // Decodes the waiting bytes by the font they were written in.
  void EndText() {
    if (Pending.empty()) return;
    TFont* font = FontOf(PendingState);
    std::u32string text;
    // Symbol fonts map byte by byte, and VNI fonts decode the whole batch, since one letter may
    // span two bytes. Otherwise CodePageOfCharset picks the code page from the font's charset and
    // the document's code page; with no font, the document's code page is used.
    if (font && IsSymbol(*font))
      for (unsigned char c : Pending) text.push_back(SymbolToUnicode(c));
    else if (font && IsVniFontName(Utf8NameOf(*font)))
      text = TwoByteToUnicode(Pending);
    else
      text = DecodeCodePage(font ? CodePageOfCharset(font->Charset, CodePage) : CodePage, Pending);
    Pending.clear();
    Append(text, PendingState);
  }

  const TFont* FontOf(const TCharState& ch) const {
    // A font of -1 means the \deff font; a number with no table entry gives nullptr.
    auto it = Fonts.find(ch.Font < 0 ? DefaultFont : ch.Font);
    return it == Fonts.end() ? nullptr : &it->second;
  }
  TFont* FontOf(const TCharState& ch) {
    auto it = Fonts.find(ch.Font < 0 ? DefaultFont : ch.Font);
    return it == Fonts.end() ? nullptr : &it->second;
  }

  static const std::string& Utf8NameOf(TFont& font) {
    // Built when first needed and kept until the name changes.
    if (!font.Utf8Name) font.Utf8Name = TSharedString(EncodeUtf8(font.Name));
    return font.Utf8Name->str();
  }

  static bool IsSymbol(TFont& font) { return font.Charset == 2 || IsSymbolFontName(Utf8NameOf(font)); }

  std::optional<TColor> ColorOf(int index) const {
    // An index past the table, or -1, gives no colour.
    if (index < 0 || static_cast<std::size_t>(index) >= Colors.size()) return std::nullopt;
    return Colors[index];
  }

  TCharFormat FormatOf(const TCharState& ch) {
    TCharFormat f;
    if (TFont* font = FontOf(ch)) {
      // Makes sure the UTF-8 name exists before it is copied.
      Utf8NameOf(*font);
      f.FontName = *font->Utf8Name;
      f.SymbolFont = IsSymbol(*font);
    }
    f.SizeHalfPoints = ch.Size;
    f.Bold = ch.Bold;
    f.Italic = ch.Italic;
    f.Underline = ch.Underline;
    f.Strike = ch.Strike;
    f.Color = ColorOf(ch.Color);
    f.Highlight = ColorOf(ch.Highlight);
    if (ch.Link >= 0) f.Link = Links[ch.Link];
    return f;
  }

  // Control characters other than the tab carry nothing a document shows.
  void Append(std::u32string_view text, const TCharState& ch) {
    if (Document.Truncated) return;
    // The tab is the only control character kept; every other character below 0x20 is dropped.
    auto shown = [](char32_t c) { return c >= 0x20 || c == '\t'; };
    // Copied only when there is something to drop.
    std::u32string filtered;
    std::u32string_view kept = text;
    if (!std::all_of(text.begin(), text.end(), shown)) {
      filtered.reserve(text.size());
      for (char32_t c : text)
        if (shown(c)) filtered.push_back(c);
      kept = filtered;
    }
    if (kept.empty()) return;
    // FormatOf runs only when the state differs from the cached one.
    if (!Cached || !(Cached->first == ch)) Cached.emplace(ch, FormatOf(ch));
    const TCharFormat& format = Cached->second;
    // Text in the same format as the paragraph's last run joins that run and costs no part.
    const bool joins = !NoRuns() && LastRunFormat() == format;
    // A run that starts a paragraph pays for the paragraph too.
    const std::size_t parts = joins ? 0 : NoRuns() ? 2 : 1;
    // The writer writes a link again at every run that starts it.
    const bool startsLink = !joins && !format.Link.empty() && (NoRuns() || !(LastRunFormat().Link == format.Link));
    const std::size_t linkCost = startsLink ? format.Link.size() : 0;
    // Nothing is added when the parts, or the link alone, would pass the budget.
    if (Parts + parts > MaxDocumentParts || Characters + linkCost > MaxDocumentCharacters) {
      Truncate();
      return;
    }
    // Worked example: with 4,194,300 characters spent and no link, room is 4 (2^22 − 4,194,300),
    // so ten characters keep 4 and the read stops.
    const std::size_t room = MaxDocumentCharacters - Characters - linkCost;
    if (kept.size() > room) {
      kept = kept.substr(0, room);
      Truncate();
      if (kept.empty()) return;
    }
    Parts += parts;
    Characters += linkCost + kept.size();
    // Plain mode keeps only the run count and the last format, which is what joins and NoRuns
    // need.
    if (Plain) {
      if (!joins) {
        LastFormat = format;
        ++PlainRuns;
      }
      AppendPlainCharacters(*Plain, kept);
    } else if (joins)
      Runs.back().Text += kept;
    else
      Runs.push_back({std::u32string(kept), format});
  }

  // The budget is spent: the rest of the input is not read.
  void Truncate() {
    Document.Truncated = true;
    Done = true;
  }

  void EndParagraph() {
    EndHigh();
    EndText();
    // A paragraph with runs is paid for; an empty one costs a part.
    if (NoRuns()) {
      if (Document.Truncated) return;
      if (Parts + 1 > MaxDocumentParts) {
        Truncate();
        return;
      }
      ++Parts;
    }
    // Paragraph settings are taken as they stand when the paragraph ends.
    const TParaState& p = Top().Para;
    if (Plain) {
      // The bullet goes before the paragraph's text, which starts at ParagraphStart.
      if (p.Bullet || BulletText) Plain->insert(ParagraphStart, BulletPrefix);
      Plain->push_back(U'\n');
      ParagraphStart = Plain->size();
      ++PlainParagraphs;
      PlainRuns = 0;
      BulletText = false;
      return;
    }
    TParagraph paragraph;
    paragraph.Alignment = p.Alignment;
    paragraph.LeftIndent = p.Left;
    paragraph.FirstIndent = p.First;
    paragraph.RightIndent = p.Right;
    paragraph.SpaceBefore = p.Before;
    paragraph.SpaceAfter = p.After;
    paragraph.Bullet = p.Bullet || BulletText;
    paragraph.Runs = std::move(Runs);
    // Runs is emptied explicitly, since a moved-from vector has no guaranteed contents.
    Runs.clear();
    BulletText = false;
    Document.Paragraphs.push_back(std::move(paragraph));
  }

  std::string_view In;
  std::size_t Pos = 0;
  std::vector<TState> Stack;
  long long Overflow = 0;  // groups opened past the depth cap
  long long OverflowSkipFrom = 0;  // the overflowed group whose destination is skipped, from 1
  bool Done = false;
  bool Ignorable = false;  // \* came just before
  int SkipChars = 0;       // what is left of a \uN's fallback
  char32_t High = 0;       // a high surrogate waiting for its low half

  int CodePage = 1252;
  int DefaultFont = -1;
  std::map<int, TFont> Fonts;
  // The font number whose table entry is being read.
  std::optional<int> FontEntry;
  std::vector<std::optional<TColor>> Colors;
  TColor PendingColor;
  bool PendingHasColor = false;
  // Tells a field whose instruction is not parsed yet from one that has no link (-1).
  static constexpr int NotParsed = -2;
  struct TField {
    std::u32string Instruction;
    int Link = NotParsed;
  };
  std::vector<TField> Fields;
  std::vector<TSharedString> Links;
  std::unordered_map<std::string_view, TSharedString> LinkTable;  // keys view their values

  // The format of the last state that text was added in; the tables reset it.
  std::optional<std::pair<TCharState, TCharFormat>> Cached;
  // Text bytes waiting to be decoded together, with the state they were written in.
  std::string Pending;
  TCharState PendingState;
  std::vector<TRun> Runs;
  // The plain text's, instead of the runs and paragraphs.
  std::u32string* Plain = nullptr;
  std::size_t PlainRuns = 0, PlainParagraphs = 0, ParagraphStart = 0;
  TCharFormat LastFormat;
  bool BulletText = false;
  TDocument Document;
  std::size_t Characters = 0, Parts = 0;  // spent of the budget in RtfLimits.h
};

}  // namespace

bool IsVniFontName(std::string_view name) { return StartsWithFolded(name, "vni-"); }

bool IsSymbolFontName(std::string_view name) {
  // "symbol" must be the whole name, while the others match as prefixes; case is ignored
  // throughout.
  return StartsWithFolded(name, "wingdings") || StartsWithFolded(name, "webdings") ||
         (name.size() == 6 && StartsWithFolded(name, "symbol"));
}

bool IsRtf(std::string_view bytes) {
  // Case is ignored, so {\RTF counts too.
  if (bytes.size() < 5) return false;
  return StartsWithFolded(bytes, "{\\rtf");
}

TDocument ReadRtf(std::string_view bytes) { return TReader(bytes).Read(); }

std::u32string ReadRtfPlain(std::string_view bytes) {
  std::u32string text;
  // Nearly every character takes at least a byte: the text grows in place.
  text.reserve(bytes.size());
  TReader(bytes, &text).Read();
  return text;
}

}  // namespace tudien::rtf
