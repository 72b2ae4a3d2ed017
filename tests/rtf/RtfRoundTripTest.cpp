// Model to rich text to model is the identity for every model the reader can make.
#include <gtest/gtest.h>

#include <random>

#include "RtfTestSupport.h"

namespace tudien::rtf {
namespace {

using test::Describe;

// Builds a run in the given font with every other format field at its default; Arial and
// non-symbol unless told otherwise.
TRun MakeRun(std::u32string text, std::string font = "Arial", bool symbol = false) {
  TRun r;
  r.Text = std::move(text);
  r.Format.FontName = std::move(font);
  r.Format.SymbolFont = symbol;
  return r;
}

TParagraph Para(std::vector<TRun> runs) {
  TParagraph p;
  p.Runs = std::move(runs);
  return p;
}

// The Describe comparison fails first with a readable difference, and operator== then catches any
// field Describe does not print. Writing the read-back model again must give the very same bytes.
void ExpectRoundTrip(const TDocument& d) {
  std::string rtf = WriteRtf(d);
  TDocument back = ReadRtf(rtf);
  EXPECT_EQ(Describe(back), Describe(d)) << rtf;
  EXPECT_EQ(back, d) << rtf;
  EXPECT_EQ(WriteRtf(back), rtf);
  // The compact text is read back the same, and is never longer.
  std::string compact = WriteCompactRtf(d);
  EXPECT_EQ(Describe(ReadRtf(compact)), Describe(d)) << compact;
  EXPECT_EQ(ReadRtf(compact), d) << compact;
  EXPECT_LE(compact.size(), rtf.size());
}

// Covers no paragraphs, one empty paragraph, and two empty paragraphs at the end. The reader keeps
// empty paragraphs before the last \par but makes none from nothing after it, so the writer's \par
// marks must bring these back.
TEST(RoundTrip, EmptyDocumentAndEmptyParagraphs) {
  ExpectRoundTrip(TDocument{});
  ExpectRoundTrip(TDocument{{Para({})}});
  ExpectRoundTrip(TDocument{{Para({MakeRun(U"a")}), Para({}), Para({})}});
}

// q copies p and differs only in alignment and bullet, so those two must come back for otherwise
// equal neighbours; 31680 and 1 sit at the ends of the ranges the generator below uses.
TEST(RoundTrip, ParagraphProperties) {
  TParagraph p = Para({MakeRun(U"x")});
  p.Alignment = TAlignment::Justify;
  p.LeftIndent = 720;
  p.FirstIndent = -360;
  p.RightIndent = 31680;
  p.SpaceBefore = 1;
  p.SpaceAfter = 240;
  p.Bullet = true;
  TParagraph q = p;
  q.Alignment = TAlignment::Center;
  q.Bullet = false;
  ExpectRoundTrip(TDocument{{p, q, Para({})}});
}

// Sizes 3276 and 1 are the ends of the generator's size range; black {0,0,0} must come back as a
// set colour, distinct from none, and c has an empty font name.
TEST(RoundTrip, CharacterFormats) {
  TRun a = MakeRun(U"bold red");
  a.Format.Bold = a.Format.Underline = true;
  a.Format.Color = TColor{255, 0, 0};
  TRun b = MakeRun(U"italic on yellow", "VNI-Times");
  b.Format.Italic = b.Format.Strike = true;
  b.Format.Highlight = TColor{255, 255, 0};
  b.Format.SizeHalfPoints = 3276;
  TRun c = MakeRun(U"black", "");
  c.Format.Color = TColor{0, 0, 0};
  c.Format.SizeHalfPoints = 1;
  ExpectRoundTrip(TDocument{{Para({a, b, c})}});
}

// Targets hold spaces, quotes, a backslash and braces. c's is a '#' target with a Vietnamese
// letter in a VNI run, and d's begins like the \l switch, which the reader turns into '#', yet it
// must come back unchanged.
TEST(RoundTrip, Links) {
  TRun a = MakeRun(U"here");
  a.Format.Link = "http://example.com/a b?x=\"1\"";
  a.Format.Link = "http://example.com/a b";
  TRun b = MakeRun(U"there");
  b.Format.Link = "x\"y\\z{}";
  TRun c = MakeRun(U"place", "VNI-Times");
  c.Format.Link = "#chỗ";
  TRun d = MakeRun(U"odd");
  d.Format.Link = "\\l tab\there";
  ExpectRoundTrip(TDocument{{Para({a, b, MakeRun(U" "), c, d})}});
}

TEST(RoundTrip, VniRunsKeepLettersThatTheTwoByteCodeWouldPair) {
  // 'a' followed by the stray byte F9 would read back as á; o followed by the mark of ơ...
  for (std::u32string text : {U"a\uF0F9", U"o\u00F4", U"Tiếng Việt đẹp", U"ơ\uF0F9ư\uF0EF", U"A\uF0D9y\uF0EF",
                              U"\\{}\t\u2028x", U"漢字 and ẹ", U"\U0001F60A"}) {
    // Each text is a whole VNI-Times run, including characters that font's code cannot hold: a
    // backslash and braces, a tab, U+2028, Chinese letters and an emoji.
    ExpectRoundTrip(TDocument{{Para({MakeRun(text, "VNI-Times")})}});
  }
}

TEST(RoundTrip, SymbolRunsKeepTheirUnicode) {
  // Symbol runs keep their text as Unicode, including the private-use U+F041, and a symbol run
  // with no font name must keep its flag.
  ExpectRoundTrip(TDocument{{Para(
      {MakeRun(U"❑● q ✶\uF041 \\{", "Wingdings", true), MakeRun(U"abc", "Symbol", true), MakeRun(U"x", "", true)})}});
}

TEST(RoundTrip, FontNamesWithPunctuation) {
  // Names with ';', braces and a backslash, which delimit the font table, names with spaces at
  // both ends, and two names differing only in case, which must stay two fonts.
  ExpectRoundTrip(TDocument{{Para({MakeRun(U"a", "Odd; {name} \\ here"), MakeRun(U"b", " Phông chữ "),
                                   MakeRun(U"c", "VNI-Times"), MakeRun(U"d", "vni-times")})}});
}

// Random models as the reader makes them: merged runs, no empty runs, no control
// characters but the tab, values inside the reader's bounds.
class TGenerator {
 public:
  // Seeded once, so a seed always yields the same document and a failing seed can be replayed.
  explicit TGenerator(unsigned seed) : Random(seed) {}

