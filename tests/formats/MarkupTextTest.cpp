// Markup of other programs' dictionaries, turned into rich text, written and read back
// through the rich text reader as the store will keep it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "formats/MarkupText.h"
#include "formats/WordLinks.h"
#include "rtf/RtfDocument.h"
#include "rtf/RtfLimits.h"
#include "vietnamese/Unicode.h"

namespace tudien::formats {
namespace {

using rtf::TColor;
using rtf::TDocument;

// A paragraph as a line: "* " for a bullet, ">N " for an indent, each run as its text,
// with [b] [i] [u] [s] [#rrggbb] [link] before a formatted run's text.
std::string Describe(const TDocument& doc) {
  std::string out;
  for (const rtf::TParagraph& p : doc.Paragraphs) {
    if (p.Bullet) out += "* ";
    if (p.LeftIndent) out += ">" + std::to_string(p.LeftIndent) + " ";
    if (p.Alignment == rtf::TAlignment::Center) out += "^ ";
    for (const rtf::TRun& r : p.Runs) {
      const rtf::TCharFormat& f = r.Format;
      std::string marks;
      if (f.Bold) marks += "b";
      if (f.Italic) marks += "i";
      if (f.Underline) marks += "u";
      if (f.Strike) marks += "s";
      if (f.Color) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "#%02x%02x%02x", f.Color->Red, f.Color->Green, f.Color->Blue);
        marks += hex;
      }
      if (!f.Link.empty()) marks += "@" + f.Link.str();
      if (!marks.empty()) out += "[" + marks + "]";
      out += EncodeUtf8(r.Text);
      if (!marks.empty()) out += "[/]";
    }
    out += "\n";
  }
  return out;
}

// What the store keeps and the editor reads.
std::string RoundTrip(const TDocument& doc) { return Describe(rtf::ReadRtf(rtf::WriteRtf(doc))); }

struct TCase {
  const char* Markup;
  const char* Expected;
};

class HtmlCase : public ::testing::TestWithParam<TCase> {};

TEST_P(HtmlCase, KeepsWhatTheModelHolds) {
  EXPECT_EQ(RoundTrip(HtmlToDocument(GetParam().Markup)), GetParam().Expected) << GetParam().Markup;
}

INSTANTIATE_TEST_SUITE_P(
    Html, HtmlCase,
    ::testing::Values(
        TCase{"<b>bold</b> <i>it</i> <strong>s</strong><em>e</em> <u>un</u> <s>gone</s>",
              "[b]bold[/] [i]it[/] [b]s[/][i]e[/] [u]un[/] [s]gone[/]\n"},
        TCase{"a<br>b<br/><br>c", "a\nb\n\nc\n"},
        TCase{"<p>one</p><p>two</p><div>three <div>four</div></div>", "one\ntwo\nthree\nfour\n"},
        TCase{"  lots \n of\t  space  <b> here </b> ", "lots of space [b]here[/]\n"},
        TCase{"<ul><li>x</li><li>y<ul><li>z</li></ul></li></ul>after", "* >360 x\n* >360 y\n* >720 z\nafter\n"},
        TCase{"<ol><li>x</li><li>y</li></ol><ol start=\"7\"><li>z</li></ol>", ">360 1. x\n>360 2. y\n>360 7. z\n"},
        TCase{"<font color=\"#ff0000\">red</font> <font color=\"navy\">navy</font>",
              "[#ff0000]red[/] [#000080]navy[/]\n"},
        TCase{"<span style=\"color: rgb(0, 128, 0); font-weight: bold\">g</span>"
              "<span style=\"font-style:italic;text-decoration:underline\">iu</span>",
              "[b#008000]g[/][iu]iu[/]\n"},
        TCase{"<b>b <span style=\"font-weight:normal\">n</span></b>", "[b]b [/]n\n"},
        TCase{"<h2>Title</h2>text<blockquote>quote</blockquote>", "[b]Title[/]\ntext\n>720 quote\n"},
        TCase{"<center>mid</center><p align=\"right\">r</p>", "^ mid\nr\n"}, TCase{"<pre>a\n  b</pre>c", "a\n  b\nc\n"},
        TCase{"<script>alert(1)</script><style>b{}</style>shown<!-- not -->", "shown\n"},
        TCase{"&lt;tag&gt; &amp; &eacute;", "<tag> & é\n"},
        TCase{"<a href=\"http://example.org\">web</a> <a href=\"bword://other\">word</a>",
              "[@http://example.org]web[/] [@bword://other]word[/]\n"},
        TCase{"<div style=\"white-space:pre-wrap\">a  b<br>    c\td</div>", "a  b\n    c\td\n"},
        // Kept whitespace: a space before a break, a line of spaces alone, a leading break.
        TCase{"<div style=\"white-space:pre-wrap\">a <br>   <br>b</div>", "a \n   \nb\n"},
        TCase{"<br>x", "\nx\n"}, TCase{"<pre>a  \n  \nb</pre>", "a  \n  \nb\n"},
        TCase{"<div style=\"white-space:pre-wrap\"><div>  x</div><div style=\"margin-left:18pt\">   y</div></div>",
              "  x\n>360    y\n"},
        TCase{"<b>ti\xE1\xBA\xBFng Vi\xE1\xBB\x87t</b> nh\xC3\xA0", "[b]tiếng Việt[/] nhà\n"},
        TCase{"<table><tr><td>a</td><td>b</td></tr><tr><td>c</td></tr></table>", "a\tb\nc\n"},
        TCase{"<b>unclosed <i>tags", "[b]unclosed [/][bi]tags[/]\n"}, TCase{"", ""},
        // End tags that close nothing, or close more than their own element.
        TCase{"a</span></div>b</b>c", "abc\n"},
        TCase{"<b>bold <i>both</b> plain</i> end", "[b]bold [/][bi]both[/] plain end\n"},
        // Elements ended by the start of another.
        TCase{"<p>one<p>two<div>three</div>four", "one\ntwo\nthree\nfour\n"},
        TCase{"<ul><li>x<li>y<ul><li>z</ul><li>w</ul>", "* >360 x\n* >360 y\n* >720 z\n* >360 w\n"},
        TCase{"<table><tr><td>a<td>b<tr><td>c</table>", "a\tb\nc\n"},
        TCase{"<b>x<br/>y</b><img src=\"a.png\"/>z", "[b]x[/]\n[b]y[/]z\n"},
        TCase{"<script>if (a</b) x = '<i>';</script>text", "text\n"},
        TCase{"<a title='1>2' href=\"http://e.org\">q</a>", "[@http://e.org]q[/]\n"}));

