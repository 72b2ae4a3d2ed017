// What the reader makes of each feature, one small document per case.
#include <gtest/gtest.h>

#include "RtfTestSupport.h"

namespace tudien::rtf {
namespace {

using test::Describe;

// One reader case: Rtf is read with ReadRtf, and Expected is what Describe must print for the
// result. That is one "P" line per paragraph and one indented "[font size flags] text" line per
// run, so "[ 24]" is a run with no font name in size 24.
struct TCase {
  const char* Name;
  std::string Rtf;
  std::string Expected;
};

// GoogleTest finds this overload by argument lookup and uses it to print a parameter, so a failing
// case is reported by its Name alone instead of a dump of the struct.
void PrintTo(const TCase& c, std::ostream* os) { *os << c.Name; }

// Fixture for the value-parameterised cases; it adds nothing to TestWithParam, and GetParam hands
// each test its TCase.
class ReaderTest : public testing::TestWithParam<TCase> {};

TEST_P(ReaderTest, ReadsTheModel) {
  // Comparing Describe text rather than models makes a failure show a readable difference; the
  // input is streamed after it so the case can be read off the log.
  EXPECT_EQ(Describe(ReadRtf(GetParam().Rtf)), GetParam().Expected) << GetParam().Rtf;
}

INSTANTIATE_TEST_SUITE_P(
    Features, ReaderTest,
    testing::Values(
        TCase{"PlainAscii", R"({\rtf1\ansi Hello world})", "P\n  [ 24] Hello world\n"},
        TCase{"CharacterFormats", R"({\rtf1 a{\b b}{\i c}{\ul d\ulnone e}{\strike f}\b g\b0 h{\b\i\plain k}})",
              "P\n  [ 24] a\n  [ 24 b] b\n  [ 24 i] c\n  [ 24 u] d\n  [ 24] e\n  [ 24 s] f\n  [ 24 b] g\n"
              "  [ 24] hk\n"},
        TCase{"UnderlineStylesButNotItsColour", R"({\rtf1{\uldb a}{\ulwave b}{\ulc2 c}{\ul0 d}})",
              "P\n  [ 24 u] ab\n  [ 24] cd\n"},
        TCase{"FontsAndSizes",
              R"({\rtf1\ansi\deff1{\fonttbl{\f0\froman\fcharset0 Times New Roman;}{\f1\fswiss Arial;})"
              R"({\f2\fnil\fcharset2 Symbol;}}default \f0\fs20 times\plain again})",
              "P\n  [Arial 24] default \n  [Times New Roman 20] times\n  [Arial 24] again\n"},
        TCase{"FontTableWithoutGroupsAndWithAlternatives",
              R"({\rtf1{\fonttbl\f0\fswiss Arial;\f1{\*\panose 0000}{\*\falt Tms}Times;}\f1 x})",
              "P\n  [Times 24] x\n"},
        TCase{"UnknownFontHasNoName", R"({\rtf1{\fonttbl{\f0 Arial;}}\f7 x})", "P\n  [ 24] x\n"},
        TCase{"Colours",
              R"({\rtf1{\colortbl;\red255\green0\blue0;\red0\green0\blue255;}a\cf1 b\highlight2 c\cb0 d\cf0 e})",
              "P\n  [ 24] a\n  [ 24 cf#ff0000] b\n  [ 24 cf#ff0000 hl#0000ff] c\n  [ 24 cf#ff0000] d\n  [ 24] e\n"},
        TCase{"ColourTableWithoutAutomaticEntry",
              R"({\rtf1{\colortbl\red255\green0\blue0;\red0\green0\blue0;}\cf0 r\cf1 k\cf9 n})",
              "P\n  [ 24 cf#ff0000] r\n  [ 24 cf#000000] k\n  [ 24] n\n"},
        TCase{"Paragraphs",
              R"({\rtf1\qc\li100\fi-50\ri20\sb10\sa30 one\par two\par\pard three\line four\tab five\par})",
              "P qc li=100 fi=-50 ri=20 sb=10 sa=30\n  [ 24] one\nP qc li=100 fi=-50 ri=20 sb=10 sa=30\n"
              "  [ 24] two\nP\n  [ 24] three<br>four<tab>five\n"},
        TCase{"AlignmentKeywords", R"({\rtf1\qr r\par\qj j\par\ql l\par\qd d\par})",
              "P qr\n  [ 24] r\nP qj\n  [ 24] j\nP\n  [ 24] l\nP qj\n  [ 24] d\n"},
        TCase{"ParagraphPropertiesOfAGroupEndWithIt", R"({\rtf1{\qr right\par}left\par})",
              "P qr\n  [ 24] right\nP\n  [ 24] left\n"},
        TCase{"TextAfterTheLastParIsAParagraph", R"({\rtf1 a\par b})", "P\n  [ 24] a\nP\n  [ 24] b\n"},
        TCase{"NothingAfterTheLastParIsNoParagraph", R"({\rtf1 a\par\li300 })", "P\n  [ 24] a\n"},
        TCase{"EmptyParagraphsBeforeTheLastParStay", R"({\rtf1 a\par\par})", "P\n  [ 24] a\nP\n"},
        TCase{"EmptyDocument", R"({\rtf1\ansi})", ""},
        TCase{"CodePage1252", "{\\rtf1\\ansi caf\\'e9 \\'93q\\'94 \\'80}", "P\n  [ 24] café “q” €\n"},
        TCase{"CodePage1258ComposesTones", R"({\rtf1\ansi\ansicpg1258 Vi\'ea\'f2t \'d0a\'ecy x\'ec})",
              "P\n  [ 24] Việt Đáy x\u0301\n"},
        TCase{"VietnameseCharsetFont", R"({\rtf1\ansi{\fonttbl{\f0\fcharset163 Times New Roman;}}\f0 \'d0\'f4\'ecng})",
              "P\n  [Times New Roman 24] Đống\n"},
        TCase{"UnknownCodePageReadsAs1252", R"({\rtf1\ansi\ansicpg932 \'e9})", "P\n  [ 24] é\n"},
        TCase{"UnicodeEscapes", R"({\rtf1 Vi\u7879?t \uc0\u273 a\uc2\u7899\'3f\'3fx \u-3913?})",
              "P\n  [ 24] Việt đaớx \uF0B7\n"},
        TCase{"UnicodeSkipCountsEscapesAndStopsAtGroups", R"({\rtf1\uc1\u20320\'c4\'e3{\uc3\u22909 ab}c})",
              "P\n  [ 24] 你ã好c\n"},
        TCase{"SurrogatePairsAndLoneHalves", R"({\rtf1 \u-10179?\u-8694?x\u-10179?y\u-8694?})",
              "P\n  [ 24] 😊x\uFFFDy\uFFFD\n"},
        TCase{"VniFontTwoByteCode", R"({\rtf1{\fonttbl{\f0\fnil VNI-Times;}}\f0 Tie\'e1ng Vie\'e4t {\b\'d1}o\'e0ng})",
              "P\n  [VNI-Times 24] Tiếng Việt \n  [VNI-Times 24 b] Đ\n  [VNI-Times 24] ồng\n"},
        TCase{"VniFontRawBytes", "{\\rtf1{\\fonttbl{\\f0 VNI-Times;}}\\f0 Tie\xE1ng \xD1}",
              "P\n  [VNI-Times 24] Tiếng Đ\n"},
        TCase{"VniLetterAcrossASkippedGroup", R"({\rtf1{\fonttbl{\f0 vni-helve;}}\f0 a{\*\x y}\'f9})",
              "P\n  [vni-helve 24] á\n"},
        TCase{"VniDefaultFont", R"({\rtf1\deff4{\fonttbl{\f4 VNI-Times;}}Vie\'e4t})", "P\n  [VNI-Times 24] Việt\n"},
        TCase{"VniUnicodeEscapeKeepsUnicode", R"({\rtf1{\fonttbl{\f0 VNI-Times;}}\f0 a\u20320?\'f9})",
              "P\n  [VNI-Times 24] a你\uF0F9\n"},
        TCase{"SymbolFonts",
              R"({\rtf1{\fonttbl{\f0\fcharset2 Wingdings;}{\f1 Wingdings;}{\f2\fcharset2 Foo;}}\f0 q\f1 l\f2\'9f})",
              "P\n  [Wingdings* 24] ❑●\n  [Foo* 24] •\n"},
        TCase{"SymbolFontUnicodeEscapeKeepsUnicode", R"({\rtf1{\fonttbl{\f0\fcharset2 Wingdings;}}\f0 \u113?q})",
              "P\n  [Wingdings* 24] q❑\n"},
        TCase{"RichEditBullets",
              "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset2 Symbol;}}\n"
              "\\pard{\\pntext\\f1\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'b7}}\\fi-360\\li720\\f0 "
              "One\\par\n"
              "{\\pntext\\f1\\'b7\\tab}Two\\par\n\\pard Three\\par}",
              "P li=720 fi=-360 bullet\n  [Arial 24] One\nP li=720 fi=-360 bullet\n  [Arial 24] Two\nP\n"
              "  [Arial 24] Three\n"},
        TCase{"WordListParagraphs",
              "{\\rtf1{\\fonttbl{\\f0 Calibri;}{\\f3\\fcharset2 Symbol;}}"
              "{\\*\\listtable{\\list\\listid1{\\listlevel{\\leveltext\\'01\\u-3913 ?;}}}}"
              "{\\*\\listoverridetable{\\listoverride\\listid1\\ls1}}\n"
              "{\\listtext\\pard\\plain\\f3 \\'b7\\tab}\\pard\\plain\\li720\\fi-360\\ls1\\f0 Item\\par\n"
              "\\pard\\plain\\f0 After\\par}",
              "P li=720 fi=-360 bullet\n  [Calibri 24] Item\nP\n  [Calibri 24] After\n"},
        TCase{"HyperlinkFields",
              R"({\rtf1 see {\field{\*\fldinst{HYPERLINK "http://example.com/a b"}}{\fldrslt{\ul here}}} and )"
              R"({\field{\*\fldinst HYPERLINK \\l "top"}{\fldrslt up}} {\field{\*\fldinst PAGE}{\fldrslt 7}}})",
              "P\n  [ 24] see \n  [ 24 u link=http://example.com/a b] here\n  [ 24]  and \n  [ 24 link=#top] up\n"
              "  [ 24]  7\n"},
        TCase{"HyperlinkWithSwitchesAndUnquotedTarget",
              R"({\rtf1{\field{\*\fldinst hyperlink \\o "tip" http://x.org/\u7879?}{\fldrslt x}}})",
              "P\n  [ 24 link=http://x.org/ệ] x\n"},
        TCase{
            "SkippedDestinations",
            R"({\rtf1{\stylesheet{\s0 Normal;}}{\info{\title T}{\author A}}{\*\generator Riched20;}{\*\unknown stuff})"
            R"(a{\pict\pngblip 89504e47}b{\object{\*\objdata 0102}{\result{\pict 00}}}c\bin3 {}}d{\*\bkmkstart x}e})",
            "P\n  [ 24] abcde\n"},
        TCase{"ControlSymbols", R"({\rtf1 a\~b\_c\-d\\e\{f\}g\emdash\endash\bullet\lquote\rquote\ldblquote\rdblquote})",
              "P\n  [ 24] a\u00A0b\u2011cd\\e{f}g—–•‘’“”\n"},
        TCase{"LineEndsAreIgnoredAndBackslashNewlineIsPar", "{\\rtf1 a\r\nb\\\nc}", "P\n  [ 24] ab\nP\n  [ 24] c\n"},
        TCase{"ControlCharactersAreDropped", "{\\rtf1 a\x01\\'02\\u3?b\tc}", "P\n  [ 24] ab<tab>c\n"},
        TCase{"ReadingStopsAfterTheDocumentGroup", R"({\rtf1 a}b)", "P\n  [ 24] a\n"},
        TCase{"TablesReadAsTabsAndLines", R"({\rtf1\trowd\cellx100\cellx200 a\cell b\cell\row c})",
              "P\n  [ 24] a<tab>b<tab>\nP\n  [ 24] c\n"}),
    [](const testing::TestParamInfo<TCase>& info) { return std::string(info.param.Name); });

// IsRtf accepts "{\rtf" with its three letters in any case, needs all five bytes and allows
// nothing before the brace.
TEST(IsRtf, LooksAtTheFirstFiveBytesInAnyCase) {
  EXPECT_TRUE(IsRtf("{\\rtf1 x}"));
  EXPECT_TRUE(IsRtf("{\\RTF"));
  EXPECT_TRUE(IsRtf("{\\rTf"));
  EXPECT_FALSE(IsRtf("{\\rt"));
  EXPECT_FALSE(IsRtf(" {\\rtf1"));
  // Marked text, which begins with '*', is told apart from rich text by this check.
  EXPECT_FALSE(IsRtf("*marked text"));
}

TEST(PlainText, JoinsParagraphsAndMarksBullets) {
  // The {\pntext x} group makes its paragraph a bullet and its own text is dropped; \line stays
  // inside the first paragraph, and \par\par leaves one empty paragraph before "last".
  TDocument d = ReadRtf(R"({\rtf1 one\line two\par{\pntext x}bullet\tab b\par\par last})");
  // A line break becomes "\n", paragraphs are joined with "\n" with none after the last, the tab
  // is kept, and "• " goes before a bullet paragraph; the empty paragraph is the blank line
  // between "b" and "last".
  EXPECT_EQ(PlainText(d), "one\ntwo\n• bullet\tb\n\nlast");
  // An empty document gives an empty string, not a lone newline.
  EXPECT_EQ(PlainText(TDocument{}), "");
}

TEST(Html, EscapesAndCarriesFormats) {
  // One centred paragraph indented 400 twips, in Arial at 20 half-points, bold and red, holding
  // text that needs escaping and a link whose result is italic, underlined and struck. A second
  // paragraph follows that is only a bullet, with no \pard in between.
  TDocument d =
      ReadRtf(R"({\rtf1{\fonttbl{\f0 Arial;}}{\colortbl;\red255\green0\blue0;}\qc\li400\f0\fs20\b\cf1 a<b>&)"
              R"({\field{\*\fldinst HYPERLINK "http://x/?a=1&b"}{\fldrslt{\i\ul\strike l}}}\par{\pntext x}\par})");
  std::string html = Html(d);
  // Twips become points at 20 to one (400 gives 20pt) and half-points are halved (20 gives 10pt).
  // The font name is quoted with &#39; and zero spacing is still written as 0pt. The link run gets
  // its own span inside the anchor, formats nest as b, i, u, s, and the & in the href is escaped
  // too.
  EXPECT_NE(html.find("<p style=\"text-align:center;margin-left:20pt;margin-top:0pt;margin-bottom:0pt;\">"
                      "<span style=\"font-family:&#39;Arial&#39;;font-size:10pt;color:#ff0000;\"><b>a&lt;b&gt;&amp;"
                      "</b></span><a href=\"http://x/?a=1&amp;b\"><span style=\"font-family:&#39;Arial&#39;;"
                      "font-size:10pt;color:#ff0000;\"><b><i><u><s>l</s></u></i></b></span></a></p>"),
            std::string::npos)
      << html;
  // The bullet paragraph keeps the centring and indent of the one before, since paragraph
  // properties carry on until \pard; with no runs it holds just the bullet and a space.
  EXPECT_NE(html.find("<p style=\"text-align:center;margin-left:20pt;margin-top:0pt;margin-bottom:0pt;\">• </p>"),
            std::string::npos)
      << html;
  // rfind from position 0 can match only at the start, so this checks that the page begins with
  // the doctype.
  EXPECT_EQ(html.rfind("<!DOCTYPE html>", 0), 0u);
}

// Rich text that shows nothing beyond one font and size is plain text to another
// program; any format makes it HTML.
TEST(HtmlFragment, PlainLookIsOnlyTextInOneSize) {
  // Each pair is an input and whether HasPlainLook should hold. Here mixing font names (Arial with
  // VNI-Palatin), tabs, line breaks, paragraph spacing and an empty input all still count as
  // plain. Bold, italic, underline, strike, colour, highlight, a link, alignment, indent, a bullet
  // or a second size each do not.
  const std::pair<const char*, bool> cases[] = {
      {R"({\rtf1{\fonttbl{\f0 VNI-Times;}}\f0\fs24 apple\line    n 1: fruit {syn: x} @ ^ ` | ~\par two\par})", true},
      {R"({\rtf1{\fonttbl{\f0 Arial;}{\f1 VNI-Palatin;}}\f0 one \f1 two\tab three})", true},
      {R"({\rtf1\sa200 spaced\par paragraphs\par})", true},
      {"", true},
      {R"({\rtf1 a \b bold})", false},
      {R"({\rtf1 a \i it})", false},
      {R"({\rtf1 a \ul under})", false},
      {R"({\rtf1 a \strike gone})", false},
      {R"({\rtf1{\colortbl;\red255\green0\blue0;}a \cf1 red})", false},
      {R"({\rtf1{\colortbl;\red255\green255\blue0;}a \highlight1 marked})", false},
      {R"({\rtf1 a {\field{\*\fldinst HYPERLINK "bword://b"}{\fldrslt b}}})", false},
      {R"({\rtf1\qc centred\par})", false},
      {R"({\rtf1\li720 indented\par})", false},
      {R"({\rtf1{\pntext x}bullet\par})", false},
      {R"({\rtf1\fs24 small \fs40 large})", false},
  };
  for (const auto& [rtf, plain] : cases) EXPECT_EQ(HasPlainLook(ReadRtf(rtf)), plain) << rtf;
}

TEST(HtmlFragment, CarriesOnlyWhatDiffersFromTheBody) {
  // The body look is VNI-Times at 24 half-points; against it only bold, one colour, one font and
  // one size differ, and the second paragraph is centred.
  const TDocument d =
      ReadRtf(R"({\rtf1{\fonttbl{\f0 VNI-Times;}{\f1 Courier New;}}{\colortbl;\red255\green0\blue0;}\f0\fs24 )"
              R"(body \b bold\b0  \cf1 red\cf0  {\f1 code} {\fs48 big}\par\qc centre\par})");
  const std::string html = HtmlFragment(d);
  // Text in the body look is written bare, and each difference gets the smallest markup: <b> for
  // bold, or a span with just color, font-family or font-size. The size is a share of the body
  // size (48 of 24 gives 200%), and the centred paragraph is a div with only its alignment.
  EXPECT_EQ(html,
            "body <b>bold</b> <span style=\"color:#ff0000;\">red</span> "
            "<span style=\"font-family:&#39;Courier New&#39;;\">code</span> "
            "<span style=\"font-size:200%;\">big</span><div style=\"text-align:center;\">centre</div>");
  // The body font name is left out altogether; only fonts that differ from it are named.
  EXPECT_EQ(html.find("VNI"), std::string::npos);
}

TEST(HtmlFragment, KeepsSpacesAndMarksLists) {
  // Runs of spaces or a tab need a white-space:pre-wrap div, but single spaces do not. Consecutive
  // bullet paragraphs become one <ul>. Paragraphs are joined with <br>, so an empty one adds a
  // second. A laid-out paragraph is its own div, and &, <, > and the double quote are escaped.
  const std::pair<const char*, const char*> cases[] = {
      {R"({\rtf1 one\line     two  spaced\par})", "<div style=\"white-space:pre-wrap\">one<br>    two  spaced</div>"},
      {R"({\rtf1 a\tab b\par})", "<div style=\"white-space:pre-wrap\">a\tb</div>"},
      {R"({\rtf1 single spaces only\par})", "single spaces only"},
      {R"({\rtf1 before\par{\pntext x}one\par{\pntext x}two\par after\par})",
       "before<ul><li>one</li><li>two</li></ul>after"},
      {R"({\rtf1 a\par\par b\par})", "a<br><br>b"},
      {R"({\rtf1 a\par\par\qc b\par})", "a<br><br><div style=\"text-align:center;\">b</div>"},
      {R"({\rtf1 a & <b> "q"\par})", "a &amp; &lt;b&gt; &quot;q&quot;"},
  };
  for (const auto& [rtf, html] : cases) EXPECT_EQ(HtmlFragment(ReadRtf(rtf)), html) << rtf;
}

}  // namespace
}  // namespace tudien::rtf
