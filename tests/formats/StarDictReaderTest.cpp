// The StarDict reader on dictionaries written byte by byte, on what Debian's tabfile
// writes, and on damaged files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>

#include "ReaderFixtures.h"
#include "formats/StarDictReader.h"

namespace tudien::formats {
namespace {

using namespace fixtures;

// Collects one whole read: the reader, which is null when the open failed, the open's message,
// each entry that Next yielded and each problem reported on the way.
struct TRead {
  std::unique_ptr<TSourceReader> Reader;
  std::string OpenError;
  std::vector<TSourceEntry> Entries;
  std::vector<TReadProblem> Problems;
};

// Opens the .ifo and then pulls entries until Next returns false. When the open fails, the entries
// and problems stay empty and only OpenError tells why.
TRead ReadAll(const std::string& ifo) {
  TRead r;
  r.Reader = OpenStarDict(ifo, r.OpenError);
  if (!r.Reader) return r;
  // The collector is set before the first Next, so a problem with the very first entry is caught
  // too.
  r.Reader->OnProblem = [&r](const TReadProblem& p) { r.Problems.push_back(p); };
  TSourceEntry e;
  while (r.Reader->Next(e)) r.Entries.push_back(e);
  return r;
}

// Renders the fields as type letter plus bracketed data, with no separator. A single 'm' field
// holding "a fruit" gives "m[a fruit]", and an empty field still shows as "m[]", so whole field
// sequences can be compared as one string.
std::string Fields(const TSourceEntry& e) {
  std::string s;
  for (const TSourceField& f : e.Fields) s += std::string(1, f.Type) + "[" + f.Data + "]";
  return s;
}

// Three entries with the default "m" type sequence. One text holds a newline, and one word and its
// text are multibyte UTF-8, so raw bytes must pass through unchanged.
TStarDict Small() {
  TStarDict d;
  d.Entries = {{"apple", "a fruit"}, {"Banana", "yellow\nfruit"}, {"cà phê", "đồ uống"}};
  return d;
}

// One file layout to read. Offsets64 writes version 3.0.0 with idxoffsetbits=64 and a zero high
// word before each offset. IdxGz gzips the .idx, and Dict picks how the .dict is stored.
struct TLayoutCase {
  const char* Name;
  bool Offsets64, IdxGz;
  TCompression Dict;
};

class StarDictLayouts : public testing::TestWithParam<TLayoutCase> {};

TEST_P(StarDictLayouts, ReadsEveryEntryInOrder) {
  TTempFolder t;
  TStarDict d = Small();
  d.Offsets64 = GetParam().Offsets64;
  d.IdxGz = GetParam().IdxGz;
  d.Dict = GetParam().Dict;
  // The name "small" makes the files small.ifo, small.idx(.gz) and small.dict(.dz), which the
  // Place check below depends on.
  TRead r = ReadAll(d.Write(t.Path, "small"));
  ASSERT_TRUE(r.Reader) << r.OpenError;
  EXPECT_EQ(r.Reader->SuggestedName(), "Small");
  // ExpectedCount comes from the .ifo's wordcount, which is 3 here since there are no synonyms.
  EXPECT_EQ(r.Reader->ExpectedCount(), 3u);
  ASSERT_EQ(r.Entries.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(r.Entries[i].Word, d.Entries[i].Word);
    EXPECT_EQ(Fields(r.Entries[i]), "m[" + d.Entries[i].Data + "]");
    EXPECT_EQ(r.Entries[i].SynonymOf, "");
  }
  // Places name the .idx file as it was found, .gz included, and count entries from 1, so
  // Entries[1] is "entry 2".
  EXPECT_EQ(r.Entries[1].Place, std::string("small.idx") + (d.IdxGz ? ".gz" : "") + ": entry 2");
  EXPECT_TRUE(r.Problems.empty());
  EXPECT_EQ(r.Reader->Error(), "");
}

// The four cases together cover 32- and 64-bit offsets, a plain and a gzipped .idx, and each of
// the three .dict compressions.
INSTANTIATE_TEST_SUITE_P(Files, StarDictLayouts,
                         testing::Values(TLayoutCase{"Offsets32Dictzip", false, false, TCompression::Dictzip},
                                         TLayoutCase{"Offsets64PlainDict", true, false, TCompression::None},
                                         TLayoutCase{"IdxGzGzipDict", false, true, TCompression::Gzip},
                                         TLayoutCase{"Offsets64IdxGz", true, true, TCompression::Dictzip}),
                         [](const auto& info) { return info.param.Name; });

// SameTypes empty means every field in Data starts with its own type byte. Expected is written in
// the Fields format.
struct TFieldCase {
  const char* Name;
  std::string SameTypes, Data, Expected;
};

class StarDictFields : public testing::TestWithParam<TFieldCase> {};

TEST_P(StarDictFields, SplitsTheDataIntoTypedFields) {
  TTempFolder t;
  TStarDict d;
  d.SameTypes = GetParam().SameTypes;
  d.Entries = {{"w", GetParam().Data}};
  TRead r = ReadAll(d.Write(t.Path));
  ASSERT_TRUE(r.Reader) << r.OpenError;
  ASSERT_EQ(r.Entries.size(), 1u);
  EXPECT_EQ(Fields(r.Entries[0]), GetParam().Expected);
  EXPECT_TRUE(r.Problems.empty()) << r.Problems[0].What;
  EXPECT_EQ(r.Reader->Error(), "");
}

using namespace std::string_literals;

// Lower-case types end at a NUL, though the last one may lack it; upper-case types carry a 4-byte
// big-endian size. With a sametypesequence the type bytes are left out and the last field takes
// the rest, so "Wm" reads Be32(2), then two bytes, then "text". The s suffix keeps the embedded
// NULs.
INSTANTIATE_TEST_SUITE_P(
    Entries, StarDictFields,
    testing::Values(
        TFieldCase{"Mixed", "", "mplain\0h<b>bold</b>\0ra.png\0tfoʊ\0"s, "m[plain]h[<b>bold</b>]r[a.png]t[foʊ]"},
        TFieldCase{"MixedLastWithoutNul", "", "mone\0gtwo"s, "m[one]g[two]"},
        TFieldCase{"MixedBinary", "", "W"s + Be32(3) + "\x00\x01\x02"s + "P"s + Be32(0), "W[\x00\x01\x02"s + "]P[]"},
        TFieldCase{"MixedEmpty", "", "", ""},
        TFieldCase{"SameTypesText", "tmh", "tə\0meaning\0<i>x</i>"s, "t[tə]m[meaning]h[<i>x</i>]"},
        TFieldCase{"SameTypesBinaryFirst", "Wm", Be32(2) + "\xFF\xFE"s + "text", "W[\xFF\xFE]m[text]"},
        TFieldCase{"SameTypesBinaryLast", "mW", "text\0\x01\x02\x03"s, "m[text]W[\x01\x02\x03]"},
        TFieldCase{"SameTypesOne", "x", "<k>w</k>", "x[<k>w</k>]"}, TFieldCase{"SameTypesEmpty", "m", "", "m[]"}),
    [](const auto& info) { return info.param.Name; });

TEST(StarDictReader, YieldsSynonymsAfterTheEntries) {
  TTempFolder t;
  TStarDict d = Small();
  // "nowhere" points at index 7, but only indexes 0 to 2 exist. The open still succeeds and
  // ExpectedCount is 3 words plus synwordcount 4, which makes 7.
  d.Synonyms = {{"táo", 0}, {"chuối", 1}, {"nowhere", 7}, {"apples", 0}};
  TRead r = ReadAll(d.Write(t.Path));
  ASSERT_TRUE(r.Reader) << r.OpenError;
  EXPECT_EQ(r.Reader->ExpectedCount(), 7u);
  ASSERT_EQ(r.Entries.size(), 6u);
  std::vector<std::pair<std::string, std::string>> synonyms;
  // Synonyms come after all three entries, carry no fields, and name their entry's word in
  // SynonymOf.
  for (std::size_t i = 3; i < 6; ++i) {
    synonyms.emplace_back(r.Entries[i].Word, r.Entries[i].SynonymOf);
    EXPECT_TRUE(r.Entries[i].Fields.empty());
  }
  EXPECT_EQ(synonyms, (std::vector<std::pair<std::string, std::string>>{
                          {"táo", "apple"}, {"chuối", "Banana"}, {"apples", "apple"}}));
  // "apples" keeps its own number in the .syn, entry 4, even though entry 3 was skipped before it.
  EXPECT_EQ(r.Entries[5].Place, "dict.syn: entry 4");
  ASSERT_EQ(r.Problems.size(), 1u);
  EXPECT_EQ(r.Problems[0].Place, "dict.syn: entry 3");
  // The zero-based index 7 is reported counting from 1, as entry 8.
  EXPECT_NE(r.Problems[0].What.find("entry 8"), std::string::npos) << r.Problems[0].What;
}

TEST(StarDictReader, ReadsWhatDebiansTabfileWrites) {
  const std::string tabfile = "/usr/lib/stardict-tools/tabfile";
  // The test is skipped, not failed, where the tool is missing.
  if (std::system(("test -x " + tabfile).c_str()) != 0) GTEST_SKIP() << "stardict-tools' tabfile is not installed";
  TTempFolder t;
  // Each text is 50 to 249 bytes of sample text kept on one line, since a newline would end the
  // tab file's line.
  auto text = [](int i) {
    std::string s = SampleText(50 + i % 200);
    std::replace(s.begin(), s.end(), '\n', ' ');
    // tabfile drops spaces at the end.
    while (s.back() == ' ') s.pop_back();
    return s;
  };
  std::string tab;
  const int count = 3000;
  for (int i = 0; i < count; ++i)
    tab += "từ" + std::to_string(i) + "\tnghĩa " + std::to_string(i) + "\\n" + text(i) + "\n";
  WriteFile(t.Path + "/big.txt", tab);
  // Running inside the folder puts big.ifo, big.idx and big.dict(.dz) next to big.txt.
  ASSERT_EQ(std::system(("cd '" + t.Path + "' && " + tabfile + " big.txt >/dev/null 2>&1").c_str()), 0);
  TRead r = ReadAll(t.Path + "/big.ifo");
  ASSERT_TRUE(r.Reader) << r.OpenError;
  EXPECT_EQ(r.Reader->SuggestedName(), "big");
  ASSERT_EQ(r.Entries.size(), static_cast<std::size_t>(count));
  EXPECT_TRUE(r.Problems.empty()) << r.Problems[0].Place << " " << r.Problems[0].What;
  EXPECT_EQ(r.Reader->Error(), "");
  // tabfile sorts the words; every one is there with its text.
  std::map<std::string, std::string> texts;
  for (const TSourceEntry& e : r.Entries) {
    ASSERT_EQ(e.Fields.size(), 1u);
    texts[e.Word] = e.Fields[0].Data;
  }
  // Samples the first, the second, one in the middle and the last word, reading the map by word
  // because tabfile reorders them.
  for (int i : {0, 1, 1234, count - 1})
    EXPECT_EQ(texts["từ" + std::to_string(i)], "nghĩa " + std::to_string(i) + "\n" + text(i));
}

// Damaged dictionaries: the open fails with the file and place, or the entry is skipped
// and reported with its place while the rest is read.
struct TBadCase {
  const char* Name;
  std::function<void(TStarDict&)> Change;               // before writing
  std::function<void(const std::string& base)> Damage;  // after writing
  const char* OpenError;                                // when the open must fail
  const char* Place;                                    // else: the problem's place
  const char* What;                                     // and text, or the reading's error
  std::size_t Entries;                                  // read in the end
};

// Truncates the file by its last `bytes` bytes, as an interrupted copy would.
void Cut(const std::string& path, std::size_t bytes) {
  std::string s = ReadFile(path);
  WriteFile(path, s.substr(0, s.size() - bytes));
}

class StarDictBadInput : public testing::TestWithParam<TBadCase> {};

// Change edits the dictionary before it is written, and Damage edits the files afterwards through
// the base path "bad". With OpenError set, only the open's message is checked. Otherwise, Place
// asks for exactly one skipped-entry problem, and without it What must appear in the reader's
// final Error.
TEST_P(StarDictBadInput, ReportsThePlace) {
  TTempFolder t;
  TStarDict d = Small();
  if (GetParam().Change) GetParam().Change(d);
  const std::string ifo = d.Write(t.Path, "bad");
  if (GetParam().Damage) GetParam().Damage(t.Path + "/bad");
  TRead r = ReadAll(ifo);
  if (GetParam().OpenError) {
    EXPECT_FALSE(r.Reader);
    EXPECT_NE(r.OpenError.find(GetParam().OpenError), std::string::npos) << r.OpenError;
    return;
  }
  ASSERT_TRUE(r.Reader) << r.OpenError;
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

// Builds one 32-bit .idx record: the word, a NUL, then big-endian offset and size. Files computes
// idxfilesize from d.Idx, so a hand-made .idx still matches the .ifo.
std::string IdxEntry(const std::string& word, std::uint32_t offset, std::uint32_t size) {
  return word + '\0' + Be32(offset) + Be32(size);
}

// Every entry's data as one 'm' field with its type byte.
void Mixed(TStarDict& d) {
  // Clears the type sequence, so each data must begin with its own type byte, here 'm'.
  d.SameTypes = "";
  for (auto& e : d.Entries) e.Data = "m" + e.Data;
}

// In Small's .idx, "apple" takes 6+8 bytes and "Banana" 7+8, so entry 3 starts at byte 29. "cà
// phê" is 8 bytes, making its record 17. Cutting 3 bytes breaks its size number; cutting 9 leaves
// the word without its NUL.
INSTANTIATE_TEST_SUITE_P(
    Files, StarDictBadInput,
    testing::Values(
        TBadCase{"NoMagic", nullptr,
                 [](const std::string& b) { WriteFile(b + ".ifo", "StarDict dict ifo file\nwordcount=3\n"); },
                 "bad.ifo: not a StarDict .ifo file", nullptr, nullptr, 0},
        TBadCase{"EmptyIfo", nullptr, [](const std::string& b) { WriteFile(b + ".ifo", ""); },
                 "not a StarDict .ifo file", nullptr, nullptr, 0},
        TBadCase{"OffsetBits", [](TStarDict& d) { d.IfoExtra = "idxoffsetbits=48\n"; }, nullptr, "idxoffsetbits=48",
                 nullptr, nullptr, 0},
        TBadCase{"TypeSequence", [](TStarDict& d) { d.SameTypes = "m1"; }, nullptr, "sametypesequence=m1", nullptr,
                 nullptr, 0},
        TBadCase{"NoIdx", nullptr, [](const std::string& b) { std::filesystem::remove(b + ".idx"); },
                 "no bad.idx or .idx.gz", nullptr, nullptr, 0},
        TBadCase{"NoDict", nullptr, [](const std::string& b) { std::filesystem::remove(b + ".dict.dz"); },
                 "no bad.dict.dz or .dict", nullptr, nullptr, 0},
        TBadCase{"IdxCutInNumbers", nullptr, [](const std::string& b) { Cut(b + ".idx", 3); },
                 "bad.idx: entry 3 at byte 29 is cut off", nullptr, nullptr, 0},
        TBadCase{"IdxCutInWord", nullptr, [](const std::string& b) { Cut(b + ".idx", 9); },
                 "bad.idx: entry 3 at byte 29 is cut off in its headword", nullptr, nullptr, 0},
        TBadCase{"SynCut",
                 [](TStarDict& d) {
                   // Each .syn record is the word, a NUL and 4 bytes. Cutting one byte leaves the
                   // second record's index short.
                   d.Synonyms = {{"a", 0}, {"b", 1}};
                 },
                 [](const std::string& b) { Cut(b + ".syn", 1); }, "bad.syn: entry 2", nullptr, nullptr, 0},
        TBadCase{
            "OffsetPastEnd",
            [](TStarDict& d) { d.Idx = IdxEntry("apple", 0, 7) + IdxEntry("Banana", 500, 3) + IdxEntry("c", 7, 3); },
            nullptr, nullptr, "bad.idx: entry 2", "offset 500 and size 3 reach past the end of bad.dict.dz", 2},
        TBadCase{
            "SizePastEnd",
            [](TStarDict& d) { d.Idx = IdxEntry("apple", 0, 7) + IdxEntry("Banana", 7, 3) + IdxEntry("c", 7, 900); },
            nullptr, nullptr, "bad.idx: entry 3", "size 900 reach past the end", 2},
        TBadCase{"HugeSize",
                 [](TStarDict& d) {
                   // Offset and size of 0xFFFFFFFF are refused as too large, not as past the end,
                   // and the two good entries after it are still read.
                   d.Idx = IdxEntry("apple", 0xFFFFFFFF, 0xFFFFFFFF) + IdxEntry("Banana", 7, 3) + IdxEntry("c", 7, 3);
                 },
                 nullptr, nullptr, "bad.idx: entry 1", "larger than the limit", 2},
        TBadCase{"EmptyWord",
                 [](TStarDict& d) { d.Idx = IdxEntry("", 0, 7) + IdxEntry("Banana", 7, 3) + IdxEntry("c", 7, 3); },
                 nullptr, nullptr, "bad.idx: entry 1", "empty headword", 2},
        TBadCase{"LongWord",
                 [](TStarDict& d) {
                   // A headword of 300 bytes is refused, while the entries after it are still
                   // read.
                   d.Idx = IdxEntry(std::string(300, 'w'), 0, 7) + IdxEntry("Banana", 7, 3) + IdxEntry("c", 7, 3);
                 },
                 nullptr, nullptr, "bad.idx: entry 1", "headword of 300 bytes", 2},
        TBadCase{"WrongWordCount", [](TStarDict& d) { d.WordCount = 5; }, nullptr, nullptr, "bad.ifo",
                 "wordcount=5, but bad.idx holds 3 entries", 3},
        TBadCase{"WrongIdxSize", [](TStarDict& d) { d.IfoExtra = "idxfilesize=1\n"; }, nullptr, nullptr, "bad.ifo",
                 "idxfilesize=1, but bad.idx holds", 3},
        TBadCase{"UnknownVersion", [](TStarDict& d) { d.IfoExtra = "version=9.9\n"; }, nullptr, nullptr, "bad.ifo",
                 "unknown version 9.9", 3},
        TBadCase{"FieldPastEnd",
                 [](TStarDict& d) {
                   Mixed(d);
                   // The 'W' field announces 100 bytes, but only "xyz" follows before the entry's
                   // end.
                   d.Entries[1].Data = "mok\0W"s + Be32(100) + "xyz";
                 },
                 nullptr, nullptr, "bad.idx: entry 2", "field 'W' of 100 bytes runs past the entry's end", 2},
        TBadCase{"FieldType",
                 [](TStarDict& d) {
                   Mixed(d);
                   // 'm', 'o', 'k' and the NUL take bytes 0 to 3, so the bad type 0x01 sits at
                   // byte 4.
                   d.Entries[0].Data = "mok\0\x01zz"s;
                 },
                 nullptr, nullptr, "bad.idx: entry 1", "field type 0x01 at byte 4", 2},
        TBadCase{"FieldWithoutNul",
                 [](TStarDict& d) {
                   d.SameTypes = "mt";
                   for (auto& e : d.Entries) e.Data = "m\0t"s;
                   // With "mt" the first field must end at a NUL; "no end" has none, so only entry
                   // 3 is skipped.
                   d.Entries[2].Data = "no end";
                 },
                 nullptr, nullptr, "bad.idx: entry 3", "field 'm' has no NUL", 2},
        // The .dict.dz is made of chunks of 64 bytes: chunk 1 is damaged.
        TBadCase{"DamagedDictzip", [](TStarDict& d) { d.Entries[0].Data = SampleText(300); },
                 [](const std::string& b) {
                   std::string s = ReadFile(b + ".dict.dz");
                   // A text of 300 bytes plus 12 and 12 more gives 324 bytes, which is 6 chunks of
                   // 64. 0xFF as the first byte of chunk 1's deflate data selects block type 3,
                   // which deflate reserves, so the whole .dict fails and no entry is read.
                   s[DictzipDataStart(6)] = '\xFF';
                   WriteFile(b + ".dict.dz", s);
                 },
                 nullptr, nullptr, "bad.dict.dz: chunk 1 of 6 is damaged", 0},
        TBadCase{"DictzipCrc", nullptr,
                 [](const std::string& b) {
                   std::string s = ReadFile(b + ".dict.dz");
                   // The gzip trailer is the CRC32 and then the size, so this flips the low bit of
                   // the CRC. The data still inflates, but the check fails.
                   s[s.size() - 8] = static_cast<char>(s[s.size() - 8] ^ 1);
                   WriteFile(b + ".dict.dz", s);
                 },
                 nullptr, nullptr, "bad.dict.dz: damaged compressed data (the CRC", 0},
        // A FIFO in place of any file would block the open for ever.
        TBadCase{"IfoFifo", nullptr, [](const std::string& b) { MakeFifo(b + ".ifo"); },
                 "bad.ifo: not a regular file (a FIFO)", nullptr, nullptr, 0},
        TBadCase{"IdxFifo", nullptr, [](const std::string& b) { MakeFifo(b + ".idx"); },
                 "bad.idx: not a regular file (a FIFO)", nullptr, nullptr, 0},
        TBadCase{"SynFifo", [](TStarDict& d) { d.Synonyms = {{"a", 0}}; },
                 [](const std::string& b) { MakeFifo(b + ".syn"); }, "bad.syn: not a regular file (a FIFO)", nullptr,
                 nullptr, 0},
        TBadCase{"DictFifo", nullptr, [](const std::string& b) { MakeFifo(b + ".dict.dz"); },
                 "bad.dict.dz: not a regular file (a FIFO)", nullptr, nullptr, 0},
        TBadCase{"SynonymOfTheLastPossibleEntry", [](TStarDict& d) { d.Synonyms = {{"far", 0xFFFFFFFF}}; }, nullptr,
                 nullptr, "bad.syn: entry 1", "\"far\" stands for entry 4294967296 of bad.idx, which has only 3", 3},
        TBadCase{"NulInsideTheLastField", [](TStarDict& d) { d.Entries[1].Data = "ok\0more"s; }, nullptr, nullptr,
                 "bad.idx: entry 2", "field 'm' holds a NUL at its byte 2, with 4 bytes of text after it", 2},
        TBadCase{"GzipCut", [](TStarDict& d) { d.Dict = TCompression::Gzip; },
                 [](const std::string& b) { Cut(b + ".dict.dz", 5); }, "bad.dict.dz: the compressed data is cut off",
                 nullptr, nullptr, 0}),
    [](const auto& info) { return info.param.Name; });

// Banana's size of 999 runs past the end, so it is skipped. Synonym "x" points at it and is
// skipped as a second problem, while "y" points at "c" and is read. That leaves apple, c and y.
TEST(StarDictReader, SkipsTheSynonymsOfASkippedEntry) {
  TTempFolder t;
  TStarDict d = Small();
  d.Idx = IdxEntry("apple", 0, 7) + IdxEntry("Banana", 7, 999) + IdxEntry("c", 7, 3);
  d.Synonyms = {{"x", 1}, {"y", 2}};
  TRead r = ReadAll(d.Write(t.Path));
  ASSERT_TRUE(r.Reader) << r.OpenError;
  ASSERT_EQ(r.Entries.size(), 3u);
  EXPECT_EQ(r.Entries[2].Word, "y");
  EXPECT_EQ(r.Entries[2].SynonymOf, "c");
  ASSERT_EQ(r.Problems.size(), 2u);
  EXPECT_EQ(r.Problems[1].Place, "dict.syn: entry 1");
  EXPECT_NE(r.Problems[1].What.find("\"x\" stands for entry 2 of dict.idx, which was skipped"), std::string::npos)
      << r.Problems[1].What;
}

// The 10 MiB text, 10485760 bytes, sits at entry 2 in an uncompressed .dict. Only that entry is
// dropped, and Banana follows it as Entries[1].
TEST(StarDictReader, SkipsATenMegabyteEntry) {
  TTempFolder t;
  TStarDict d = Small();
  d.Dict = TCompression::None;
  d.Entries.insert(d.Entries.begin() + 1, {"huge", std::string(10 * 1024 * 1024, 'x')});
  TRead r = ReadAll(d.Write(t.Path));
  ASSERT_TRUE(r.Reader) << r.OpenError;
  ASSERT_EQ(r.Entries.size(), 3u);
  EXPECT_EQ(r.Entries[1].Word, "Banana");
  ASSERT_EQ(r.Problems.size(), 1u);
  EXPECT_EQ(r.Problems[0].Place, "dict.idx: entry 2");
  EXPECT_NE(r.Problems[0].What.find("\"huge\": its text of 10485760 bytes is larger than the limit"), std::string::npos)
      << r.Problems[0].What;
}

}  // namespace
}  // namespace tudien::formats
