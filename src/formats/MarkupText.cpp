#include "formats/MarkupText.h"

#include <libxml/HTMLparser.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "formats/WordLinks.h"
#include "rtf/RtfLimits.h"
#include "vietnamese/Unicode.h"

namespace tudien::formats {

using rtf::TAlignment;
using rtf::TCharFormat;
using rtf::TColor;
using rtf::TDocument;
using rtf::TParagraph;
using rtf::TRun;

namespace {

constexpr int ListIndent = 360;  // twips per level of a list or quotation
constexpr int QuoteIndent = 720;

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n' || s.front() == '\r'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

bool IsSpace(char32_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// The paragraph properties that a block element gives the paragraphs inside it.
struct TBlockState {
  int LeftIndent = 0;
  TAlignment Alignment = TAlignment::Left;
  bool Preserve = false;  // whitespace as it stands, a newline ends a paragraph
  // Preserved by a style: spaces at a block's start indent its text, as in a browser.
  bool StyledPreserve = false;
  // HTML's pre and pre-wrap: spaces before a line's end, and lines of spaces alone, are
  // shown, so they are text.
  bool KeepLineEnds = false;
};

// Builds the document from text and breaks as the walk meets them. Paragraphs open
// lazily, at their first character, so that nested blocks give no empty paragraphs.
class TBuilder {
 public:
  explicit TBuilder(bool preserve) : Format(ImportTextFormat()) { Block.Preserve = preserve; }

  TCharFormat Format;
  TBlockState Block;
  bool PendingBullet = false;
  std::u32string PendingPrefix;

  void Text(std::u32string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      char32_t c = text[i];
      if (c == '\r') continue;
      if (Block.Preserve) {
        if (c == '\n') {
          NewLine();
          continue;
        }
        // Spaces between a block's end and the next text only lay out the source, unless
        // a style keeps them and text follows on the same line.
        if (c == ' ' && !FOpen && FJustBroke && (!Block.StyledPreserve || OnlySpacesToLineEnd(text.substr(i))))
          continue;
      } else if (IsSpace(c)) {
        if (!FOpen || FLastSpace) continue;
        c = ' ';
      }
      if (c < 0x20 && c != '\t' && c != ' ') continue;
      Append(c);
    }
  }

  static bool OnlySpacesToLineEnd(std::u32string_view rest) {
    for (char32_t c : rest) {
      if (c == '\n' || c == '\r') return true;
      if (c != ' ') return false;
    }
    return true;
  }

  // A tab as it stands, where whitespace is folded too.
  void Tab() { Append('\t'); }

  // The next text begins a paragraph of its own.
  void BreakBlock() {
    if (!FOpen) return;
    Close();
    FJustBroke = true;
  }

  // A newline of preserved text or <br>: the paragraph ends, and a second one in a row
  // leaves an empty line. A newline right after a block's end belongs to that end.
  void NewLine(bool afterBlockToo = false) {
    if (FOpen) {
      Close();
      FJustBroke = false;
      return;
    }
    // A <br> before any text is an empty line in a browser; a newline there lays out the
    // source.
    if (FDocument.Paragraphs.empty() && !afterBlockToo) return;
    if (FJustBroke && !afterBlockToo) {
      FJustBroke = false;
      return;
    }
    if (!Afford(1, 0)) return;
    TParagraph empty;
    ApplyBlock(empty);
    FDocument.Paragraphs.push_back(std::move(empty));
    FJustBroke = false;
  }

  TDocument Take() {
    if (FOpen) Close();
    if (FCut) FDocument.Truncated = true;
    while (!FDocument.Paragraphs.empty() && FDocument.Paragraphs.back().Runs.empty()) FDocument.Paragraphs.pop_back();
    return std::move(FDocument);
  }

  // The markup gave more than the rich text reader would keep: the rest is left out.
  void Cut() { FCut = true; }

 private:
  void ApplyBlock(TParagraph& p) const {
    p.LeftIndent = Block.LeftIndent;
    p.Alignment = Block.Alignment;
  }

  // The rich text reader's budget (RtfLimits.h): what the store could not read back is
  // not made, however much the markup repeats itself.
  bool Afford(std::size_t parts, std::size_t characters) {
    if (FDocument.Truncated) return false;
    if (FParts + parts > rtf::MaxDocumentParts || FCharacters + characters > rtf::MaxDocumentCharacters) {
      FDocument.Truncated = true;
      return false;
    }
    FParts += parts;
    FCharacters += characters;
    return true;
  }

  void Open() {
    if (!Afford(1, 0)) return;
    TParagraph p;
    ApplyBlock(p);
    p.Bullet = PendingBullet;
    PendingBullet = false;
    FDocument.Paragraphs.push_back(std::move(p));
    FOpen = true;
    FLastSpace = false;
    FJustBroke = false;
    if (!PendingPrefix.empty()) {
      std::u32string prefix = std::move(PendingPrefix);
      PendingPrefix.clear();
      for (char32_t c : prefix) Append(c);
    }
  }

  void Append(char32_t c) {
    if (!FOpen) Open();
    if (!FOpen) return;
    std::vector<TRun>& runs = FDocument.Paragraphs.back().Runs;
    const bool newRun = runs.empty() || !(runs.back().Format == Format);
    const std::size_t linkCost = newRun ? Format.Link.size() : 0;
    if (!Afford(newRun ? 1 : 0, 1 + linkCost)) return;
    if (newRun) runs.push_back({{}, Format});
    runs.back().Text += c;
    FLastSpace = c == ' ';
  }

  // Spaces at a paragraph's end are none of its text, but where whitespace is kept.
  void Close() {
    std::vector<TRun>& runs = FDocument.Paragraphs.back().Runs;
    while (!Block.KeepLineEnds && !runs.empty()) {
      std::u32string& t = runs.back().Text;
      while (!t.empty() && t.back() == ' ') t.pop_back();
      if (!t.empty()) break;
      runs.pop_back();
    }
    FOpen = false;
    FLastSpace = false;
  }

  TDocument FDocument;
  std::size_t FParts = 0, FCharacters = 0;
  bool FCut = false;
  bool FOpen = false;
  bool FLastSpace = false;
  bool FJustBroke = false;
};

std::string Attr(xmlNode* node, const char* name) {
  xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
  if (!value) return {};
  std::string s(reinterpret_cast<const char*>(value));
  xmlFree(value);
  return s;
}

bool HasAttr(xmlNode* node, const char* name) {
  return xmlHasProp(node, reinterpret_cast<const xmlChar*>(name)) != nullptr;
}

std::u32string TextOf(std::string_view utf8) { return ComposeLatin(DecodeUtf8(utf8)); }

bool ParseNumber(std::string_view s, int& value) {
  s = Trim(s);
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  return ec == std::errc() && end == s.data() + s.size();
}

// CSS weights and Pango's names of them.
std::optional<bool> WeightIsBold(std::string_view value) {
  std::string v = Lower(Trim(value));
  int number = 0;
  if (ParseNumber(v, number)) return number >= 600;
  for (const char* bold : {"bold", "bolder", "semibold", "ultrabold", "heavy", "ultraheavy"})
    if (v == bold) return true;
  for (const char* normal : {"normal", "lighter", "light", "ultralight", "thin", "book", "medium"})
    if (v == normal) return false;
  return std::nullopt;
}

std::optional<bool> StyleIsItalic(std::string_view value) {
  std::string v = Lower(Trim(value));
  if (v == "italic" || v == "oblique") return true;
  if (v == "normal") return false;
  return std::nullopt;
}

std::optional<TAlignment> AlignmentOf(std::string_view value) {
  std::string v = Lower(Trim(value));
  if (v == "center" || v == "middle") return TAlignment::Center;
  if (v == "right") return TAlignment::Right;
  if (v == "justify") return TAlignment::Justify;
  if (v == "left") return TAlignment::Left;
  return std::nullopt;
}

// The declarations of a style attribute that the model can hold.
void ApplyCss(std::string_view css, TBuilder& b, bool block) {
  while (!css.empty()) {
    std::size_t semi = css.find(';');
    std::string_view decl = css.substr(0, semi);
    css = semi == std::string_view::npos ? std::string_view() : css.substr(semi + 1);
    std::size_t colon = decl.find(':');
    if (colon == std::string_view::npos) continue;
    std::string name = Lower(Trim(decl.substr(0, colon)));
    std::string_view value = Trim(decl.substr(colon + 1));
    if (std::size_t bang = value.find('!'); bang != std::string_view::npos) value = Trim(value.substr(0, bang));
    TColor color;
    if (name == "color") {
      if (ParseColor(value, color)) b.Format.Color = color;
    } else if (name == "background-color" || name == "background") {
      if (ParseColor(value, color)) b.Format.Highlight = color;
    } else if (name == "font-weight") {
      if (auto bold = WeightIsBold(value)) b.Format.Bold = *bold;
    } else if (name == "font-style") {
      if (auto italic = StyleIsItalic(value)) b.Format.Italic = *italic;
    } else if (name == "text-decoration" || name == "text-decoration-line") {
      std::string v = Lower(value);
      if (v.find("none") != std::string::npos) b.Format.Underline = b.Format.Strike = false;
      if (v.find("underline") != std::string::npos) b.Format.Underline = true;
      if (v.find("line-through") != std::string::npos) b.Format.Strike = true;
    } else if (name == "white-space") {
      const std::string v = Lower(value);
      if (v == "pre" || v == "pre-wrap" || v == "break-spaces")
        b.Block.Preserve = b.Block.StyledPreserve = b.Block.KeepLineEnds = true;
      if (v == "normal" || v == "nowrap" || v == "pre-line")
        b.Block.Preserve = b.Block.StyledPreserve = b.Block.KeepLineEnds = false;
    } else if (name == "margin-left" && block && value.ends_with("pt")) {
      // The indent an export of ours writes; other units depend on a font or a screen.
      double points = 0;
      const std::string_view number = value.substr(0, value.size() - 2);
      auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), points);
      if (ec == std::errc() && end == number.data() + number.size() && points >= 0 && points <= 1440)
        b.Block.LeftIndent = static_cast<int>(points * 20 + 0.5);
    } else if (name == "text-align" && block) {
      if (auto a = AlignmentOf(value)) b.Block.Alignment = *a;
    }
  }
}

