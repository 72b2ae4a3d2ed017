/*
 * Writes the document model as plain text, as a full HTML page, and as an HTML fragment for other
 * programs. Html states every run's font, size and paragraph margins. HtmlFragment first finds the
 * body look (the size and font covering the most characters), then writes only what differs from
 * it and from the default entry look. Both HTML writers pass runs through AppendLinkedRuns, so
 * consecutive runs of one link share one <a>. PlainUnicode maps line breaks to '\n', replaces
 * characters UTF-8 cannot carry with U+FFFD, and starts bullets with BulletPrefix.
 */
#include <cstdio>
#include <map>

#include "rtf/RtfDocument.h"
#include "rtf/RtfInternal.h"
#include "vietnamese/Unicode.h"

namespace tudien::rtf {
namespace {

std::string HexColor(const TColor& c) {
  char s[8];
  // Each channel is two lower-case hex digits, so '#', six digits and the NUL fit the eight bytes.
  std::snprintf(s, sizeof s, "#%02x%02x%02x", c.Red, c.Green, c.Blue);
  return s;
}

// Twips to points, which style sheets take with decimals.
std::string Points(int twips) {
  char s[32];
  // %g drops trailing zeros: 30 twips give "1.5pt" and 240 give "12pt".
  std::snprintf(s, sizeof s, "%gpt", twips / 20.0);
  return s;
}

void AppendHtmlText(std::string& out, std::u32string_view text) {
  for (char32_t c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      case 0x2028: out += "<br>"; break;
      // Every other character is encoded on its own, so a character that cannot be encoded affects
      // only itself.
      default: out += EncodeUtf8(std::u32string_view(&c, 1)); break;
    }
  }
}

// Font names and links are stored as UTF-8. They are decoded and escaped like text, so a '"' in
// them becomes &quot; and cannot end the attribute.
void AppendAttribute(std::string& out, std::string_view utf8) { AppendHtmlText(out, DecodeUtf8(utf8)); }

std::string ParagraphStyle(const TParagraph& p) {
  std::string style;
  switch (p.Alignment) {
    case TAlignment::Left: break;
    case TAlignment::Center: style += "text-align:center;"; break;
    case TAlignment::Right: style += "text-align:right;"; break;
    case TAlignment::Justify: style += "text-align:justify;"; break;
  }
  if (p.LeftIndent) style += "margin-left:" + Points(p.LeftIndent) + ";";
  if (p.FirstIndent) style += "text-indent:" + Points(p.FirstIndent) + ";";
  if (p.RightIndent) style += "margin-right:" + Points(p.RightIndent) + ";";
  // Unlike the indents, both margins are always written, even at zero. HtmlFragment relies on them
  // coming last to cut them off.
  style += "margin-top:" + Points(p.SpaceBefore) + ";";
  style += "margin-bottom:" + Points(p.SpaceAfter) + ";";
  return style;
}


// A run's text inside the tags of its bold, italics, underline and strike-through.
void AppendMarkedText(std::string& out, const TCharFormat& f, const std::u32string& text) {
  if (f.Bold) out += "<b>";
  if (f.Italic) out += "<i>";
  if (f.Underline) out += "<u>";
  if (f.Strike) out += "<s>";
  AppendHtmlText(out, text);
  // Closed in reverse order of opening, so the tags nest.
  if (f.Strike) out += "</s>";
  if (f.Underline) out += "</u>";
  if (f.Italic) out += "</i>";
  if (f.Bold) out += "</b>";
}

void AppendRun(std::string& out, const TRun& r) {
  const TCharFormat& f = r.Format;
  out += "<span style=\"";
  if (!f.FontName.empty()) {
    // &#39; quotes the name, because the style attribute itself is in double quotes.
    out += "font-family:&#39;";
    AppendAttribute(out, f.FontName);
    out += "&#39;;";
  }
  char size[32];
  // Half points to points: 24 gives "font-size:12pt;".
  std::snprintf(size, sizeof size, "font-size:%gpt;", f.SizeHalfPoints / 2.0);
  out += size;
  if (f.Color) out += "color:" + HexColor(*f.Color) + ";";
  if (f.Highlight) out += "background-color:" + HexColor(*f.Highlight) + ";";
  out += "\">";
  AppendMarkedText(out, f, r.Text);
  out += "</span>";
}

// Adjacent runs of one link share one <a>, so that a link is written once however many
// runs it holds; appendRun writes each run's own markup.
template <typename TAppendRun>
void AppendLinkedRuns(std::string& out, const std::vector<TRun>& runs, TAppendRun appendRun) {
  const TSharedString* link = nullptr;
  for (const TRun& r : runs) {
    const TSharedString& next = r.Format.Link;
    // TSharedString compares by pointer, then by text, so separate copies of one target still
    // share an <a>.
    if (link && !(*link == next)) {
      out += "</a>";
      link = nullptr;
    }
    if (!link && !next.empty()) {
      out += "<a href=\"";
      AppendAttribute(out, next);
      out += "\">";
      link = &next;
    }
    appendRun(r);
  }
  // The last link is closed within the same call, so an <a> never spans two paragraphs.
  if (link) out += "</a>";
}

void AppendRuns(std::string& out, const std::vector<TRun>& runs) {
  AppendLinkedRuns(out, runs, [&](const TRun& r) { AppendRun(out, r); });
}

bool IsVniFont(std::string_view name) {
  // Only ASCII letters are folded, so "vni-Times" counts as a VNI font.
  if (name.size() < 4) return false;
  std::string head(name.substr(0, 4));
  for (char& c : head)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return head == "VNI-";
}

bool HasParagraphLook(const TParagraph& p) {
  return p.Alignment != TAlignment::Left || p.LeftIndent || p.FirstIndent || p.RightIndent;
}

// The look most of the text has: the fragment leaves it to the reader.
struct TBody {
  std::string Font;
  int HalfPoints = DefaultEntryHalfPoints;
};

TBody BodyOf(const TDocument& document) {
  // Weighted by characters, not by runs. Maps iterate in ascending order and only a strictly
  // larger count replaces the leader, so on a tie the smaller size or the alphabetically first
  // font wins. A document without text keeps DefaultEntryHalfPoints and an empty font.
  std::map<int, std::size_t> sizes;
  std::map<std::string, std::size_t> fonts;
  for (const TParagraph& p : document.Paragraphs)
    for (const TRun& r : p.Runs) {
      sizes[r.Format.SizeHalfPoints] += r.Text.size();
      fonts[r.Format.FontName.str()] += r.Text.size();
    }
  TBody body;
  std::size_t most = 0;
  for (const auto& [size, count] : sizes)
    if (count > most) most = count, body.HalfPoints = size;
  most = 0;
  for (const auto& [font, count] : fonts)
    if (count > most) most = count, body.Font = font;
  return body;
}

void AppendFragmentRun(std::string& out, const TRun& r, const TBody& body) {
  const TCharFormat& f = r.Format;
  std::string style;
  const std::string& font = f.FontName.str();
  // Symbol and VNI fonts are left out because the fragment's text is already Unicode.
  if (!font.empty() && font != body.Font && font != DefaultEntryFont && !IsVniFont(font) && !f.SymbolFont) {
    style += "font-family:&#39;";
    AppendAttribute(style, font);
    style += "&#39;;";
  }
  if (f.SizeHalfPoints != body.HalfPoints && body.HalfPoints > 0)
    style += "font-size:" + std::to_string((f.SizeHalfPoints * 100 + body.HalfPoints / 2) / body.HalfPoints) + "%;";
  if (f.Color) style += "color:" + HexColor(*f.Color) + ";";
  if (f.Highlight) style += "background-color:" + HexColor(*f.Highlight) + ";";
  // A run needing no style gets no span at all, only its marking tags.
  if (!style.empty()) out += "<span style=\"" + style + "\">";
  AppendMarkedText(out, f, r.Text);
  if (!style.empty()) out += "</span>";
}

void AppendFragmentRuns(std::string& out, const std::vector<TRun>& runs, const TBody& body) {
  AppendLinkedRuns(out, runs, [&](const TRun& r) { AppendFragmentRun(out, r, body); });
}

// Spaces that an HTML reader would fold: two in a row, one at a line's start or end, or
// a tab.
bool NeedsPreservedSpaces(const TDocument& document) {
  for (const TParagraph& p : document.Paragraphs) {
    // Starts as a line break, so a space at a paragraph's start counts as one a reader would fold.
    char32_t last = 0x2028;
    for (const TRun& r : p.Runs)
      for (char32_t c : r.Text) {
        if (c == '\t' || (c == ' ' && (last == ' ' || last == 0x2028)) || (c == 0x2028 && last == ' ')) return true;
        last = c;
      }
    // A space at the end of a paragraph's text.
    if (last == ' ') return true;
  }
  return false;
}

}  // namespace

