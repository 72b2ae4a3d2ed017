// Whole documents: the corpus beside this file, the sample dictionary's entries, and
// damaged or hostile input.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "RtfTestSupport.h"
#include "platform/ProgramFolder.h"
#include "store/dictools.h"
#include "vietnamese/MarkedText.h"
#include "vietnamese/Unicode.h"

namespace tudien::rtf {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<fs::path> CorpusFiles() {
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(TUDIEN_RTF_CORPUS))
    if (e.path().extension() == ".rtf") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  return files;
}

bool IsPrivateUse(char32_t c) { return c >= 0xE000 && c <= 0xF8FF; }

// Every document of the corpus reads to the text beside it (the .txt, UTF-8, ending in a
// line break), and what it reads survives writing and reading again.
TEST(Corpus, EveryDocumentShowsItsExpectedText) {
  std::vector<fs::path> files = CorpusFiles();
  EXPECT_GE(files.size(), 20u);
  for (const fs::path& rtf : files) {
    SCOPED_TRACE(rtf.filename().string());
    fs::path txt = rtf;
    txt.replace_extension(".txt");
    ASSERT_TRUE(fs::exists(txt));
    std::string bytes = ReadAll(rtf);
    EXPECT_TRUE(IsRtf(bytes));
    TDocument d = ReadRtf(bytes);
    EXPECT_EQ(PlainText(d) + "\n", ReadAll(txt));
    EXPECT_EQ(ReadRtfPlain(bytes), PlainUnicode(d));
    EXPECT_EQ(ReadRtf(WriteRtf(d)), d);
  }
}

// The sample dictionary as the build lays it out: rich entries and rendered marked
// entries read without a lost letter.
class SampleDictionary : public testing::Test {
 protected:
  void SetUp() override {
    SetProgramFolder(TUDIEN_BIN_DIR);
    ASSERT_TRUE(OpenDictionary("Poetry"));
  }
  void TearDown() override {
    CloseDictionary();
    SetProgramFolder("");
  }
};

TEST_F(SampleDictionary, EveryEntryReadsWithoutLoss) {
  int rich = 0, marked = 0;
  for (int i = 0; i < EntryCount(); ++i) {
    bool inRange = false;
    const char* p = ReadEntryText(i, inRange);
    ASSERT_NE(p, nullptr) << i;
    std::string text = p;
    bool isRich = IsRtf(text);
    (isRich ? rich : marked)++;
    const std::string rtf = isRich ? text : RenderMarkedText(text);
    TDocument d = ReadRtf(rtf);
    ASSERT_FALSE(d.Paragraphs.empty()) << i;
    EXPECT_EQ(ReadRtfPlain(rtf), PlainUnicode(d)) << i;
    for (const TParagraph& para : d.Paragraphs)
      for (const TRun& r : para.Runs)
        for (char32_t c : r.Text) {
          EXPECT_NE(c, 0xFFFD) << "entry " << i;
          if (!r.Format.SymbolFont) {
            EXPECT_FALSE(IsPrivateUse(c)) << "entry " << i << " U+" << std::hex << static_cast<unsigned>(c);
          }
        }
    EXPECT_EQ(ReadRtf(WriteRtf(d)), d) << i;
    if (isRich) continue;
    // Each marked line's letters, less the mark and the dropped last byte, are in the text.
    std::string plain = PlainText(d);
    std::size_t start = 0;
    for (;;) {
      std::size_t end = text.find("\r\n", start);
      std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
      if (line.size() > 2) {
        EXPECT_NE(plain.find(EncodeUtf8(OneByteToUnicode(line.substr(1, line.size() - 2)))), std::string::npos)
            << "entry " << i << ": " << plain;
      }
      if (end == std::string::npos) break;
      start = end + 2;
    }
  }
  EXPECT_GE(rich, 5);
  EXPECT_GE(marked, 80);
}