bool IsWebLink(std::string_view href) {
  std::string h = Lower(Trim(href));
  for (const char* scheme : {"http://", "https://", "ftp://", "mailto:"})
    if (h.starts_with(scheme)) return true;
  return false;
}

struct TList {
  bool Ordered = false;
  int Next = 1;
};

enum class TDialect { Html, Pango, Xdxf };

// What each element means in one dialect. Enter returns false when the element's
// content is none of the text.
class TElements {
 public:
  explicit TElements(TDialect dialect) : FDialect(dialect) {}

  bool Enter(xmlNode* node, TBuilder& b) {
    std::string name = Lower(reinterpret_cast<const char*>(node->name));
    if (name == "br") {
      b.NewLine(true);
      return false;
    }
    switch (FDialect) {
      case TDialect::Html: return EnterHtml(name, node, b);
      case TDialect::Pango: return EnterPango(name, node, b);
      case TDialect::Xdxf: return EnterXdxf(name, node, b);
    }
    return true;
  }

  void Exit(xmlNode* node, TBuilder& b) {
    std::string name = Lower(reinterpret_cast<const char*>(node->name));
    if (FDialect == TDialect::Html) {
      if (name == "ul" || name == "ol" || name == "dir" || name == "menu") {
        if (!FLists.empty()) FLists.pop_back();
      }
      if (IsHtmlBlock(name)) b.BreakBlock();
    } else if (FDialect == TDialect::Xdxf) {
      if (name == "tr") b.Text(U"]");
      if (IsXdxfBlock(name)) b.BreakBlock();
    }
  }