class PangoCase : public ::testing::TestWithParam<TCase> {};

TEST_P(PangoCase, KeepsWhatTheModelHolds) {
  EXPECT_EQ(RoundTrip(PangoToDocument(GetParam().Markup)), GetParam().Expected) << GetParam().Markup;
}

INSTANTIATE_TEST_SUITE_P(
    Pango, PangoCase,
    ::testing::Values(TCase{"<b>b</b> <i>i</i> <u>u</u> <s>s</s>", "[b]b[/] [i]i[/] [u]u[/] [s]s[/]\n"},
                      TCase{"<span weight=\"bold\" foreground=\"#00FF00\">g</span>"
                            "<span style=\"italic\" underline=\"single\" strikethrough=\"true\">x</span>"
                            "<span font_weight=\"700\" color=\"blue\">y</span>",
                            "[b#00ff00]g[/][ius]x[/][b#0000ff]y[/]\n"},
                      TCase{"first\nsecond\n\n  indented", "first\nsecond\n\n  indented\n"},
                      TCase{"<b>a & b</b> &amp; &nbsp;c",
                            "[b]a & b[/] & \xC2\xA0"
                            "c\n"},
                      TCase{"<b>a</i> &lt;c", "a <c\n"},  // not well-formed: its text
                      TCase{"<span underline=\"none\">plain</span>", "plain\n"}));

class XdxfCase : public ::testing::TestWithParam<TCase> {};

TEST_P(XdxfCase, KeepsTheLines) {
  EXPECT_EQ(RoundTrip(XdxfToDocument(GetParam().Markup)), GetParam().Expected) << GetParam().Markup;
}

INSTANTIATE_TEST_SUITE_P(Xdxf, XdxfCase,
                         ::testing::Values(TCase{"<k>word</k>\n<tr>w3:d</tr>\n<def>meaning <ex>an example</ex></def>",
                                                 "[b]word[/]\n[w3:d]\nmeaning\n[i]an example[/]\n"},
                                           TCase{"<k>a</k><def>one<def>sub</def></def><co>note</co>",
                                                 "[b]a[/]\none\n>360 sub\nnote\n"},
                                           TCase{"<k>k</k>\n1. <abr>n</abr> <c c=\"red\">red</c> <b>b</b>\nnext line",
                                                 "[b]k[/]\n1. [i]n[/] [#ff0000]red[/] [b]b[/]\nnext line\n"},
                                           TCase{"<k>k</k><rref>picture.png</rref>text", "[b]k[/]\ntext\n"}));

TEST(MarkupText, XdxfExampleOnALineOfItsOwn) {
  EXPECT_EQ(RoundTrip(XdxfToDocument("<def>meaning <ex>an example</ex> end</def>")),
            "meaning\n[i]an example[/]\nend\n");
}

TEST(MarkupText, PlainTextIsAParagraphPerLine) { EXPECT_EQ(RoundTrip(PlainToDocument(U"a\n\nb\tc\n")), "a\n\nb\tc\n"); }