TEST_F(SampleDictionary, RenderedEntryHasItsHeadwordStarAndBulletGlyphs) {
  std::string rendered = RenderMarkedText(
      "*Ti\x89ng Vi\xAC"
      "t \r\n-ng\x93n ng\xA7 \r\n/ch\xA7 \r\n");
  TDocument d = ReadRtf(rendered);
  EXPECT_EQ(PlainText(d), "✶ Tiếng Việt\n ❑ ngôn ngữ\n  ♦ chữ");
  ASSERT_EQ(d.Paragraphs.size(), 3u);
  EXPECT_EQ(d.Paragraphs[1].LeftIndent, 500);
  EXPECT_EQ(d.Paragraphs[1].FirstIndent, -520);
  EXPECT_EQ(d.Paragraphs[2].LeftIndent, 750);
  const TRun& word = d.Paragraphs[0].Runs.back();
  EXPECT_EQ(word.Text, U"Tiếng Việt");
  EXPECT_EQ(word.Format.FontName, "VNI-Times");
  ASSERT_TRUE(word.Format.Color);
  EXPECT_EQ(*word.Format.Color, (TColor{0, 0, 255}));
  EXPECT_TRUE(d.Paragraphs[0].Runs.front().Format.SymbolFont);
}

// Damaged and hostile documents end quickly in a document no bigger than their text.
struct TBadCase {
  const char* Name;
  std::string Rtf;
  std::string Plain;
};

void PrintTo(const TBadCase& c, std::ostream* os) { *os << c.Name; }

class BadInput : public testing::TestWithParam<TBadCase> {};

TEST_P(BadInput, GivesWhatCouldBeRead) {
  TDocument d = ReadRtf(GetParam().Rtf);
  EXPECT_EQ(PlainText(d), GetParam().Plain);
  EXPECT_EQ(ReadRtfPlain(GetParam().Rtf), PlainUnicode(d));
  EXPECT_EQ(ReadRtf(WriteRtf(d)), d);
}

std::string Repeat(std::string_view s, int n) {
  std::string out;
  out.reserve(s.size() * n);
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadInput,
    testing::Values(
        TBadCase{"UnclosedGroups", "{\\rtf1 {{{{a", "a"}, TBadCase{"ExtraClosingBraces", "}}}{\\rtf1 a}}}", "a"},
        TBadCase{"NoRtfHeader", "plain {\\b words}", "plain words"}, TBadCase{"Empty", "", ""},
        TBadCase{"DeepNesting", "{\\rtf1" + Repeat("{\\b", 200000) + " x" + Repeat("}", 200000) + "y}", "xy"},
        TBadCase{"DeepNestingNeverClosed", "{\\rtf1" + Repeat("{", 500000) + "x", "x"},
        TBadCase{"HugeNumbers",
                 "{\\rtf1\\fs99999999999999999999\\li-99999999999999999\\f99999999999999 a\\u99999999999?b"
                 "\\uc99999999\\u65 cdef\\par}",
                 "a\uFFFDbA"},
        TBadCase{"TruncatedHexEscape", "{\\rtf1 a\\'4", "a"}, TBadCase{"BadHexEscape", "{\\rtf1 a\\'xyb}", "axyb"},
        TBadCase{"TruncatedControlWord", "{\\rtf1 a\\", "a"}, TBadCase{"TruncatedUnicode", "{\\rtf1 a\\u", "a"},
        TBadCase{"UnicodeSkipPastTheEnd", "{\\rtf1\\uc9 a\\u66", "aB"},
        TBadCase{"HugeBinaryLength", "{\\rtf1 a\\bin999999999999999 bcd}", "a"},
        TBadCase{"NegativeBinaryLength", "{\\rtf1 a\\bin-5 bcd}", "abcd"},
        TBadCase{"LongControlWord", "{\\rtf1 a\\" + std::string(100000, 'x') + " b}", "ab"},
        TBadCase{"LongNumber", "{\\rtf1 a\\li" + std::string(100000, '9') + " b}", "ab"},
        TBadCase{"FontTableNeverClosed", "{\\rtf1{\\fonttbl{\\f0 VNI-Times", ""},
        TBadCase{"FieldWithoutInstruction", "{\\rtf1{\\field{\\fldrslt r}}}", "r"},
        TBadCase{"ResultOutsideAField", "{\\rtf1{\\fldrslt r}{\\*\\fldinst x}}", "r"},
        TBadCase{"ZeroBytes", std::string("{\\rtf1 a\0b}", 11), "ab"}),
    [](const testing::TestParamInfo<TBadCase>& info) { return std::string(info.param.Name); });