 private:
  static bool IsHtmlBlock(const std::string& n) {
    static const std::array<const char*, 38> blocks = {
        "p",       "div",      "li",      "ul",     "ol",      "dl",      "dt",      "dd",     "blockquote", "h1",
        "h2",      "h3",       "h4",      "h5",     "h6",      "pre",     "table",   "tr",     "hr",         "center",
        "address", "section",  "article", "header", "footer",  "nav",     "aside",   "figure", "figcaption", "main",
        "form",    "fieldset", "dir",     "menu",   "caption", "details", "summary", "body"};
    return std::find(blocks.begin(), blocks.end(), n) != blocks.end();
  }

  static bool IsXdxfBlock(const std::string& n) {
    return n == "k" || n == "def" || n == "ex" || n == "co" || n == "tr" || n == "ar" || n == "blockquote";
  }

  void ListItem(TBuilder& b) {
    b.BreakBlock();
    if (!FLists.empty()) b.Block.LeftIndent = static_cast<int>(FLists.size()) * ListIndent;
    if (!FLists.empty() && FLists.back().Ordered) {
      std::string number = std::to_string(FLists.back().Next++) + ". ";
      b.PendingPrefix.assign(number.begin(), number.end());
      b.PendingBullet = false;
    } else {
      b.PendingPrefix.clear();
      b.PendingBullet = true;
    }
  }