TEST(MarkupText, ColoursAsBrowsersAndPangoWriteThem) {
  struct {
    const char* Text;
    bool Ok;
    TColor Color;
  } cases[] = {
      {"#abc", true, {0xAA, 0xBB, 0xCC}},
      {"#A0B1C2", true, {0xA0, 0xB1, 0xC2}},
      {"#ffff00000000", true, {255, 0, 0}},
      {" Red ", true, {255, 0, 0}},
      {"rgb(1,2,3)", true, {1, 2, 3}},
      {"rgb(1,2)", false, {}},
      {"rgb(1,2,300)", false, {}},
      {"#12345", false, {}},
      {"#gg0000", false, {}},
      {"nocolour", false, {}},
  };
  for (const auto& c : cases) {
    TColor color;
    EXPECT_EQ(ParseColor(c.Text, color), c.Ok) << c.Text;
    if (c.Ok) {
      EXPECT_EQ(color, c.Color) << c.Text;
    }
  }
}

// Markup nested far deeper than any call stack would allow is read without recursion.
TEST(MarkupText, DeepNestingNeitherCrashesNorLosesText) {
  std::string html;
  for (int i = 0; i < 100000; ++i) html += "<span>";
  html += "deep";
  EXPECT_EQ(PlainText(HtmlToDocument(html)), "deep");
  std::string pango;
  for (int i = 0; i < 100000; ++i) pango += "<b>";
  EXPECT_EQ(PlainText(PangoToDocument(pango + "deep")), "deep");
}

// End tags that match nothing cost the parser a look through every open element: a
// hundred thousand of them after as many open elements are left out before it.
TEST(MarkupText, MismatchedEndTagsAfterDeepNesting) {
  const struct {
    const char* Open;
    const char* Close;
    const char* Text;
  } cases[] = {{"<div>", "</span>", "xy"}, {"<span>", "</div>", "xy"}, {"<b><i>", "</u></s>", "xy"},
               {"<ul>", "</ol>", "xy"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Open);
    std::string html;
    for (int i = 0; i < 200000; ++i) html += c.Open;
    html += "x";
    for (int i = 0; i < 200000; ++i) html += c.Close;
    html += "y";
    const TDocument doc = HtmlToDocument(html);
    EXPECT_EQ(PlainText(doc), c.Text);
  }
}

// Markup that repeats itself gets the rich text reader's budget: the elements past it
// give their text alone, and the text past it is left out, the document marked cut.
TEST(MarkupText, TheRichTextBudgetBoundsWhatMarkupMakes) {
  const std::size_t size = 8 << 20;
  auto repeat = [&](std::string_view piece) {
    std::string s;
    s.reserve(size + piece.size());
    while (s.size() + piece.size() <= size) s += piece;
    return s;
  };
  // 2.8 million <b> nested: one bold x.
  TDocument nested = HtmlToDocument(repeat("<b>") + "x");
  EXPECT_FALSE(nested.Truncated);
  EXPECT_EQ(RoundTrip(nested), "[b]x[/]\n");
  // Lists in lists: some levels of them, then the text of the rest.
  TDocument lists = HtmlToDocument(repeat("<ol><li>x"));
  EXPECT_FALSE(lists.Truncated);
  EXPECT_LE(lists.Paragraphs.size(), 200u);
  const std::string listText = PlainText(lists);
  EXPECT_EQ(std::count(listText.begin(), listText.end(), 'x'), (8 << 20) / 9);
  for (const char* piece : {"<p>x</p>", "<b>x</b><i>y</i>", "<br>"}) {
    SCOPED_TRACE(piece);
    const TDocument doc = HtmlToDocument(repeat(piece));
    std::size_t parts = 0, characters = 0;
    for (const rtf::TParagraph& p : doc.Paragraphs) {
      parts += 1 + p.Runs.size();
      for (const rtf::TRun& r : p.Runs) characters += r.Text.size();
    }
    EXPECT_TRUE(doc.Truncated);
    EXPECT_LE(parts, rtf::MaxDocumentParts);
    EXPECT_LE(characters, rtf::MaxDocumentCharacters);
  }
  for (const char* piece : {"<b>x</b>", "<k>x</k>"}) {
    SCOPED_TRACE(piece);
    const TDocument doc = std::string_view(piece) == "<k>x</k>" ? XdxfToDocument(repeat(piece))
                                                                : PangoToDocument(repeat(piece));
    EXPECT_TRUE(doc.Truncated);
    EXPECT_EQ(PlainText(doc).substr(0, 3), "xxx");
  }
}

