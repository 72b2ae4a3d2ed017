#include <cstdio>

#include "rtf/RtfDocument.h"
#include "vietnamese/Unicode.h"

namespace tudien::rtf {
namespace {

constexpr std::u32string_view BulletPrefix = U"\u2022 ";

std::string HexColor(const TColor& c) {
  char s[8];
  std::snprintf(s, sizeof s, "#%02x%02x%02x", c.Red, c.Green, c.Blue);
  return s;
}

// Twips to points, which style sheets take with decimals.
std::string Points(int twips) {
  char s[32];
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
      default: out += EncodeUtf8(std::u32string_view(&c, 1)); break;
    }
  }
}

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
  style += "margin-top:" + Points(p.SpaceBefore) + ";";
  style += "margin-bottom:" + Points(p.SpaceAfter) + ";";
  return style;
}

void AppendRun(std::string& out, const TRun& r) {
  const TCharFormat& f = r.Format;
  out += "<span style=\"";
  if (!f.FontName.empty()) {
    out += "font-family:&#39;";
    AppendAttribute(out, f.FontName);
    out += "&#39;;";
  }
  char size[32];
  std::snprintf(size, sizeof size, "font-size:%gpt;", f.SizeHalfPoints / 2.0);
  out += size;
  if (f.Color) out += "color:" + HexColor(*f.Color) + ";";
  if (f.Highlight) out += "background-color:" + HexColor(*f.Highlight) + ";";
  out += "\">";
  if (f.Bold) out += "<b>";
  if (f.Italic) out += "<i>";
  if (f.Underline) out += "<u>";
  if (f.Strike) out += "<s>";
  AppendHtmlText(out, r.Text);
  if (f.Strike) out += "</s>";
  if (f.Underline) out += "</u>";
  if (f.Italic) out += "</i>";
  if (f.Bold) out += "</b>";
  out += "</span>";
}

// Adjacent runs of one link share one <a>, so that a link is written once however many
// runs it holds.
void AppendRuns(std::string& out, const std::vector<TRun>& runs) {
  const TSharedString* link = nullptr;
  for (const TRun& r : runs) {
    const TSharedString& next = r.Format.Link;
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
    AppendRun(out, r);
  }
  if (link) out += "</a>";
}

}  // namespace

std::string PlainText(const TDocument& document) {
  std::u32string text;
  for (std::size_t i = 0; i < document.Paragraphs.size(); ++i) {
    const TParagraph& p = document.Paragraphs[i];
    if (i > 0) text += '\n';
    if (p.Bullet) text += BulletPrefix;
    for (const TRun& r : p.Runs)
      for (char32_t c : r.Text) text += c == 0x2028 ? U'\n' : c;
  }
  return EncodeUtf8(text);
}

std::string Html(const TDocument& document) {
  std::string out = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"></head><body>\n";
  for (const TParagraph& p : document.Paragraphs) {
    out += "<p style=\"" + ParagraphStyle(p) + "\">";
    if (p.Bullet) AppendHtmlText(out, BulletPrefix);
    AppendRuns(out, p.Runs);
    if (p.Runs.empty() && !p.Bullet) out += "<br>";
    out += "</p>\n";
  }
  out += "</body></html>\n";
  return out;
}

}  // namespace tudien::rtf