  bool EnterHtml(const std::string& n, xmlNode* node, TBuilder& b) {
    static const std::array<const char*, 12> hidden = {"script", "style",  "head",  "title", "noscript", "template",
                                                       "object", "iframe", "embed", "audio", "video",    "svg"};
    if (std::find(hidden.begin(), hidden.end(), n) != hidden.end()) return false;
    bool block = IsHtmlBlock(n);
    if (block) b.BreakBlock();
    if (n == "b" || n == "strong" || n == "th" || n == "dt" ||
        (n.size() == 2 && n[0] == 'h' && n[1] >= '1' && n[1] <= '6'))
      b.Format.Bold = true;
    else if (n == "i" || n == "em" || n == "cite" || n == "var" || n == "dfn" || n == "address")
      b.Format.Italic = true;
    else if (n == "u" || n == "ins")
      b.Format.Underline = true;
    else if (n == "s" || n == "strike" || n == "del")
      b.Format.Strike = true;
    else if (n == "font") {
      TColor color;
      if (ParseColor(Attr(node, "color"), color)) b.Format.Color = color;
    } else if (n == "a") {
      std::string href = Attr(node, "href");
      if (IsWebLink(href) || WordOfLink(Trim(href))) b.Format.Link = std::string(Trim(href));
    } else if (n == "ul" || n == "ol" || n == "dir" || n == "menu") {
      TList list{n == "ol", 1};
      int start = 1;
      if (list.Ordered && ParseNumber(Attr(node, "start"), start)) list.Next = start;
      FLists.push_back(list);
    } else if (n == "li") {
      ListItem(b);
      int value = 0;
      if (!FLists.empty() && FLists.back().Ordered && ParseNumber(Attr(node, "value"), value)) {
        std::string number = std::to_string(value) + ". ";
        b.PendingPrefix.assign(number.begin(), number.end());
        FLists.back().Next = value + 1;
      }
    } else if (n == "blockquote" || n == "dd") {
      b.Block.LeftIndent += n == "dd" ? ListIndent : QuoteIndent;
    } else if (n == "center") {
      b.Block.Alignment = TAlignment::Center;
    } else if (n == "pre") {
      b.Block.Preserve = b.Block.KeepLineEnds = true;
      b.Block.StyledPreserve = false;
    } else if (n == "hr") {
      return false;
    } else if (n == "td" || n == "th") {
      if (node->prev) b.Tab();
    } else if (n == "img") {
      return false;
    }
    if (block && HasAttr(node, "align"))
      if (auto a = AlignmentOf(Attr(node, "align"))) b.Block.Alignment = *a;
    if (HasAttr(node, "style")) ApplyCss(Attr(node, "style"), b, block);
    return true;
  }

  bool EnterPango(const std::string& n, xmlNode* node, TBuilder& b) {
    if (n == "b")
      b.Format.Bold = true;
    else if (n == "i")
      b.Format.Italic = true;
    else if (n == "u")
      b.Format.Underline = true;
    else if (n == "s")
      b.Format.Strike = true;
    else if (n == "span") {
      for (xmlAttr* a = node->properties; a; a = a->next) {
        std::string name = Lower(reinterpret_cast<const char*>(a->name));
        std::string value = Attr(node, reinterpret_cast<const char*>(a->name));
        TColor color;
        if (name == "weight" || name == "font_weight") {
          if (auto bold = WeightIsBold(value)) b.Format.Bold = *bold;
        } else if (name == "style" || name == "font_style") {
          if (auto italic = StyleIsItalic(value)) b.Format.Italic = *italic;
        } else if (name == "underline") {
          b.Format.Underline = Lower(Trim(value)) != "none";
        } else if (name == "strikethrough") {
          b.Format.Strike = Lower(Trim(value)) == "true";
        } else if (name == "foreground" || name == "fgcolor" || name == "color") {
          if (ParseColor(value, color)) b.Format.Color = color;
        } else if (name == "background" || name == "bgcolor") {
          if (ParseColor(value, color)) b.Format.Highlight = color;
        }
      }
    }
    return true;
  }

  bool EnterXdxf(const std::string& n, xmlNode* node, TBuilder& b) {
    if (n == "rref") return false;  // a resource file's name
    if (IsXdxfBlock(n)) b.BreakBlock();
    if (n == "k") {
      b.Format.Bold = true;
    } else if (n == "def") {
      if (FDefDepth(node) > 0) b.Block.LeftIndent += ListIndent;
    } else if (n == "ex") {
      b.Format.Italic = true;
    } else if (n == "tr") {
      b.Text(U"[");
    } else if (n == "blockquote") {
      b.Block.LeftIndent += ListIndent;
    } else if (n == "b") {
      b.Format.Bold = true;
    } else if (n == "i" || n == "abr" || n == "abbr") {
      b.Format.Italic = true;
    } else if (n == "u") {
      b.Format.Underline = true;
    } else if (n == "c") {
      TColor color;
      if (ParseColor(Attr(node, "c"), color)) b.Format.Color = color;
    }
    return true;
  }

  // How many <def> hold this one.
  static int FDefDepth(xmlNode* node) {
    int depth = 0;
    for (xmlNode* p = node->parent; p && p->type == XML_ELEMENT_NODE; p = p->parent)
      if (Lower(reinterpret_cast<const char*>(p->name)) == "def") ++depth;
    return depth;
  }