// Ampersands without their semicolon, by the million, are text.
TEST(MarkupText, AmpersandsWithoutEnd) {
  const std::string amps(2 << 20, '&');
  for (const auto convert : {PangoToDocument, XdxfToDocument, HtmlToDocument}) {
    const std::string text = PlainText(convert(amps + "<b>x</b>"));
    EXPECT_EQ(text.size(), amps.size() + 1);
  }
  // Markup that does not parse is read without its tags, the same way.
  EXPECT_EQ(PlainText(PangoToDocument(amps + "<b>x</i>")).size(), amps.size() + 1);
}

// A NUL is no character of text; what follows it is text all the same.
TEST(MarkupText, TextAfterANulIsKept) {
  using namespace std::string_literals;
  EXPECT_EQ(PlainText(HtmlToDocument("<b>a\0b</b>c"s)), "abc");
  EXPECT_EQ(PlainText(PangoToDocument("<b>a\0b</b>c"s)), "abc");
  EXPECT_EQ(PlainText(XdxfToDocument("<k>a\0b</k>c"s)), "ab\nc");
}

// An entity of a document type is never expanded, and nothing is fetched.
TEST(MarkupText, NoEntitiesFromADocumentType) {
  TDocument doc = PangoToDocument("<!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><b>&e;</b>");
  EXPECT_EQ(PlainText(doc).find("root"), std::string::npos);
  TDocument html = HtmlToDocument("<!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><b>&e;</b>");
  EXPECT_EQ(PlainText(html).find("root:"), std::string::npos);
}

// What an import of HTML makes, written out as HTML for another program and read again,
// is what it was: bold, italics, colours, lists, links to words, indents and the spaces
// of each line.
TEST(MarkupText, AnEntrysHtmlReadsBackAsTheSameDocument) {
  const char* cases[] = {
      "<b>bold</b> and <i>it</i><br>second line",
      "a<br><br>b<div style=\"text-align:center\">mid</div><br>after",
      "<ul><li>one</li><li><font color=\"#ff0000\">two</font></li></ul>after the list",
      "<blockquote>quoted</blockquote><u>under</u> <s>struck</s>",
      "see <a href=\"bword://tiếng Việt\">tiếng Việt</a> and <a href=\"http://example.org/?a=1&amp;b\">web</a>",
      "<pre>  indented\n    more  spaces\tand a tab</pre><b>next</b>",
      "<pre>plain</pre><div style=\"text-align:right\"><pre>   right</pre></div>",
      "&lt;tag&gt; &amp; \"quotes\" 'single'",
      "<div style=\"white-space:pre-wrap\"><br>   <b>ai</b> <br>   <br>end </div>",
  };
  for (const char* html : cases) {
    const TDocument first = HtmlToDocument(html);
    const std::string fragment = rtf::HtmlFragment(first);
    EXPECT_EQ(Describe(HtmlToDocument(fragment)), Describe(first)) << html << "\n" << fragment;
    EXPECT_TRUE(HtmlToDocument(fragment) == first) << html << "\n" << fragment;
    EXPECT_EQ(fragment.find("font-family"), std::string::npos) << fragment;
    EXPECT_EQ(fragment.find("font-size"), std::string::npos) << fragment;
  }
}

// Links to words in an otherwise plain text are references in braces; a link that says
// something else than its word, a web address or any other format leaves HTML the only
// way to write the text.
TEST(MarkupText, UnformattedPlainTextOnlyWhereBracesSayItAll) {
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"see <a href=\"bword://pear\">pear</a> and <a href=\"bword://Nguyễn Du\">Nguyễn Du</a><br>next",
       "see {pear} and {Nguyễn Du}\nnext"},
      {"no links at all", "no links at all"},
      {"<a href=\"bword://pear\">the pear</a>", std::nullopt},
      {"<a href=\"bword://pear\"><b>pear</b></a>", std::nullopt},
      {"<b>bold</b> <a href=\"bword://pear\">pear</a>", std::nullopt},
      {"<a href=\"http://example.org\">web</a>", std::nullopt},
  };
  for (const auto& [html, plain] : cases) EXPECT_EQ(UnformattedPlainText(HtmlToDocument(html)), plain) << html;
}

// A reference across lines is written back in braces as it came, also when HTML's line
// break has parted its link into two paragraphs.
TEST(MarkupText, AReferenceAcrossLinesKeepsItsBraces) {
  const std::pair<const char*, const char*> cases[] = {
      {"<div style=\"white-space:pre-wrap\">see <a href=\"bword://give chase\">give<br>     chase</a>.</div>",
       "see {give\n     chase}."},
      {"<a href=\"bword://a\">a</a><br><a href=\"bword://b\">b</a>", "{a}\n{b}"},
      {"<a href=\"bword://give chase\">give</a><br>chase", "give\nchase"},
  };
  for (const auto& [html, plain] : cases) EXPECT_EQ(PlainTextWithReferences(HtmlToDocument(html)), plain) << html;
}

}  // namespace
}  // namespace tudien::formats