  TDocument Document() {
    TDocument d;
    int paragraphs = Pick(0, 6);
    for (int i = 0; i < paragraphs; ++i) d.Paragraphs.push_back(Paragraph());
    return d;
  }

 private:
  // uniform_int_distribution includes both bounds, so Pick(0, 6) can return 0 or 6.
  int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(Random); }
  bool Chance(int percent) { return Pick(1, 100) <= percent; }

  TParagraph Paragraph() {
    TParagraph p;
    p.Alignment = static_cast<TAlignment>(Pick(0, 3));
    if (Chance(40)) p.LeftIndent = Pick(-31680, 31680);
    if (Chance(40)) p.FirstIndent = Pick(-31680, 31680);
    if (Chance(30)) p.RightIndent = Pick(-31680, 31680);
    if (Chance(30)) p.SpaceBefore = Pick(0, 31680);
    if (Chance(30)) p.SpaceAfter = Pick(0, 31680);
    p.Bullet = Chance(30);
    int runs = Pick(0, 6);
    for (int i = 0; i < runs; ++i) {
      TRun r{Text(), Format()};
      // Text can return an empty string (length 0), and the reader never makes an empty run, so it
      // is dropped.
      if (r.Text.empty()) continue;
      // A run whose format equals the previous one is merged into it, as the reader merges them,
      // or equality after the round trip would fail.
      if (!p.Runs.empty() && p.Runs.back().Format == r.Format)
        p.Runs.back().Text += r.Text;
      else
        p.Runs.push_back(r);
    }
    return p;
  }