  TDialect FDialect;
  std::vector<TList> FLists;
};

// Depth-first without recursion: markup may nest deeper than the stack allows.
void Walk(xmlNode* first, TBuilder& b, TElements& elements) {
  struct TFrame {
    xmlNode* Node;
    xmlNode* Next;
    TCharFormat Format;
    TBlockState Block;
  };
  std::vector<TFrame> stack;
  stack.push_back({nullptr, first, b.Format, b.Block});
  while (!stack.empty()) {
    xmlNode* child = stack.back().Next;
    if (!child) {
      TFrame done = std::move(stack.back());
      stack.pop_back();
      if (done.Node) elements.Exit(done.Node, b);
      b.Format = std::move(done.Format);
      b.Block = done.Block;
      continue;
    }
    stack.back().Next = child->next;
    if (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE) {
      if (child->content) b.Text(TextOf(reinterpret_cast<const char*>(child->content)));
    } else if (child->type == XML_ELEMENT_NODE) {
      TFrame frame{child, child->children, b.Format, b.Block};
      if (elements.Enter(child, b)) {
        stack.push_back(std::move(frame));
      } else {
        b.Format = std::move(frame.Format);
        b.Block = frame.Block;
      }
    }
    // Comments, processing instructions and references to entities of a document type
    // are no text.
  }
}

// How deep the markup given to the HTML parser nests, and how many elements it holds.
// The parser looks through its open elements at every end tag, and keeps a node of some
// hundred bytes for every element: without these bounds a few MB of hostile markup cost
// minutes and GBs. Real entries nest a few levels and hold far fewer elements than the
// rich text budget has parts.
constexpr std::size_t MaxHtmlDepth = 256;
constexpr std::size_t MaxHtmlElements = rtf::MaxDocumentParts / 4;

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool IsNameChar(char c) {
  return IsAsciiLetter(c) || (c >= '0' && c <= '9') || c == ':' || c == '-' || c == '_' || c == '.';
}

bool OneOf(std::string_view name, std::initializer_list<std::string_view> names) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

bool IsVoidElement(std::string_view n) {
  return OneOf(n, {"br", "img", "hr", "input", "meta", "link", "area", "base", "col", "embed", "param", "source",
                   "track", "wbr", "basefont", "frame", "isindex", "keygen"});
}

// Blocks whose start ends an open paragraph.
bool ClosesParagraph(std::string_view n) {
  return OneOf(n, {"p",       "div",     "ul",     "ol",     "dl",         "blockquote", "h1",   "h2",       "h3",
                   "h4",      "h5",      "h6",     "pre",    "table",      "hr",         "center", "address", "section",
                   "article", "header",  "footer", "nav",    "aside",      "figure",     "figcaption", "main", "form",
                   "fieldset", "dir",    "menu",   "details", "li",        "dt",         "dd"});
}