bool HasPlainLook(const TDocument& document) {
  std::optional<int> size;
  for (const TParagraph& p : document.Paragraphs) {
    // Bullets and paragraph looks fail at once, even in a paragraph without runs.
    if (p.Bullet || HasParagraphLook(p)) return false;
    for (const TRun& r : p.Runs) {
      const TCharFormat& f = r.Format;
      if (f.Bold || f.Italic || f.Underline || f.Strike || f.Color || f.Highlight || !f.Link.empty()) return false;
      // The first run sets the size that every later run must match. A document with no runs has a
      // plain look.
      if (size && *size != f.SizeHalfPoints) return false;
      size = f.SizeHalfPoints;
    }
  }
  return true;
}

std::string HtmlFragment(const TDocument& document) {
  const TBody body = BodyOf(document);
  std::string out;
  const bool preserve = NeedsPreservedSpaces(document);
  // One wrapper for the whole fragment, written only when some space would otherwise fold.
  if (preserve) out += "<div style=\"white-space:pre-wrap\">";
  enum class TKind { None, Line, EmptyLine, Block, Item };
  TKind previous = TKind::None;
  for (const TParagraph& p : document.Paragraphs) {
    // An aligned or indented bullet paragraph goes into the list, not a div; only its alignment is
    // kept, on the <li>.
    const bool block = HasParagraphLook(p) && !p.Bullet;
    // A blank line before a block is a line break of its own: the block's start breaks
    // the line anyway.
    if (previous == TKind::EmptyLine && (block || p.Bullet)) out += "<br>";
    // A list stays open across consecutive bullet paragraphs and closes at the first other
    // paragraph, or at the end.
    if (previous == TKind::Item && !p.Bullet) out += "</ul>";
    if (p.Bullet) {
      if (previous != TKind::Item) out += "<ul>";
      std::string style;
      if (p.Alignment == TAlignment::Center) style = "text-align:center;";
      if (p.Alignment == TAlignment::Right) style = "text-align:right;";
      if (p.Alignment == TAlignment::Justify) style = "text-align:justify;";
      out += style.empty() ? "<li>" : "<li style=\"" + style + "\">";
      AppendFragmentRuns(out, p.Runs, body);
      out += "</li>";
      previous = TKind::Item;
      continue;
    }
    if (block) {
      std::string style = ParagraphStyle(p);
      // The fragment's paragraphs have no space between them unless the text says so.
      style = style.substr(0, style.find("margin-top:"));
      out += "<div style=\"" + style + "\">";
      AppendFragmentRuns(out, p.Runs, body);
      // An empty block still holds a line break, so the empty paragraph is not lost.
      if (p.Runs.empty()) out += "<br>";
      out += "</div>";
      previous = TKind::Block;
      continue;
    }
    // Plain paragraphs are joined by <br>. One after a block or a list gets none, since the </div>
    // or </ul> already ended the line.
    if (previous == TKind::Line || previous == TKind::EmptyLine) out += "<br>";
    AppendFragmentRuns(out, p.Runs, body);
    // EmptyLine is kept apart from Line so that a following block or list can add the extra <br>
    // that an empty line needs.
    previous = p.Runs.empty() ? TKind::EmptyLine : TKind::Line;
  }
  if (previous == TKind::Item) out += "</ul>";
  if (preserve) out += "</div>";
  return out;
}