// Links nested a thousand deep, twice the groups the reader keeps: the inner ones' text
// still reads, in order, and the document says it went past the cap.
TEST(BadInputSize, LinksNestedPastTheDepthCapKeepTheirText) {
  std::string rtf = "{\\rtf1 ", plain;
  for (int i = 0; i < 1000; ++i) {
    rtf += "{\\field{\\*\\fldinst HYPERLINK \"w" + std::to_string(i) + "\"}{\\fldrslt t" + std::to_string(i) + " ";
    plain += "t" + std::to_string(i) + " ";
  }
  rtf += Repeat("}}", 1000) + "end}";
  const TDocument d = ReadRtf(rtf);
  EXPECT_EQ(PlainText(d), plain + "end");
  EXPECT_TRUE(d.TooDeep);
  EXPECT_FALSE(ReadRtf("{\\rtf1{\\field{\\*\\fldinst HYPERLINK \"w\"}{\\fldrslt x}}}").TooDeep);
  EXPECT_EQ(ReadRtfPlain(rtf), PlainUnicode(d));
  EXPECT_EQ(ReadRtf(WriteRtf(d)), d);
}

// Many long links and font names: every run keeps its own copy, so both are capped.
TEST(BadInputSize, LongLinksAndFontNamesAreCapped) {
  std::string rtf = "{\\rtf1{\\fonttbl{\\f0 " + std::string(100000, 'n') + ";}}\\f0{\\field{\\*\\fldinst HYPERLINK " +
                    std::string(100000, 'u') + "}{\\fldrslt " + Repeat("{\\b x}{\\i y}", 2000) + "}}}";
  TDocument d = ReadRtf(rtf);
  ASSERT_EQ(d.Paragraphs.size(), 1u);
  ASSERT_EQ(d.Paragraphs[0].Runs.size(), 4000u);
  EXPECT_LE(d.Paragraphs[0].Runs[0].Format.FontName.size(), 64u);
  EXPECT_LE(d.Paragraphs[0].Runs[0].Format.Link.size(), 1024u);
  EXPECT_EQ(ReadRtf(WriteRtf(d)), d);
}

// Random bytes and random mutations of a real document read to something that survives
// writing and reading.
TEST(BadInputSize, RandomDamageReadsAndRoundTrips) {
  std::string base = RenderMarkedText(
      "*Ti\x89ng Vi\xAC"
      "t \r\n-ng\xA7n ng\xA6 \r\n");
  base += "{\\field{\\*\\fldinst HYPERLINK \"x y\"}{\\fldrslt {\\pntext\\'b7}\\u7879?\\uc2\\u20320\\'c4\\'e3}}";
  std::mt19937 random(7);
  const std::string alphabet = "{}\\'*;?0123456789abcdefu- \r\n\x80\xF9\xFF";
  for (int i = 0; i < 3000; ++i) {
    std::string doc = base;
    int edits = std::uniform_int_distribution<int>(1, 8)(random);
    for (int e = 0; e < edits && !doc.empty(); ++e) {
      std::size_t at = std::uniform_int_distribution<std::size_t>(0, doc.size() - 1)(random);
      char c = alphabet[std::uniform_int_distribution<std::size_t>(0, alphabet.size() - 1)(random)];
      switch (random() % 3) {
        case 0: doc[at] = c; break;
        case 1: doc.insert(doc.begin() + static_cast<std::ptrdiff_t>(at), c); break;
        default: doc.erase(at, 1); break;
      }
    }
    TDocument d = ReadRtf(doc);
    ASSERT_EQ(ReadRtf(WriteRtf(d)), d) << doc;
    // The plain reading for searches gives the document's text, damaged or not.
    ASSERT_EQ(ReadRtfPlain(doc), PlainUnicode(d)) << doc;
  }
}

}  // namespace
}  // namespace tudien::rtf