// The markup as the HTML parser will read it, with every element closed where it ends:
// an end tag closes the elements opened after its own, one that closes nothing is left
// out, a start tag closes what it implies (a list item the one before it, a block an open
// paragraph), and past MaxHtmlDepth or MaxHtmlElements start tags are left out, their
// text kept. Text, comments and attributes pass as they are. Time and the parser's work
// grow with the length of the markup alone, whatever it nests or mismatches.
std::string BalanceHtml(std::string_view in, bool& cut) {
  std::string out;
  out.reserve(in.size() + 64);
  std::vector<std::string> open;                       // the elements open, innermost last
  std::unordered_map<std::string, std::size_t> count;  // of each name among them
  std::unordered_map<std::string, std::size_t> left;   // start tags left out, by name
  std::size_t elements = 0;
  auto close = [&](std::size_t keep) {
    while (open.size() > keep) {
      out += "</" + open.back() + ">";
      --count[open.back()];
      open.pop_back();
    }
  };
  // Where below the innermost element an element of one of `names` is open, stopping at
  // one of `bounds`; npos when none.
  auto find = [&](std::initializer_list<std::string_view> names, std::initializer_list<std::string_view> bounds) {
    for (std::size_t i = open.size(); i-- > 0;) {
      if (OneOf(open[i], names)) return i;
      if (OneOf(open[i], bounds)) break;
    }
    return std::string::npos;
  };
  std::size_t i = 0;
  while (i < in.size()) {
    const std::size_t lt = in.find('<', i);
    if (lt == std::string_view::npos) {
      out.append(in.substr(i));
      break;
    }
    out.append(in.substr(i, lt - i));
    i = lt;
    const std::string_view rest = in.substr(i);
    if (rest.starts_with("<!--")) {
      const std::size_t end = in.find("-->", i + 4);
      const std::size_t stop = end == std::string_view::npos ? in.size() : end + 3;
      out.append(in.substr(i, stop - i));
      i = stop;
      continue;
    }
    if (rest.starts_with("<!") || rest.starts_with("<?")) {
      const std::size_t end = in.find('>', i);
      const std::size_t stop = end == std::string_view::npos ? in.size() : end + 1;
      out.append(in.substr(i, stop - i));
      i = stop;
      continue;
    }
    const bool endTag = rest.size() > 1 && rest[1] == '/';
    const std::size_t nameAt = i + (endTag ? 2 : 1);
    if (nameAt >= in.size() || !IsAsciiLetter(in[nameAt])) {
      out += '<';
      ++i;
      continue;
    }
    std::size_t nameEnd = nameAt;
    while (nameEnd < in.size() && IsNameChar(in[nameEnd])) ++nameEnd;
    const std::string name = Lower(in.substr(nameAt, nameEnd - nameAt));
    // The tag's end, past quoted attribute values.
    std::size_t end = nameEnd;
    char quote = 0;
    for (; end < in.size(); ++end) {
      const char c = in[end];
      if (quote) {
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        if (!endTag) quote = c;
      } else if (c == '>') {
        break;
      }
    }
    if (end >= in.size()) {  // a tag without its end: the parser makes text of it
      out.append(in.substr(i));
      break;
    }
    const std::string_view tag = in.substr(i, end + 1 - i);
    i = end + 1;
    // The document's own elements: the parser has them once, whatever the markup says.
    if (name == "html" || name == "head" || name == "body") {
      out.append(tag);
      continue;
    }
    if (endTag) {
      if (count[name] > 0) {
        std::size_t at = open.size();
        while (open[at - 1] != name) --at;
        close(at - 1);
      } else if (left[name] > 0) {
        --left[name];
      } else if (name == "p" || name == "br") {
        out.append(tag);  // a break of their own, to the parser as to browsers
      }
      continue;
    }
    const bool selfClosed = tag.size() >= 2 && tag[tag.size() - 2] == '/';
    const bool empty = IsVoidElement(name) || selfClosed;
    if (elements >= MaxHtmlElements || (!empty && open.size() >= MaxHtmlDepth)) {
      cut = cut || elements >= MaxHtmlElements;
      if (!empty) ++left[name];
      continue;
    }
    ++elements;
    // The elements whose start ends another.
    std::size_t implied = std::string::npos;
    if (name == "li")
      implied = find({"li"}, {"ul", "ol", "menu", "dir", "table"});
    else if (name == "dt" || name == "dd")
      implied = find({"dt", "dd"}, {"dl", "table"});
    else if (name == "tr")
      implied = find({"tr"}, {"table", "thead", "tbody", "tfoot"});
    else if (name == "td" || name == "th")
      implied = find({"td", "th"}, {"tr", "table"});
    else if (name == "option")
      implied = find({"option"}, {"select", "datalist", "optgroup"});
    if (implied == std::string::npos && ClosesParagraph(name))
      implied = find({"p"}, {"div", "li", "dd", "dt", "td", "th", "blockquote", "table", "ul", "ol"});
    if (implied != std::string::npos) close(implied);
    out.append(tag);
    if (empty) continue;
    open.push_back(name);
    ++count[name];
    // Script and style hold text that is not markup, up to their end tag.
    if (name == "script" || name == "style") {
      std::size_t at = i;
      for (;;) {
        at = in.find("</", at);
        if (at == std::string_view::npos || Lower(in.substr(at + 2, name.size())) == name) break;
        at += 2;
      }
      const std::size_t stop = at == std::string_view::npos ? in.size() : at;
      out.append(in.substr(i, stop - i));
      i = stop;
    }
  }
  return out;
}

void InitParser() {
  static const bool done = [] {
    xmlInitParser();
    return true;
  }();
  (void)done;
}

// Where c is among the `window` bytes from `from`, else npos: an entity's end is looked
// for near its start only, or text of ampersands alone would cost its length squared.
std::size_t FindNear(std::string_view s, char c, std::size_t from, std::size_t window) {
  if (from >= s.size()) return std::string_view::npos;
  const std::size_t at = s.substr(from, window).find(c);
  return at == std::string_view::npos ? at : from + at;
}