void AppendPlainCharacters(std::u32string& out, std::u32string_view text) {
  for (char32_t c : text) {
    // As UTF-8 would carry them: no surrogates, nothing past U+10FFFF.
    if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) c = 0xFFFD;
    out += c == 0x2028 ? U'\n' : c;
  }
}

std::u32string PlainUnicode(const TDocument& document) {
  std::u32string text;
  std::size_t size = document.Paragraphs.size();
  for (const TParagraph& p : document.Paragraphs)
    for (const TRun& r : p.Runs) size += r.Text.size() + BulletPrefix.size();
  text.reserve(size);
  for (std::size_t i = 0; i < document.Paragraphs.size(); ++i) {
    const TParagraph& p = document.Paragraphs[i];
    // Separators go only between paragraphs, so the text has no final '\n'.
    if (i > 0) text += '\n';
    if (p.Bullet) text += BulletPrefix;
    for (const TRun& r : p.Runs) AppendPlainCharacters(text, r.Text);
  }
  return text;
}

std::string PlainText(const TDocument& document) { return EncodeUtf8(PlainUnicode(document)); }

std::string Html(const TDocument& document) {
  std::string out = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"></head><body>\n";
  for (const TParagraph& p : document.Paragraphs) {
    out += "<p style=\"" + ParagraphStyle(p) + "\">";
    // In the full page a bullet is a text prefix inside the <p>, not a list item.
    if (p.Bullet) AppendHtmlText(out, BulletPrefix);
    AppendRuns(out, p.Runs);
    // An empty paragraph gets a <br> so it still shows as a line; a bullet paragraph already has
    // its prefix.
    if (p.Runs.empty() && !p.Bullet) out += "<br>";
    out += "</p>\n";
  }
  out += "</body></html>\n";
  return out;
}

}  // namespace tudien::rtf
