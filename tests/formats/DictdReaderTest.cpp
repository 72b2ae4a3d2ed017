// The dictd reader on databases written byte by byte, on what Debian's dictfmt and
// dictzip write, and on damaged files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>

#include "ReaderFixtures.h"
#include "formats/DictdReader.h"

namespace tudien::formats {
namespace {

using namespace fixtures;

// Holds what one full reading of a dictd index gives: the reader (null when it could not open),
// the error from opening, every entry read and each problem reported along the way.
struct TRead {
  std::unique_ptr<TSourceReader> Reader;
  std::string OpenError;
  std::vector<TSourceEntry> Entries;
  std::vector<TReadProblem> Problems;
};

// Opens the index, then calls Next into the same entry until it returns false; the reader stays in
// the result so that Error can be asked afterwards.
TRead ReadAll(const std::string& index) {
  TRead r;
  r.Reader = OpenDictd(index, r.OpenError);
  if (!r.Reader) return r;
  // Problems are collected instead of stopping the read, so a test can check both the entries that
  // got through and what was reported.
  r.Reader->OnProblem = [&r](const TReadProblem& p) { r.Problems.push_back(p); };
  TSourceEntry e;
  while (r.Reader->Next(e)) r.Entries.push_back(e);
  return r;
}

std::vector<std::pair<std::string, std::string>> WordsAndTexts(const TRead& r) {
  std::vector<std::pair<std::string, std::string>> list;
  for (const TSourceEntry& e : r.Entries) {
    // Each dictd entry carries exactly one field, its text, of DictdTextType.
    EXPECT_EQ(e.Fields.size(), 1u);
    EXPECT_EQ(e.Fields.at(0).Type, DictdTextType);
    list.emplace_back(e.Word, e.Fields.at(0).Data);
  }
  return list;
}

// A small database of seven index lines, three of them words and the rest 00-database entries that
// name it and mark it UTF-8; banana's third item is the original headword, written in the index's
// fourth column.
TDictd Small(TCompression c = TCompression::Dictzip) {
  TDictd d;
  d.Dict = c;
  d.Entries = {
      {"00-database-info", "00-database-info\n  Made by hand.\n"},
      {"00-database-short", "00-database-short\n     Từ điển nhỏ  \n"},
      {"00-database-url", "00-database-url\n  https://example.org\n"},
      {"apple", "apple\n  A fruit.\n"},
      {"banana", "Banana\n  Yellow.\n", "Banana"},
      {"cà phê", "cà phê\n  đồ uống\n"},
      {"00-database-utf8", ""},
  };
  return d;
}

// The three words as they should be read: the 00-database lines are not entries, each text loses
// its headword line, and banana takes the capital from its fourth column.
const std::vector<std::pair<std::string, std::string>> SmallWords = {
    {"apple", "  A fruit.\n"}, {"Banana", "  Yellow.\n"}, {"cà phê", "  đồ uống\n"}};

struct TLayoutCase {
  const char* Name;
  TCompression Dict;
  // When given, Layout is the order in which the seven texts are written into the .dict file;
  // empty keeps the index's order.
  std::vector<std::size_t> Layout;
};

class DictdLayouts : public testing::TestWithParam<TLayoutCase> {};

TEST_P(DictdLayouts, ReadsTheWordsAndTheDatabaseName) {
  TTempFolder t;
  TDictd d = Small(GetParam().Dict);
  d.Layout = GetParam().Layout;
  TRead r = ReadAll(d.Write(t.Path, "small"));
  ASSERT_TRUE(r.Reader) << r.OpenError;
  // The name comes from 00-database-short, without its headword line and without the spaces around
  // it.
  EXPECT_EQ(r.Reader->SuggestedName(), "Từ điển nhỏ");
  // Only the three words are counted; the four 00-database lines are not.
  EXPECT_EQ(r.Reader->ExpectedCount(), 3u);
  EXPECT_EQ(WordsAndTexts(r), SmallWords);
  ASSERT_EQ(r.Entries.size(), 3u);
  // Place is the index file's name and its line, counted from 1.
  EXPECT_EQ(r.Entries[2].Place, "small.index:6");
  EXPECT_TRUE(r.Problems.empty()) << r.Problems[0].Place << " " << r.Problems[0].What;
  EXPECT_EQ(r.Reader->Error(), "");
}

// Each case's Name becomes the test's name.
INSTANTIATE_TEST_SUITE_P(
    Files, DictdLayouts,
    testing::Values(TLayoutCase{"Dictzip", TCompression::Dictzip, {}},
                    TLayoutCase{"DictzipBackwards", TCompression::Dictzip, {6, 5, 4, 3, 2, 1, 0}},
                    TLayoutCase{"Plain", TCompression::None, {}},
                    // A gzip member without a chunk table, its texts in another order than the index.
                    TLayoutCase{"GzipShuffled", TCompression::Gzip, {5, 0, 3, 6, 1, 4, 2}}),
    [](const auto& info) { return info.param.Name; });

// A database that does not say UTF-8 is Windows-1252 where it is not UTF-8: its quotes
// and dashes at 0x80-0x9F are letters and signs, not control characters.
TEST(DictdReader, OlderMetadataNamesAndWindows1252) {
  // This database has no 00-database-utf8 line.
  TTempFolder t;
  TDictd d;
  d.Dict = TCompression::None;
  d.Entries = {
      {"00databaseshort", "00-database-short\n     Old\xE9 Dict\n"},
      {"00databaseinfo", "info"},
      {"caf\xE9", "caf\xE9\n  coffee\n"},
      {"it\x92s", "it\x92s\n  \x93quoted\x94 \x96 \x80 \x81\n"},
      {"naive", "plain"},
      {"\xE2\x80\x99tis", "\xE2\x80\x99tis \xE2\x80\x94 UTF-8 as it is"},
  };
  TRead r = ReadAll(d.Write(t.Path));
  ASSERT_TRUE(r.Reader) << r.OpenError;
  // The older name without dashes is still taken as the database's name and converted.
  EXPECT_EQ(r.Reader->SuggestedName(), "Oldé Dict");
  // Bytes that already form UTF-8 are kept as they are, and the info line is not an entry.
  EXPECT_EQ(WordsAndTexts(r), (std::vector<std::pair<std::string, std::string>>{{"café", "  coffee\n"},
                                                                                {"it’s", "  “quoted” – € \u0081\n"},
                                                                                {"naive", "plain"},
                                                                                {"’tis", "’tis — UTF-8 as it is"}}));
}

// The line a text begins with is the format's when it is exactly the word; dictfmt writes
// it so. Anything else there is the text's own.
// The headword line is the word but for capitals, and gives the word as the text writes
// it; a later text of the same word keeps it, so that the joined texts stay headed.
TEST(DictdReader, LeavesOutTheHeadwordLineWhenItIsTheWordButForCapitals) {
  TTempFolder t;
  TDictd d;
  d.Entries = {
      {"abasement", "ABASEMENT, n.  A decent attitude.\n"},
      {"apple", "Apple\n  A fruit.\n"},
      {"banana", "Banana\r\n  Yellow.\n", "Banana"},
      {"cherry", "cherry"},
      {"date", "date palm\n  A tree.\n"},
      {"dce", "DCE\n  Data Communication Equipment\n"},
      {"dce", "DCE\n  Distributed Computing Environment\n"},
      {"00-database-utf8", ""},
  };
  // apple's line "Apple" is the word but for capitals, so it goes and the word becomes Apple.
  // banana's line ends in CR LF and still goes. cherry's text is only its line, which leaves an
  // empty text. "date palm" and "ABASEMENT, n. ..." are more than the word and stay.
  TRead r = ReadAll(d.Write(t.Path));
  ASSERT_TRUE(r.Reader) << r.OpenError;
  EXPECT_EQ(WordsAndTexts(r), (std::vector<std::pair<std::string, std::string>>{
                                  {"abasement", "ABASEMENT, n.  A decent attitude.\n"},
                                  {"Apple", "  A fruit.\n"},
                                  {"Banana", "  Yellow.\n"},
                                  {"cherry", ""},
                                  {"date", "date palm\n  A tree.\n"},
                                  {"DCE", "  Data Communication Equipment\n"},
                                  {"DCE", "DCE\n  Distributed Computing Environment\n"}}));
}

// Lines that share a text whose first line is one of their words are that word's
// synonyms, as dictfmt's several headwords of one text, and so are those sharing a text
// that heads itself with one of their words (GCIDE's "Flavoring \\Fla\"vor*ing\\"), but
// where either word has other texts too: the synonym would show them all.
TEST(DictdReader, LinesSharingTheirHeadwordsTextAreSynonyms) {
  TTempFolder t;
  // owned heads itself with violin and shared with color; both are written into s.dict one after
  // the other.
  const std::string owned = "violin\nfiddle\n\n  instrument\n", shared = "color, colour\n  hue\n";
  WriteFile(t.Path + "/s.dict", owned + shared);
  // a, b and c are the offset 0, the offset owned.size() and shared's size, in the index's number
  // code.
  const std::string a = EncodeDictdNumber(0), b = EncodeDictdNumber(owned.size()), c = EncodeDictdNumber(shared.size());
  // color and colour point at shared, fiddle and violin at owned, and violin is listed twice, once
  // with a fourth column.
  WriteFile(t.Path + "/s.index", "00-database-utf8\tA\tA\ncolor\t" + b + "\t" + c + "\ncolour\t" + b + "\t" + c +
                                     "\nfiddle\t" + a + "\t" + b + "\nviolin\t" + a + "\t" + b + "\tViolin\nviolin\t" +
                                     a + "\t" + b + "\n");
  TRead r = ReadAll(t.Path + "/s.index");
  ASSERT_TRUE(r.Reader) << r.OpenError;
  std::vector<std::string> seen;
  for (const TSourceEntry& e : r.Entries)
    seen.push_back(e.Word + (e.SynonymOf.empty() ? " = " + e.Fields.at(0).Data : " -> " + e.SynonymOf));
  // color's line "color, colour" is more than the word, so color keeps its text whole. colour and
  // fiddle become synonyms of the words their texts are headed with. Both violin lines keep the
  // text without its headword line.
  EXPECT_EQ(seen, (std::vector<std::string>{"color = color, colour\n  hue\n", "colour -> color", "fiddle -> violin",
                                            "violin = fiddle\n\n  instrument\n", "violin = fiddle\n\n  instrument\n"}));
  // A word with a text of its own keeps its copy of the shared one; so does a word
  // sharing a text whose owner has two.
  const std::string own = "gum arabic\n  own\n", gum1 = "Gum \\Gum\\, n.\n  resin\n", gum2 = "Gum \\Gum\\, n.\n  flesh\n";
  // o is offset 0, g1 is the offset of gum1 and g2 the offset of gum2.
  const std::string o = EncodeDictdNumber(0), g1 = EncodeDictdNumber(own.size()),
                    g2 = EncodeDictdNumber(own.size() + gum1.size());
  WriteFile(t.Path + "/g.dict", own + gum1 + gum2);
  // gum has two texts, gum arabic has its own and gum1, and gum resin has only gum1.
  WriteFile(t.Path + "/g.index", "gum\t" + g1 + "\t" + EncodeDictdNumber(gum1.size()) + "\ngum\t" + g2 + "\t" +
                                     EncodeDictdNumber(gum2.size()) + "\ngum arabic\t" + o + "\t" +
                                     EncodeDictdNumber(own.size()) + "\ngum arabic\t" + g1 + "\t" +
                                     EncodeDictdNumber(gum1.size()) + "\ngum resin\t" + g1 + "\t" +
                                     EncodeDictdNumber(gum1.size()) + "\n");
  TRead g = ReadAll(t.Path + "/g.index");
  ASSERT_TRUE(g.Reader) << g.OpenError;
  seen.clear();
  for (const TSourceEntry& e : g.Entries) seen.push_back(e.Word + (e.SynonymOf.empty() ? " = text" : " -> " + e.SynonymOf));
  // No line becomes a synonym: gum owns two texts, gum arabic has a text of its own, and gum resin
  // shares a text whose owner, gum, has two.
  EXPECT_EQ(seen, (std::vector<std::string>{"gum = text", "gum = text", "gum arabic = text", "gum arabic = text",
                                            "gum resin = text"}));
}

TEST(DictdReader, ANameWithoutItsHeadwordLine) {
  TTempFolder t;
  TDictd d;
  // The short-name text begins with the name itself, with no headword line before it.
  d.Entries = {{"00-database-short", "  Just the name\n"}, {"w", "t"}};
  TRead r = ReadAll(d.Write(t.Path));
  ASSERT_TRUE(r.Reader) << r.OpenError;
  // The name is trimmed of its leading spaces and its newline.
  EXPECT_EQ(r.Reader->SuggestedName(), "Just the name");
}

struct TNumberCase {
  std::string Digits;
  bool Ok;
  std::uint64_t Value;
};

TEST(DictdReader, DecodesIndexNumbers) {
  // As the table shows, A is 0, B 1, H 7, f 31, + 62 and / 63, and each digit is worth 64 times
  // the one after it, so "Hf" is 7 * 64 + 31. Eleven digits hold 66 bits: a leading P (15) fills
  // exactly 64, and Q (16) overflows. Leading A digits are zeros. An empty string, '=', a space,
  // '-' and non-ASCII bytes are refused.
  for (const TNumberCase& c : std::vector<TNumberCase>{{"A", true, 0},
                                                       {"B", true, 1},
                                                       {"/", true, 63},
                                                       {"+", true, 62},
                                                       {"BA", true, 64},
                                                       {"Hf", true, 7 * 64 + 31},
                                                       {"P//////////", true, UINT64_MAX},
                                                       {"Q//////////", false, 0},
                                                       {"AAAAAAAAAAAAAAAAB", true, 1},
                                                       {"", false, 0},
                                                       {"A=", false, 0},
                                                       {"A B", false, 0},
                                                       {"-", false, 0},
                                                       {"\xC3\xA9", false, 0}}) {
    // v starts at a value no case expects, so a decoder that left it alone could not pass "A".
    std::uint64_t v = 12345;
    EXPECT_EQ(DecodeDictdNumber(c.Digits, v), c.Ok) << c.Digits;
    if (c.Ok) {
      EXPECT_EQ(v, c.Value) << c.Digits;
    }
  }
}

TEST(DictdReader, ReadsWhatDebiansDictfmtAndDictzipWrite) {
  // The test is skipped, not failed, when either tool is missing.
  if (std::system("command -v dictfmt >/dev/null 2>&1 && command -v dictzip >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "dictfmt or dictzip is not installed";
  TTempFolder t;
  std::string input;
  const int count = 2000;
  // dictfmt -j reads lines of the form :headword:text.
  for (int i = 0; i < count; ++i) input += ":Từ" + std::to_string(i) + ":nghĩa " + std::to_string(i) + "\n";
  WriteFile(t.Path + "/in.txt", input);
  // --utf8 marks the database UTF-8 and -s gives its short name; dictzip then replaces big.dict
  // with big.dict.dz.
  ASSERT_EQ(std::system(("cd '" + t.Path +
                         "' && dictfmt -j --utf8 --index-keep-orig -s 'Tên thử' big < in.txt >/dev/null 2>&1"
                         " && dictzip big.dict")
                            .c_str()),
            0);
  TRead r = ReadAll(t.Path + "/big.index");
  ASSERT_TRUE(r.Reader) << r.OpenError;
  EXPECT_EQ(r.Reader->SuggestedName(), "Tên thử");
  ASSERT_EQ(r.Entries.size(), static_cast<std::size_t>(count));
  EXPECT_TRUE(r.Problems.empty()) << r.Problems[0].Place << " " << r.Problems[0].What;
  EXPECT_EQ(r.Reader->Error(), "");
  std::map<std::string, std::string> texts;
  for (const TSourceEntry& e : r.Entries) texts[e.Word] = e.Fields.at(0).Data;
  // The fourth column keeps the capital the first one folds.
  for (int i : {0, 7, 1999}) {
    const std::string word = "Từ" + std::to_string(i);
    ASSERT_TRUE(texts.count(word)) << word;
    EXPECT_NE(texts[word].find("nghĩa " + std::to_string(i)), std::string::npos) << texts[word];
  }
}

// One way of damaging the small database, and what reading it must then give.
struct TBadCase {
  const char* Name;
  std::function<void(const std::string& base)> Damage;
  // When OpenError is set, opening must fail with this text, and the other fields are not checked.
  const char* OpenError;
  const char* Place;  // of the one problem reported
  const char* What;   // the problem's text, or the reading's error when Place is null
  std::size_t Entries;
};

// Changes the first occurrence of from in base.index; from must be present, since the npos that
// find would return makes replace throw std::out_of_range.
void ReplaceIndex(const std::string& base, const std::string& from, const std::string& to) {
  std::string s = ReadFile(base + ".index");
  s.replace(s.find(from), from.size(), to);
  WriteFile(base + ".index", s);
}

class DictdBadInput : public testing::TestWithParam<TBadCase> {};

TEST_P(DictdBadInput, ReportsThePlace) {
  TTempFolder t;
  // The damage is done after the files are written and before they are opened.
  const std::string index = Small().Write(t.Path, "bad");
  GetParam().Damage(t.Path + "/bad");
  TRead r = ReadAll(index);
  if (GetParam().OpenError) {
    EXPECT_FALSE(r.Reader);
    EXPECT_NE(r.OpenError.find(GetParam().OpenError), std::string::npos) << r.OpenError;
    return;
  }
  ASSERT_TRUE(r.Reader) << r.OpenError;
  // A bad index line is skipped, so two of the three words still come through.
  EXPECT_EQ(r.Entries.size(), GetParam().Entries);
  if (GetParam().Place) {
    ASSERT_EQ(r.Problems.size(), 1u);
    EXPECT_EQ(r.Problems[0].Place, GetParam().Place);
    EXPECT_NE(r.Problems[0].What.find(GetParam().What), std::string::npos) << r.Problems[0].What;
    EXPECT_EQ(r.Reader->Error(), "");
  } else {
    EXPECT_NE(r.Reader->Error().find(GetParam().What), std::string::npos) << r.Reader->Error();
  }
}

// The offset and size fields use the index's number code, so "==" and "!" are not digits. "////"
// added to a size pushes it past the reader's limit, and twelve more B digits need more than 64
// bits. A FIFO in place of either file is refused at opening.
INSTANTIATE_TEST_SUITE_P(
    Files, DictdBadInput,
    testing::Values(
        TBadCase{"NoDict", [](const std::string& b) { std::filesystem::remove(b + ".dict.dz"); },
                 "bad.index: no bad.dict.dz or .dict", nullptr, nullptr, 0},
        TBadCase{"NoIndex", [](const std::string& b) { std::filesystem::remove(b + ".index"); },
                 "bad.index: cannot open", nullptr, nullptr, 0},
        TBadCase{"BadOffset", [](const std::string& b) { ReplaceIndex(b, "apple\t", "apple\t=="); }, nullptr,
                 "bad.index:4", "\"apple\": offset \"==", 2},
        TBadCase{"BadSize", [](const std::string& b) { ReplaceIndex(b, "\tBanana", "!\tBanana"); }, nullptr,
                 "bad.index:5", "\"Banana\": size \"", 2},
        TBadCase{"OffsetPastEnd",
                 [](const std::string& b) {
                   std::string s = ReadFile(b + ".index");
                   std::size_t line = s.find("apple\t");
                   // Replaces "apple\t" and its offset, up to the next tab, with the offset B//,
                   // which is 1 * 4096 + 63 * 64 + 63 = 8191.
                   s.replace(line, s.find('\t', line + 6) - line, "apple\tB//");
                   WriteFile(b + ".index", s);
                 },
                 nullptr, "bad.index:4", "offset 8191 and size", 2},
        TBadCase{"SizePastEnd",
                 [](const std::string& b) {
                   std::string s = ReadFile(b + ".index");
                   // end is the newline closing cà phê's line, which has no fourth column, so the
                   // last tab before it comes just before the size.
                   std::size_t end = s.find('\n', s.find("cà phê\t"));
                   // The size becomes D/, which is 3 * 64 + 63 = 255.
                   s.replace(s.rfind('\t', end) + 1, end - s.rfind('\t', end) - 1, "D/");
                   WriteFile(b + ".index", s);
                 },
                 nullptr, "bad.index:6", "size 255 reach past the end of bad.dict.dz", 2},
        TBadCase{"HugeSize", [](const std::string& b) { ReplaceIndex(b, "\tBanana", "////\tBanana"); }, nullptr,
                 "bad.index:5", "larger than the limit", 2},
        TBadCase{"SizeTooBig", [](const std::string& b) { ReplaceIndex(b, "\tBanana", "BBBBBBBBBBBB\tBanana"); },
                 nullptr, "bad.index:5", "BBBBBBBBBBBB\" is too big for 64 bits", 2},
        TBadCase{"IndexFifo", [](const std::string& b) { MakeFifo(b + ".index"); },
                 "bad.index: not a regular file (a FIFO)", nullptr, nullptr, 0},
        TBadCase{"DictFifo", [](const std::string& b) { MakeFifo(b + ".dict.dz"); },
                 "bad.dict.dz: not a regular file (a FIFO)", nullptr, nullptr, 0},
        TBadCase{"ShortLine", [](const std::string& b) { ReplaceIndex(b, "apple\t", "apple "); }, nullptr,
                 "bad.index:4", "not HEADWORD TAB OFFSET TAB SIZE", 2},
        TBadCase{"EmptyHeadword", [](const std::string& b) { ReplaceIndex(b, "apple\t", "\t"); }, nullptr,
                 "bad.index:4", "empty headword", 2},
        TBadCase{"EmptyHeadwordWithOriginal", [](const std::string& b) { ReplaceIndex(b, "banana\t", "\t"); },
                 nullptr, "bad.index:5", "empty headword", 2},
        TBadCase{"LongHeadword", [](const std::string& b) { ReplaceIndex(b, "apple\t", std::string(400, 'a') + "\t"); },
                 nullptr, "bad.index:4", "headword of 400 bytes", 2},
        // Chunk 1 holds the database's name, read when it is opened.
        TBadCase{"DamagedDictzip",
                 [](const std::string& b) {
                   std::string s = ReadFile(b + ".dict.dz");
                   // The chunk count is read from bytes 20 and 21, low byte first.
                   const std::size_t chunks = (s[20] & 0xFF) | (s[21] & 0xFF) << 8;
                   // DictzipDataStart gives where the compressed data begins after a header
                   // listing that many chunks, and the first byte there is overwritten.
                   s[DictzipDataStart(chunks)] = '\xFF';
                   WriteFile(b + ".dict.dz", s);
                 },
                 "bad.dict.dz: chunk 1 of", nullptr, nullptr, 0},
        TBadCase{"DictzipCut",
                 [](const std::string& b) { WriteFile(b + ".dict.dz", ReadFile(b + ".dict.dz").substr(0, 40)); },
                 "bad.dict.dz: the compressed data is cut off", nullptr, nullptr, 0},
        TBadCase{"DictzipCrc",
                 [](const std::string& b) {
                   std::string s = ReadFile(b + ".dict.dz");
                   // In a gzip file the last eight bytes are the CRC-32 and then the length, so
                   // byte size-6 lies within the CRC. The flipped bit is only caught once the data
                   // has been read, which is why opening succeeds and the error shows in Error
                   // with no entries.
                   s[s.size() - 6] ^= 1;
                   WriteFile(b + ".dict.dz", s);
                 },
                 nullptr, nullptr, "bad.dict.dz: damaged compressed data (the CRC does not match", 0}),
    [](const auto& info) { return info.param.Name; });

}  // namespace
}  // namespace tudien::formats