// XML allows five named entities; markup written for browsers uses more, and a bare
// ampersand. Those become text, so that the rest still parses as markup.
std::string EscapeStrayAmpersands(std::string_view s) {
  std::string out;
  out.reserve(s.size() + 16);
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '&') {
      out += s[i];
      continue;
    }
    std::size_t end = FindNear(s, ';', i + 1, 32);
    std::string_view name = end == std::string_view::npos ? std::string_view() : s.substr(i + 1, end - i - 1);
    bool numeric =
        name.size() >= 2 && name[0] == '#' && std::all_of(name.begin() + 1, name.end(), [&](char c) {
          return (c >= '0' && c <= '9') || ((name[1] == 'x' || name[1] == 'X') &&
                                            ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == 'x' || c == 'X'));
        });
    bool known = name == "lt" || name == "gt" || name == "amp" || name == "quot" || name == "apos";
    if (numeric || known) {
      out += '&';
    } else if (name == "nbsp") {
      out += "&#160;";
      i = end;
    } else {
      out += "&amp;";
    }
  }
  return out;
}

// Text without its tags, for markup that is not well-formed.
std::u32string StripTags(std::string_view s) {
  std::string text;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '<') {
      std::size_t end = s.find('>', i);
      if (end == std::string_view::npos) break;
      i = end;
      continue;
    }
    if (s[i] == '&') {
      std::size_t end = FindNear(s, ';', i, 11);
      if (end != std::string_view::npos) {
        std::string_view name = s.substr(i + 1, end - i - 1);
        std::string replaced;
        if (name == "lt")
          replaced = "<";
        else if (name == "gt")
          replaced = ">";
        else if (name == "amp")
          replaced = "&";
        else if (name == "quot")
          replaced = "\"";
        else if (name == "apos")
          replaced = "'";
        else if (name == "nbsp")
          replaced = "\xC2\xA0";
        else if (name.size() >= 2 && name[0] == '#') {
          bool hex = name[1] == 'x' || name[1] == 'X';
          std::string digits(name.substr(hex ? 2 : 1));
          char* stop = nullptr;
          unsigned long v = std::strtoul(digits.c_str(), &stop, hex ? 16 : 10);
          if (!digits.empty() && stop && *stop == 0 && v > 0 && v < 0x110000)
            replaced = EncodeUtf8(std::u32string(1, static_cast<char32_t>(v)));
        }
        if (!replaced.empty()) {
          text += replaced;
          i = end;
          continue;
        }
      }
    }
    text += s[i];
  }
  return TextOf(text);
}

// Start tags in markup, counted without parsing it.
std::size_t StartTags(std::string_view s) {
  std::size_t n = 0;
  for (std::size_t i = s.find('<'); i != std::string_view::npos && i + 1 < s.size(); i = s.find('<', i + 1))
    n += IsAsciiLetter(s[i + 1]);
  return n;
}

// A NUL is no text, and would end the XML parse or become a space in HTML.
std::string_view WithoutNuls(std::string_view s, std::string& storage) {
  if (s.find('\0') == std::string_view::npos) return s;
  storage.assign(s);
  storage.erase(std::remove(storage.begin(), storage.end(), '\0'), storage.end());
  return storage;
}

TDocument XmlToDocument(std::string_view markup, TDialect dialect) {
  InitParser();
  std::string storage;
  const std::string_view utf8 = WithoutNuls(markup, storage);
  // More elements than the budget holds parts would cost the parser's tree far more
  // than the text: their text alone, as for markup that does not parse.
  if (StartTags(utf8) > MaxHtmlElements) {
    TDocument doc = PlainToDocument(StripTags(utf8));
    doc.Truncated = true;
    return doc;
  }
  std::string wrapped = "<tudien-markup>" + EscapeStrayAmpersands(utf8) + "</tudien-markup>";
  if (wrapped.size() > static_cast<std::size_t>(INT_MAX)) return PlainToDocument(StripTags(utf8));
  xmlDoc* doc = xmlReadMemory(wrapped.data(), static_cast<int>(wrapped.size()), nullptr, "UTF-8",
                              XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_COMPACT);
  xmlNode* root = doc ? xmlDocGetRootElement(doc) : nullptr;
  if (!root) {
    if (doc) xmlFreeDoc(doc);
    return PlainToDocument(StripTags(utf8));
  }
  TBuilder builder(true);
  TElements elements(dialect);
  Walk(root->children, builder, elements);
  xmlFreeDoc(doc);
  return builder.Take();
}

}  // namespace

