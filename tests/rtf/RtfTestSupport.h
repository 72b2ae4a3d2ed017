// A compact, readable form of a document for comparing in tests.
#pragma once

#include <cstdio>
#include <string>

#include "rtf/RtfDocument.h"
#include "vietnamese/Unicode.h"

namespace tudien::rtf::test {

inline std::string Hex(const TColor& c) {
  char s[8];
  std::snprintf(s, sizeof s, "#%02x%02x%02x", c.Red, c.Green, c.Blue);
  return s;
}

// One line per paragraph ("P" and its non-default properties), one per run:
// "[font size flags] text", with a tab shown as "<tab>" and a line break as "<br>".
inline std::string Describe(const TDocument& d) {
  static const char* const Align[] = {"", " qc", " qr", " qj"};
  std::string out;
  for (const TParagraph& p : d.Paragraphs) {
    out += "P";
    out += Align[static_cast<int>(p.Alignment)];
    auto num = [&out](const char* name, int v) {
      if (v) out += std::string(" ") + name + "=" + std::to_string(v);
    };
    num("li", p.LeftIndent);
    num("fi", p.FirstIndent);
    num("ri", p.RightIndent);
    num("sb", p.SpaceBefore);
    num("sa", p.SpaceAfter);
    if (p.Bullet) out += " bullet";
    out += "\n";
    for (const TRun& r : p.Runs) {
      const TCharFormat& f = r.Format;
      out += "  [" + f.FontName.str() + (f.SymbolFont ? "*" : "") + " " + std::to_string(f.SizeHalfPoints);
      if (f.Bold) out += " b";
      if (f.Italic) out += " i";
      if (f.Underline) out += " u";
      if (f.Strike) out += " s";
      if (f.Color) out += " cf" + Hex(*f.Color);
      if (f.Highlight) out += " hl" + Hex(*f.Highlight);
      if (!f.Link.empty()) out += " link=" + f.Link.str();
      out += "] ";
      for (char32_t c : r.Text) {
        if (c == '\t')
          out += "<tab>";
        else if (c == 0x2028)
          out += "<br>";
        else
          out += EncodeUtf8(std::u32string_view(&c, 1));
      }
      out += "\n";
    }
  }
  return out;
}

}  // namespace tudien::rtf::test