  TCharFormat Format() {
    // Name and symbol flag pairs: Arial and the empty name appear with and without the flag, so
    // the flag is tested apart from the name.
    static const std::vector<std::pair<std::string, bool>> Fonts{
        {"VNI-Times", false}, {"VNI-Helve", false}, {"vni-free", false}, {"Times New Roman", false},
        {"Arial", false},     {"", false},          {"Wingdings", true}, {"Symbol", true},
        {"Arial", true},      {"", true},           {"Tên; {lạ}", false}};
    // Three of the eight entries are empty, so about three runs in eight carry no link.
    static const std::vector<std::string> Links{"",     "",      "",     "http://example.com/",
                                                "#top", "a b c", "x\"y", "https://vi.wikipedia.org/wiki/Tiếng_Việt"};
    TCharFormat f;
    const auto& font = Fonts[Pick(0, static_cast<int>(Fonts.size()) - 1)];
    f.FontName = font.first;
    f.SymbolFont = font.second;
    f.SizeHalfPoints = Chance(50) ? 24 : Pick(1, 3276);
    f.Bold = Chance(30);
    f.Italic = Chance(30);
    f.Underline = Chance(20);
    f.Strike = Chance(10);
    if (Chance(30)) f.Color = Color();
    if (Chance(20)) f.Highlight = Color();
    f.Link = Links[Pick(0, static_cast<int>(Links.size()) - 1)];
    return f;
  }

  TColor Color() {
    return {static_cast<std::uint8_t>(Pick(0, 255)), static_cast<std::uint8_t>(Pick(0, 255)),
            static_cast<std::uint8_t>(Pick(0, 255))};
  }

  std::u32string Text() {
    static const std::u32string Vietnamese =
        U"aáàảãạăắằẳẵặâấầẩẫậeéèẻẽẹêếềểễệiíìỉĩịoóòỏõọôốồổỗộơớờởỡợuúùủũụưứừửữựyýỳỷỹỵđ"
        U"AÁÀẢÃẠĂẮẰẲẴẶÂẤẦẨẪẬEÉÈẺẼẸÊẾỀỂỄỆIÍÌỈĨỊOÓÒỎÕỌÔỐỒỔỖỘƠỚỜỞỠỢUÚÙỦŨỤƯỨỪỬỮỰYÝỲỶỸỴĐ";
    static const std::u32string Other = U"\t\u2028\u00A0€“”©é你😊❑●✶\u0301\u0323\uFFFD";
    std::u32string t;
    int length = Pick(0, 12);
    for (int i = 0; i < length; ++i) {
      // Kinds 0..9 weight the draw: four in ten are printable ASCII and three are Vietnamese
      // letters, while one each goes to U+F020..U+F0FF, Latin-1 0x80..0xFF and Other.
      int kind = Pick(0, 9);
      if (kind < 4)
        t += static_cast<char32_t>(Pick(0x20, 0x7E));
      else if (kind < 7)
        t += Vietnamese[Pick(0, static_cast<int>(Vietnamese.size()) - 1)];
      else if (kind < 8)
        t += static_cast<char32_t>(0xF000 + Pick(0x20, 0xFF));  // stray bytes of VNI and symbol fonts
      else if (kind < 9)
        t += static_cast<char32_t>(Pick(0x80, 0xFF));
      else
        t += Other[Pick(0, static_cast<int>(Other.size()) - 1)];
    }
    return t;
  }