bool ParseColor(std::string_view text, TColor& color) {
  std::string v = Lower(Trim(text));
  auto hex = [](char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1; };
  if (!v.empty() && v[0] == '#') {
    std::string h = v.substr(1);
    if (!std::all_of(h.begin(), h.end(), [&](char c) { return hex(c) >= 0; })) return false;
    if (h.size() == 3) {
      color = {static_cast<std::uint8_t>(hex(h[0]) * 17), static_cast<std::uint8_t>(hex(h[1]) * 17),
               static_cast<std::uint8_t>(hex(h[2]) * 17)};
      return true;
    }
    if (h.size() == 6 || h.size() == 12) {  // Pango also takes #rrrrggggbbbb
      std::size_t step = h.size() / 3;
      auto part = [&](std::size_t i) {
        return static_cast<std::uint8_t>(hex(h[i * step]) * 16 + hex(h[i * step + 1]));
      };
      color = {part(0), part(1), part(2)};
      return true;
    }
    return false;
  }
  if (v.starts_with("rgb(") && v.back() == ')') {
    std::string_view inside = std::string_view(v).substr(4, v.size() - 5);
    int parts[3];
    for (int i = 0; i < 3; ++i) {
      std::size_t comma = inside.find(',');
      if ((i < 2) == (comma == std::string_view::npos)) return false;
      if (!ParseNumber(inside.substr(0, comma), parts[i]) || parts[i] < 0 || parts[i] > 255) return false;
      inside = comma == std::string_view::npos ? std::string_view() : inside.substr(comma + 1);
    }
    color = {static_cast<std::uint8_t>(parts[0]), static_cast<std::uint8_t>(parts[1]),
             static_cast<std::uint8_t>(parts[2])};
    return true;
  }
  struct TNamed {
    const char* Name;
    std::uint32_t Rgb;
  };
  static const TNamed names[] = {
      {"black", 0x000000},     {"white", 0xFFFFFF},       {"red", 0xFF0000},        {"green", 0x008000},
      {"blue", 0x0000FF},      {"navy", 0x000080},        {"maroon", 0x800000},     {"gray", 0x808080},
      {"grey", 0x808080},      {"purple", 0x800080},      {"olive", 0x808000},      {"teal", 0x008080},
      {"silver", 0xC0C0C0},    {"yellow", 0xFFFF00},      {"lime", 0x00FF00},       {"aqua", 0x00FFFF},
      {"cyan", 0x00FFFF},      {"fuchsia", 0xFF00FF},     {"magenta", 0xFF00FF},    {"orange", 0xFFA500},
      {"brown", 0xA52A2A},     {"darkblue", 0x00008B},    {"darkred", 0x8B0000},    {"darkgreen", 0x006400},
      {"pink", 0xFFC0CB},      {"violet", 0xEE82EE},      {"indigo", 0x4B0082},     {"gold", 0xFFD700},
      {"darkgray", 0xA9A9A9},  {"darkgrey", 0xA9A9A9},    {"lightgray", 0xD3D3D3},  {"lightgrey", 0xD3D3D3},
      {"steelblue", 0x4682B4}, {"crimson", 0xDC143C},     {"darkviolet", 0x9400D3}, {"darkorange", 0xFF8C00},
      {"darkcyan", 0x008B8B},  {"darkmagenta", 0x8B008B}, {"royalblue", 0x4169E1},  {"seagreen", 0x2E8B57},
  };
  for (const TNamed& n : names)
    if (v == n.Name) {
      color = {static_cast<std::uint8_t>(n.Rgb >> 16), static_cast<std::uint8_t>(n.Rgb >> 8),
               static_cast<std::uint8_t>(n.Rgb)};
      return true;
    }
  return false;
}

TDocument PlainToDocument(std::u32string_view text) {
  TBuilder builder(true);
  builder.Text(text);
  return builder.Take();
}

TDocument HtmlToDocument(std::string_view markup) {
  InitParser();
  std::string storage;
  const std::string_view utf8 = WithoutNuls(markup, storage);
  bool cut = false;
  const std::string html = BalanceHtml(utf8, cut);
  if (html.size() > static_cast<std::size_t>(INT_MAX)) return PlainToDocument(StripTags(utf8));
  // Never the network, never an entity or a document type from outside. Without the
  // parser's depth limit: past it the parser drops the rest of the text; BalanceHtml
  // bounds the depth, and the walk below needs no stack.
  htmlDocPtr doc = htmlReadMemory(html.data(), static_cast<int>(html.size()), nullptr, "UTF-8",
                                  HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_RECOVER |
                                      HTML_PARSE_COMPACT | XML_PARSE_HUGE);
  TBuilder builder(false);
  if (cut) builder.Cut();
  if (doc) {
    TElements elements(TDialect::Html);
    Walk(doc->children, builder, elements);
    xmlFreeDoc(doc);
  }
  return builder.Take();
}

TDocument PangoToDocument(std::string_view utf8) { return XmlToDocument(utf8, TDialect::Pango); }

TDocument XdxfToDocument(std::string_view utf8) { return XmlToDocument(utf8, TDialect::Xdxf); }

}  // namespace tudien::formats