  // Shared by every Pick, so the order of calls fixes the document for a seed.
  std::mt19937 Random;
};

TEST(RoundTrip, RandomModels) {
  // ASSERT stops at the first bad seed, and each message names the seed to replay; the last two
  // checks make the plain-text reader agree with PlainUnicode for both texts.
  for (unsigned seed = 1; seed <= 3000; ++seed) {
    TDocument d = TGenerator(seed).Document();
    std::string rtf = WriteRtf(d);
    TDocument back = ReadRtf(rtf);
    ASSERT_EQ(Describe(back), Describe(d)) << "seed " << seed << "\n" << rtf;
    ASSERT_EQ(back, d) << "seed " << seed;
    std::string compact = WriteCompactRtf(d);
    ASSERT_EQ(Describe(ReadRtf(compact)), Describe(d)) << "seed " << seed << "\n" << compact;
    ASSERT_EQ(ReadRtfPlain(rtf), PlainUnicode(d)) << "seed " << seed;
    ASSERT_EQ(ReadRtfPlain(compact), PlainUnicode(d)) << "seed " << seed;
  }
}

// The writer's output is 7-bit and keeps VNI-font runs in the two-byte code.
TEST(Writer, WritesVniRunsInTheTwoByteCodeAndOthersAsUnicode) {
  std::string rtf = WriteRtf(TDocument{{Para({MakeRun(U"Việt", "VNI-Times"), MakeRun(U"Việt", "Arial")})}});
  EXPECT_NE(rtf.find("Vie\\'e4t"), std::string::npos) << rtf;
  EXPECT_NE(rtf.find("Vi\\u7879?t"), std::string::npos) << rtf;
  EXPECT_NE(rtf.find("{\\f0\\fnil VNI-Times;}{\\f1\\fnil Arial;}"), std::string::npos) << rtf;
  for (unsigned char c : rtf) EXPECT_LT(c, 0x80);
  EXPECT_TRUE(IsRtf(rtf));
}

TEST(Writer, MarksSymbolFontsAndListsColoursOnce) {
  TRun a = MakeRun(U"❑", "Wingdings", true);
  a.Format.Color = TColor{1, 2, 3};
  TRun b = MakeRun(U"x");
  b.Format.Color = TColor{1, 2, 3};
  b.Format.Highlight = TColor{4, 5, 6};
  std::string rtf = WriteRtf(TDocument{{Para({a, b})}});
  // A symbol-font run gets \fcharset2 in the table.
  EXPECT_NE(rtf.find("{\\f0\\fnil\\fcharset2 Wingdings;}"), std::string::npos) << rtf;
  // The shared colour {1,2,3} is listed once, after the empty automatic entry, with the highlight
  // after it.
  EXPECT_NE(rtf.find("{\\colortbl;\\red1\\green2\\blue3;\\red4\\green5\\blue6;}"), std::string::npos) << rtf;
}

// Texts as an import makes them from plain text, in the entries' default look: the
// compact text is the header the reader needs and then the text, and reads back to
// the document that the full text gives.
TEST(Writer, CompactTextOfPlainTextIsAShortHeaderAndTheText) {
  // entry makes VNI-Palatin runs; sized sets 22 half-points, which is not the reader's default, so
  // the compact text writes \fs22 once.
  auto entry = [](std::u32string text) { return MakeRun(std::move(text), "VNI-Palatin"); };
  auto sized = [](TRun r) {
    r.Format.SizeHalfPoints = 22;
    return r;
  };
  TRun link = sized(entry(U"apple"));
  link.Format.Link = "bword://apple";
  TRun bold = sized(entry(U"Ab"));
  bold.Format.Bold = true;
  TParagraph centred = Para({sized(entry(U"x"))});
  centred.Alignment = TAlignment::Center;
  const struct {
    const char* Name;
    TDocument Document;
    const char* Compact;
  } cases[] = {
      {"nothing", TDocument{}, "{\\rtf1\\ansi}"},
      {"one empty paragraph", TDocument{{Para({})}}, "{\\rtf1\\ansi\\par\n}"},
      {"plain text the one-byte code cannot hold", TDocument{{Para({sized(entry(U"Straße\u2028  line 2"))})}},
       "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 VNI-Palatin;}}\\fs22 Stra\\u223?e\\line   line 2}"},
      {"in the reader's default size", TDocument{{Para({entry(U"a")})}},
       "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 VNI-Palatin;}}a}"},
      {"a dictd text with a reference", TDocument{{Para({sized(entry(U"see ")), link, sized(entry(U"."))})}},
       "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 VNI-Palatin;}}\\fs22 see "
       "{\\field{\\*\\fldinst HYPERLINK bword://apple}{\\fldrslt apple}}.}"},
      {"joined under headwords", TDocument{{Para({bold}), Para({sized(entry(U"1"))}), Para({}), Para({bold})}},
       "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 VNI-Palatin;}}\\fs22 {\\b Ab}\\par\n1\\par\n\\par\n{\\b Ab}}"},
      {"a paragraph laid out", TDocument{{Para({sized(entry(U"a"))}), centred, Para({sized(entry(U"b"))})}},
       "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 VNI-Palatin;}}\\fs22 a\\par\n\\pard\\qc x\\par\n\\pard b}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string full = WriteRtf(c.Document), compact = WriteCompactRtf(c.Document);
    EXPECT_EQ(compact, c.Compact);
    // The compact text is compared with what the full text reads back as, not with the document
    // itself.
    EXPECT_EQ(ReadRtf(compact), ReadRtf(full)) << compact;
    // Strictly shorter here, where the round trip only requires no longer.
    EXPECT_LT(compact.size(), full.size());
  }
}

}  // namespace
}  // namespace tudien::rtf
