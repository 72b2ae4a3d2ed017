// The StarDict, dictd and dictzip writers: files read back with zlib and by hand, and
// with Debian's dictzip when it is installed.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

#include "formats/DictdWriter.h"
#include "formats/DictzipWriter.h"
#include "formats/StarDictWriter.h"
#include "formats/WordLinks.h"
#include "platform/FailingFileSystem.h"

namespace tudien::formats {
namespace {

namespace fs = std::filesystem;

// Inflates a whole gzip member: 16 + MAX_WBITS makes zlib read the gzip header and check the
// trailer's CRC and size. Output is taken 64 KiB at a time for as long as inflate reports Z_OK. A
// clean end is Z_STREAM_END with no input left over, so trailing bytes or a bad trailer fail the
// test.
std::string Gunzip(const std::string& file) {
  z_stream z{};
  EXPECT_EQ(inflateInit2(&z, 16 + MAX_WBITS), Z_OK);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(file.data()));
  z.avail_in = static_cast<uInt>(file.size());
  std::string out;
  int r;
  do {
    char buf[65536];
    z.next_out = reinterpret_cast<Bytef*>(buf);
    z.avail_out = sizeof buf;
    r = inflate(&z, Z_NO_FLUSH);
    out.append(buf, sizeof buf - z.avail_out);
  } while (r == Z_OK);
  EXPECT_EQ(r, Z_STREAM_END) << "the gzip member does not end cleanly (CRC or size wrong?)";
  EXPECT_EQ(z.avail_in, 0u) << "bytes after the gzip member";
  inflateEnd(&z);
  return out;
}

// One chunk inflated on its own, as a seeking reader does.
std::string InflateChunk(std::string_view chunk) {
  // Raw deflate without a header, since a chunk starts mid-stream. A chunk ended by a full flush
  // is not a finished stream, so Z_OK counts as success. The 128 KiB buffer holds any chunk the
  // cases here produce.
  z_stream z{};
  EXPECT_EQ(inflateInit2(&z, -MAX_WBITS), Z_OK);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(chunk.data()));
  z.avail_in = static_cast<uInt>(chunk.size());
  std::string out(1 << 17, '\0');
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  const int r = inflate(&z, Z_SYNC_FLUSH);
  EXPECT_TRUE(r == Z_OK || r == Z_STREAM_END) << r;
  out.resize(out.size() - z.avail_out);
  inflateEnd(&z);
  return out;
}

// Little-endian 16 bits, as gzip stores XLEN and the RA table.
unsigned Get16(const std::string& s, std::size_t at) {
  return static_cast<unsigned char>(s[at]) | static_cast<unsigned char>(s[at + 1]) << 8;
}

// The chunk table as read back: chunk length, each chunk's compressed size, and where the first
// chunk begins in the file.
struct TTable {
  unsigned ChunkLength = 0;
  std::vector<unsigned> Sizes;
  std::size_t DataStart = 0;
};

// Walks the gzip header: magic and method in bytes 0 to 2, flags at 3, XLEN at 10, then the "RA"
// subfield with its length, version, chunk length, count and sizes from byte 22. With 3 chunks,
// XLEN is 4 + 6 + 6 = 16 and the data starts at 28, or after the name's NUL when flag 0x08 is set.
TTable ReadTable(const std::string& file) {
  TTable t;
  EXPECT_GE(file.size(), 12u);
  EXPECT_EQ(file.substr(0, 3), std::string("\x1f\x8b\x08", 3));
  const unsigned flags = static_cast<unsigned char>(file[3]);
  EXPECT_TRUE(flags & 0x04) << "no extra field";
  const unsigned xlen = Get16(file, 10);
  EXPECT_EQ(file.substr(12, 2), "RA");
  EXPECT_EQ(Get16(file, 14) + 4, xlen);
  EXPECT_EQ(Get16(file, 16), 1u) << "version";
  t.ChunkLength = Get16(file, 18);
  const unsigned count = Get16(file, 20);
  for (unsigned i = 0; i < count; ++i) t.Sizes.push_back(Get16(file, 22 + 2 * i));
  t.DataStart = 12 + xlen;
  if (flags & 0x08) t.DataStart = file.find('\0', t.DataStart) + 1;
  return t;
}

// Fixed by the seed, so each run gets the same bytes. Random bytes do not compress, so each
// chunk's deflate output is larger than its input.
std::string RandomBytes(std::size_t n, unsigned seed) {
  std::mt19937 random(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(random());
  return s;
}

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(DictzipWriter, EveryChunkInflatesOnItsOwnAndTheWholeIsOneGzipMember) {
  const std::string words = [] {
    std::string s;
    for (int i = 0; i < 3000; ++i) s += "từ điển " + std::to_string(i) + " nghĩa là dictionary\n";
    return s;
  }();
  struct TCase {
    std::string Name, Text;
    std::size_t ChunkLength;
  } cases[] = {
      {"empty", "", 100},
      {"one byte", "x", 100},
      {"one short of a chunk", words.substr(0, 99), 100},
      {"exactly a chunk", words.substr(0, 100), 100},
      {"a chunk and a byte", words.substr(0, 101), 100},
      {"many chunks", words, 1000},
      {"exactly three chunks", words.substr(0, 3000), 1000},
      {"incompressible, the usual chunk", RandomBytes(3 * DictzipChunkLength + 5, 7), DictzipChunkLength},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string file = DictzipBytes(c.Text, c.ChunkLength);
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(Gunzip(file), c.Text);
    const TTable t = ReadTable(file);
    EXPECT_EQ(t.ChunkLength, c.ChunkLength);
    // Chunks are ceil(size / length), but at least one, so empty text still has a chunk. For
    // example, 101 bytes with length 100 make 2 chunks, and 3000 with 1000 make 3.
    const std::size_t expected = std::max<std::size_t>(1, (c.Text.size() + c.ChunkLength - 1) / c.ChunkLength);
    ASSERT_EQ(t.Sizes.size(), expected);
    std::size_t at = t.DataStart;
    for (std::size_t i = 0; i < t.Sizes.size(); ++i) {
      ASSERT_LE(at + t.Sizes[i], file.size());
      // Chunk i must give back exactly text bytes i*L to i*L+L. The min keeps the start valid for
      // the empty text.
      EXPECT_EQ(InflateChunk(std::string_view(file).substr(at, t.Sizes[i])),
                c.Text.substr(std::min(c.Text.size(), i * c.ChunkLength), c.ChunkLength))
          << "chunk " << i;
      at += t.Sizes[i];
    }
    // After the chunks only the deflate stream's final empty block (as dictzip ends its
    // files) and the 8-byte trailer.
    EXPECT_EQ(at + 10, file.size()) << "the table's sizes do not add up to the data";
    // 0x03 0x00 is a final fixed-Huffman block holding only the end-of-block code.
    EXPECT_EQ(file.substr(at, 2), std::string("\x03\x00", 2));
  }
}

// The file is collected by the sink Finish calls with each piece, returning true to go on. The
// name is the bytes between the extra field and its NUL, or "(none)" when flag 0x08 is clear. Both
// the Vietnamese and the empty name leave it clear.
TEST(DictzipWriter, NamesTheOriginalOnlyInAscii) {
  auto nameOf = [](std::string_view name) {
    TDictzipWriter w;
    std::string file;
    EXPECT_TRUE(w.Write("abc"));
    EXPECT_TRUE(w.Finish(name, [&](std::string_view p) {
      file += p;
      return true;
    }));
    EXPECT_EQ(Gunzip(file), "abc");
    const TTable t = ReadTable(file);
    return static_cast<unsigned char>(file[3]) & 0x08
               ? file.substr(12 + Get16(file, 10), t.DataStart - 13 - Get16(file, 10))
               : std::string("(none)");
  };
  EXPECT_EQ(nameOf("wn.dict"), "wn.dict");
  EXPECT_EQ(nameOf("Từ điển.dict"), "(none)");
  EXPECT_EQ(nameOf(""), "(none)");
}

// Each test gets its own folder from mkdtemp, removed afterwards. Names lists it sorted, so a
// leftover file of any kind shows up.
class WriterFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "tudien-writer-XXXXXX").string();
    Root = mkdtemp(pattern.data());
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(Root, ec);
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(Root)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string Root;
};

TEST(StarDictOrder, AsciiCaseFirstThenBytes) {
  // ASCII letters compare without case first, and the bytes decide ties, so "Apple" < "apple"
  // because 'A' is 0x41. Non-ASCII bytes are 0xC4 and up, so "Z" < "ă" and "zebra" < "đi". A space
  // at 0x20 puts "a b" before "ab".
  const std::pair<std::string, std::string> less[] = {
      {"Apple", "banana"}, {"apple", "Banana"}, {"Apple", "apple"}, {"ab", "abc"},
      {"a b", "ab"},       {"Z", "ă"},          {"zebra", "đi"},    {"[", "a"},  // '[' folds to nothing: 0x5B < 'a'
  };
  for (const auto& [a, b] : less) {
    EXPECT_TRUE(StarDictLess(a, b)) << a << " < " << b;
    EXPECT_FALSE(StarDictLess(b, a)) << b << " < " << a;
  }
  EXPECT_FALSE(StarDictLess("same", "same"));
}

TEST(StarDictText, PlainTextBecomesHtml) {
  const std::pair<std::string, std::string> cases[] = {
      {"a < b & c > d", "a &lt; b &amp; c &gt; d"},
      {"dòng 1\ndòng 2", "dòng 1<br>dòng 2"},
      {"cr lf\r\nnext", "cr lf<br>next"},
      {"\"quoted\" 'single'", "&quot;quoted&quot; &#39;single&#39;"},
      {"", ""},
  };
  // The five characters < > & " ' become entities, and both LF and CRLF become one <br>.
  for (const auto& [plain, html] : cases) EXPECT_EQ(PlainToHtml(plain), html);
}

TEST_F(WriterFolder, StarDictFilesHoldEverySortedWordAndItsText) {
  std::vector<TExportEntry> entries = {
      {"xin chào", "lời chào"}, {"Anh", "nước Anh"}, {"anh", "người anh"}, {"ăn", "<b>eat</b>"}, {"rỗng", ""},
      {"chào", "lời chào"},
  };
  // Kept as passed, so the checks below do not depend on anything the writer does to `entries`.
  const auto original = entries;
  std::string error;
  // No synonyms are given, so only .ifo, .idx and .dict.dz should appear. The newline in the
  // description comes out as a space in the .ifo.
  ASSERT_TRUE(WriteStarDict(Root, "Từ điển", {"Từ điển Việt", 'h', "một\ndòng"}, entries, error)) << error;
  EXPECT_EQ(Names(), (std::vector<std::string>{"Từ điển.dict.dz", "Từ điển.idx", "Từ điển.ifo"}));
  const std::string idx = Slurp(Root + "/Từ điển.idx");
  const std::string dict = Gunzip(Slurp(Root + "/Từ điển.dict.dz"));
  EXPECT_EQ(Slurp(Root + "/Từ điển.ifo"),
            "StarDict's dict ifo file\nversion=2.4.2\nbookname=Từ điển Việt\n"
            "wordcount=6\nidxfilesize=" +
                std::to_string(idx.size()) + "\ndescription=một dòng\nsametypesequence=h\n");
  std::vector<std::string> words;
  std::map<std::string, std::string> texts;
  // Each record is the word, a NUL and two big-endian 32-bit numbers, so the next one starts 9
  // bytes after the NUL.
  for (std::size_t at = 0; at < idx.size();) {
    const std::size_t end = idx.find('\0', at);
    ASSERT_NE(end, std::string::npos);
    ASSERT_LE(end + 9, idx.size());
    const std::string word = idx.substr(at, end - at);
    auto big = [&](std::size_t p) {
      return std::uint32_t(static_cast<unsigned char>(idx[p])) << 24 | static_cast<unsigned char>(idx[p + 1]) << 16 |
             static_cast<unsigned char>(idx[p + 2]) << 8 | static_cast<unsigned char>(idx[p + 3]);
    };
    const std::uint32_t offset = big(end + 1), size = big(end + 5);
    ASSERT_LE(offset + size, dict.size());
    words.push_back(word);
    texts[word] = dict.substr(offset, size);
    at = end + 9;
  }
  // Sorted by StarDictLess: "Anh" before "anh" by case, and "ăn" last because its first byte is
  // above every ASCII one.
  EXPECT_EQ(words, (std::vector<std::string>{"Anh", "anh", "chào", "rỗng", "xin chào", "ăn"}));
  for (const TExportEntry& e : original) EXPECT_EQ(texts[e.Word], e.Text) << e.Word;
  // A text that two words have is written once.
  EXPECT_EQ(dict.find("lời chào"), dict.rfind("lời chào"));
}

// Entries of their own types, a synonym that finds its entry and one that finds none,
// and a text too large to be held compressed in memory: the chunks wait in a hidden file
// that is gone afterwards.
TEST_F(WriterFolder, StarDictEntriesOfTheirOwnTypesWithSynonymsWrittenAsTheyCome) {
  std::mt19937 random(7);
  // 3 MiB of random bytes, which barely compress.
  std::string noise(3 << 20, '\0');
  for (char& c : noise) c = static_cast<char>(random());
  // A type sequence of 0 writes no sametypesequence, so each text below carries its own type byte
  // and ends with a NUL.
  TStarDictWriter writer(Root, "Sách", {"Sách", 0, ""});
  ASSERT_TRUE(writer.Start()) << writer.Error();
  ASSERT_TRUE(writer.Add("xin chào", 'm', "lời chào\n  thụt vào"));
  ASSERT_TRUE(writer.AddSynonym("chào", "xin chào", 'h', "&#8594; see <b>xin chào</b>"));
  // "không có" has no entry, so "mồ côi" becomes an entry of its own with this text. "England" is
  // added before its target "Anh" and still ends up in the .syn, so targets are matched only at
  // Finish, and "anh" matches "Anh".
  ASSERT_TRUE(writer.AddSynonym("mồ côi", "không có", 'h', "&#8594; see <b>không có</b>"));
  ASSERT_TRUE(writer.AddSynonym("England", "anh", 'h', "&#8594; see <b>anh</b>"));
  ASSERT_TRUE(writer.Add("Anh", 'h', "<b>nước</b> Anh"));
  ASSERT_TRUE(writer.Add("nhiễu", 'm', noise));
  ASSERT_TRUE(writer.Finish()) << writer.Error();
  // Written lists the files in the order they were produced, which differs from the sorted folder
  // listing below.
  EXPECT_EQ(writer.Written(), (std::vector<std::string>{"Sách.ifo", "Sách.idx", "Sách.dict.dz", "Sách.syn"}));
  EXPECT_EQ(Names(), (std::vector<std::string>{"Sách.dict.dz", "Sách.idx", "Sách.ifo", "Sách.syn"}));
  const std::string idx = Slurp(Root + "/Sách.idx"), dict = Gunzip(Slurp(Root + "/Sách.dict.dz"));
  const std::string ifo = Slurp(Root + "/Sách.ifo");
  EXPECT_NE(ifo.find("\nwordcount=4\nsynwordcount=2\nidxfilesize=" + std::to_string(idx.size()) + "\n"),
            std::string::npos)
      << ifo;
  EXPECT_EQ(ifo.find("sametypesequence"), std::string::npos) << ifo;
  std::vector<std::string> words, texts;
  for (std::size_t at = 0; at < idx.size();) {
    const std::size_t end = idx.find('\0', at);
    ASSERT_NE(end, std::string::npos);
    auto big = [&](std::size_t p) {
      return std::uint32_t(static_cast<unsigned char>(idx[p])) << 24 | static_cast<unsigned char>(idx[p + 1]) << 16 |
             static_cast<unsigned char>(idx[p + 2]) << 8 | static_cast<unsigned char>(idx[p + 3]);
    };
    words.push_back(idx.substr(at, end - at));
    ASSERT_LE(std::uint64_t(big(end + 1)) + big(end + 5), dict.size());
    texts.push_back(dict.substr(big(end + 1), big(end + 5)));
    at = end + 9;
  }
  // The .idx holds 4 words, the synonym that became an entry among them, and its wordcount of 4
  // does not count the two .syn records.
  EXPECT_EQ(words, (std::vector<std::string>{"Anh", "mồ côi", "nhiễu", "xin chào"}));
  ASSERT_EQ(texts.size(), 4u);
  const std::string end(1, '\0');
  EXPECT_EQ(texts[0], "h<b>nước</b> Anh" + end);
  EXPECT_EQ(texts[1], "h&#8594; see <b>không có</b>" + end);
  EXPECT_EQ(texts[2], "m" + noise + end);
  EXPECT_EQ(texts[3], "mlời chào\n  thụt vào" + end);
  // Two records of 10 and 12 bytes make 22. "chào" points at index 3, "xin chào", and "England" at
  // index 0, "Anh", both in sorted .idx order.
  EXPECT_EQ(Slurp(Root + "/Sách.syn"), std::string("chào\0\0\0\0\3England\0\0\0\0\0", 22));
}

// Each file operation of an export that spills its chunks fails in turn: the export then
// says so and leaves no file behind, its spill file included; when it says it succeeded,
// its files hold every text.
TEST_F(WriterFolder, AStarDictExportThatFailsAnywhereSaysSoAndLeavesNothing) {
  std::mt19937 random(11);
  std::string noise(1200000, '\0');
  for (char& c : noise) c = static_cast<char>(random());
  auto write = [&] {
    TStarDictWriter writer(Root, "Sách", {"Sách", 0, ""});
    return writer.Start() && writer.Add("nhiễu", 'm', noise) && writer.AddSynonym("ồn", "nhiễu", 'h', "x") &&
           writer.Add("yên", 'm', "lặng") && writer.Finish();
  };
  // The failing file system counts every operation that goes through it. A first, clean run
  // measures how many there are.
  TFailingFileSystem fs;
  SetFileSystem(&fs);
  ASSERT_TRUE(write());
  const std::int64_t operations = fs.Count();
  SetFileSystem(nullptr);
  // More than 10 operations means the run goes through several opens, writes and renames, so there
  // are many points to fail at.
  ASSERT_GT(operations, 10);
  for (std::int64_t n = 1; n <= operations; ++n) {
    SCOPED_TRACE("operation " + std::to_string(n) + " of " + std::to_string(operations) + " fails");
    fs::remove_all(Root);
    fs::create_directory(Root);
    fs.ResetCount();
    // FailAt(n) makes the nth operation fail. The seam is set only around write(), so the cleanup
    // between runs is unaffected.
    fs.FailAt(n);
    SetFileSystem(&fs);
    const bool written = write();
    SetFileSystem(nullptr);
    if (!written) {
      // A failed export must leave the folder empty, spill file included.
      EXPECT_EQ(Names(), std::vector<std::string>{});
      continue;
    }
    EXPECT_EQ(Names(), (std::vector<std::string>{"Sách.dict.dz", "Sách.idx", "Sách.ifo", "Sách.syn"}));
    // "nhiễu" is stored as 'm', the noise and a NUL, which is noise + 2. "yên" is 'm', the 6 bytes
    // of "lặng" and a NUL, which is 8. "ồn" points at an existing word, so it goes to the .syn and
    // adds no text.
    EXPECT_EQ(Gunzip(Slurp(Root + "/Sách.dict.dz")).size(), noise.size() + 2 + 8);
  }
}

TEST_F(WriterFolder, AFileOfTheSetAlreadyThereIsNotReplacedAndNothingIsWritten) {
  std::ofstream(Root + "/Sách.idx") << "mine";
  std::ofstream(Root + "/Khác.dict.dz") << "mine";
  std::vector<TExportEntry> entries = {{"a", "b"}};
  std::string error;
  // One file of the set already existing stops the whole export before anything is written, as the
  // listing and the unchanged contents below show.
  EXPECT_FALSE(WriteStarDict(Root, "Sách", {"Sách", 'm', ""}, entries, error));
  EXPECT_NE(error.find("Sách.idx: exists already"), std::string::npos) << error;
  EXPECT_FALSE(WriteDictd(Root, "Khác", {"Khác", "", ""}, entries, error));
  EXPECT_NE(error.find("Khác.dict.dz: exists already"), std::string::npos) << error;
  EXPECT_EQ(Names(), (std::vector<std::string>{"Khác.dict.dz", "Sách.idx"}));
  EXPECT_EQ(Slurp(Root + "/Sách.idx"), "mine");
  EXPECT_EQ(Slurp(Root + "/Khác.dict.dz"), "mine");
}

// Writing into a folder that does not exist fails, and the error names the path.
TEST_F(WriterFolder, AMissingFolderIsAnError) {
  std::vector<TExportEntry> entries = {{"a", "b"}};
  std::string error;
  EXPECT_FALSE(WriteStarDict(Root + "/none", "x", {"x", 'm', ""}, entries, error));
  EXPECT_NE(error.find("none"), std::string::npos) << error;
}

TEST(DictdNumbers, Base64DigitsMostSignificantFirst) {
  // The digits A-Z, a-z, 0-9, + and / stand for 0 to 63, most significant first. 64 is 1·64+0,
  // giving "BA". 2^32 is 4·64^5, so 2^32+1 gives "EAAAAB".
  const std::pair<std::uint64_t, std::string> cases[] = {
      {0, "A"},
      {1, "B"},
      {25, "Z"},
      {26, "a"},
      {52, "0"},
      {62, "+"},
      {63, "/"},
      {64, "BA"},
      {4095, "//"},
      {4096, "BAA"},
      {(1ull << 32) + 1, "EAAAAB"},
  };
  for (const auto& [n, digits] : cases) EXPECT_EQ(DictdBase64(n), digits) << n;
}

TEST(DictdHeadwords, VietnameseCapitalsFoldToLowerCase) {
  // Capitals of any script with case, Greek and Cyrillic included, become lower case. Tab and
  // newline become spaces, and signs without case such as × stay.
  const std::pair<std::string, std::string> cases[] = {
      {"Đà Nẵng", "đà nẵng"},
      {"ĂN UỐNG", "ăn uống"},
      {"ƠI ƯA", "ơi ưa"},
      {"ỲỶỸỴÝ", "ỳỷỹỵý"},
      {"ÀÁÂÃÈÉÊÌÍÒÓÔÕÙÚ", "àáâãèéêìíòóôõùú"},
      {"ĨŨ", "ĩũ"},
      {"a\tb\nc", "a b c"},
      {"x×y", "x×y"},
      {"ΑΒΓ Дом", "αβγ дом"},
      {"abc-123", "abc-123"},
  };
  for (const auto& [word, headword] : cases) EXPECT_EQ(DictdHeadword(word), headword) << word;
}

// One line of a dictd .index: headword, offset and length in base 64, and an optional fourth
// column.
struct TIndexLine {
  std::string Headword;
  std::uint64_t Offset, Length;
  std::string Original;
};

// Reverses DictdBase64 by reading digits most significant first, so "BA" gives 1·64+0 = 64.
std::uint64_t FromBase64(const std::string& s) {
  static const std::string Digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::uint64_t n = 0;
  for (char c : s) n = n * 64 + Digits.find(c);
  return n;
}

std::vector<TIndexLine> ReadIndex(const std::string& index) {
  std::vector<TIndexLine> lines;
  std::istringstream in(index);
  std::string line;
  while (std::getline(in, line)) {
    // Splits at the first three tabs. With no third tab, t3 stays npos, the length runs to the end
    // of the line, and Original is empty.
    const std::size_t t1 = line.find('\t'), t2 = line.find('\t', t1 + 1), t3 = line.find('\t', t2 + 1);
    EXPECT_NE(t2, std::string::npos) << line;
    lines.push_back({line.substr(0, t1), FromBase64(line.substr(t1 + 1, t2 - t1 - 1)),
                     FromBase64(line.substr(t2 + 1, t3 == std::string::npos ? t3 : t3 - t2 - 1)),
                     t3 == std::string::npos ? std::string() : line.substr(t3 + 1)});
  }
  return lines;
}

TEST_F(WriterFolder, DictdIndexIsSortedByLowerCaseBytesAndPointsAtWordAndText) {
  const std::vector<TExportEntry> entries = {
      {"xin chào", "lời chào"}, {"Anh", "nước Anh"}, {"a-b", "gạch"}, {"Đi", "go\nđi"}, {"ăn", "eat"},
  };
  std::string error;
  // The writer adds five 00-database entries of its own, which the checks below count and read.
  ASSERT_TRUE(WriteDictd(Root, "Từ điển", {"Từ điển Việt", "", "Xuất từ tudien."}, entries, error)) << error;
  EXPECT_EQ(Names(), (std::vector<std::string>{"Từ điển.dict.dz", "Từ điển.index"}));
  const std::string dict = Gunzip(Slurp(Root + "/Từ điển.dict.dz"));
  const std::vector<TIndexLine> lines = ReadIndex(Slurp(Root + "/Từ điển.index"));
  std::map<std::string, std::string> at, original;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) {
      // A strict order by lower-cased bytes also means no headword appears twice.
      EXPECT_LT(lines[i - 1].Headword, lines[i].Headword);
    }
    ASSERT_LE(lines[i].Offset + lines[i].Length, dict.size());
    at[lines[i].Headword] = dict.substr(lines[i].Offset, lines[i].Length);
    original[lines[i].Headword] = lines[i].Original;
  }
  // The fourth column holds the word as it is, where the lower case differs.
  EXPECT_EQ(original, (std::map<std::string, std::string>{{"00-database-allchars", ""},
                                                          {"00-database-info", ""},
                                                          {"00-database-short", ""},
                                                          {"00-database-url", ""},
                                                          {"00-database-utf8", ""},
                                                          {"a-b", ""},
                                                          {"anh", "Anh"},
                                                          {"xin chào", ""},
                                                          {"ăn", ""},
                                                          {"đi", "Đi"}}));
  EXPECT_EQ(at["anh"], "Anh\nnước Anh\n");
  EXPECT_EQ(at["đi"], "Đi\ngo\nđi\n");
  EXPECT_EQ(at["a-b"], "a-b\ngạch\n");
  // Texts begin with their headword line. The short name is indented by five spaces, while the
  // info entry holds the given text alone.
  EXPECT_EQ(at["00-database-short"], "00-database-short\n     Từ điển Việt\n");
  EXPECT_EQ(at["00-database-url"], "00-database-url\n     unknown\n");
  EXPECT_EQ(at["00-database-info"], "Xuất từ tudien.\n");
  EXPECT_EQ(at.count("00-database-utf8"), 1u);
  EXPECT_EQ(at.count("00-database-allchars"), 1u);
  // The 5 entries passed in, plus the 5 00-database entries.
  EXPECT_EQ(lines.size(), entries.size() + 5);
}

struct THeadwordLineCase {
  std::string Word, Text;
  bool Needed;
};

// A text that begins with its word goes out as it is, unless its first line is the word
// but for capitals, which a reader takes for the headword line, or that of a synonym
// sharing the text.
TEST(DictdHeadwordLine, OnlyWhereTheTextDoesNotBeginWithItsWord) {
  // A word counts as beginning its text only when no letter follows it: "hack" in "hacker:" and
  // "cà" in "càng" still need the line. Leading spaces or an empty text need it too.
  for (const THeadwordLineCase& c : std::vector<THeadwordLineCase>{
           {"hacker", "Hacker\n  n. one who enjoys", true},
           {"flavoring", "Flavoring \\Fla\"vor*ing\\, n.", false},
           {"abasement", "ABASEMENT, n.  A decent and customary mental attitude", false},
           {"Nguyễn", "NGUYỄN (họ)", false},
           {"violin", "violin%%%fiddle\n  instrument", false},
           {"hacker", "hacker\n  n. one who enjoys", true},
           {"hacker", "hacker", true},
           {"hack", "hacker: one who hacks", true},
           {"cà", "càng", true},
           {"apple", "  n 1: fruit", true},
           {"apple", "", true},
       })
    EXPECT_EQ(NeedsHeadwordLine(c.Word, c.Text), c.Needed) << c.Word << " / " << c.Text;
  // FOLDOC's "baud\nbaud rate\n..." with "baud rate" a synonym of "baud".
  EXPECT_TRUE(NeedsHeadwordLine("baud", "baud rate\n\n   <unit> The unit", {"Baud Rate"}));
  // The synonym matters only when the first line equals it without regard to case. "bps" does not
  // match, and the text begins with "baud" followed by a space.
  EXPECT_FALSE(NeedsHeadwordLine("baud", "baud rate is a unit", {"bps"}));
}

// dictd texts as they came: each word's headword line written back where the import left
// it out, none where the text heads itself or is another word's text copied; a text that
// several words have is written once.
TEST_F(WriterFolder, DictdTextsGoOutAsTheyCame) {
  const std::vector<TExportEntry> entries = {
      {"baud", "baud rate\n\n   <unit> The unit"},
      {"ABASEMENT", "ABASEMENT, n.  A decent attitude."},
      {"Baker", "Baker \\Bak\"er\\, n.\n   One who bakes.\n\n   {A baker's dozen}, thirteen."},
      {"A baker's dozen", "Baker \\Bak\"er\\, n.\n   One who bakes.\n\n   {A baker's dozen}, thirteen."},
      {"ALgorIthmic ASsembly language", "ALIAS\n\n   <language> A variant of {BLISS}."},
      {"alias", "ALgorIthmic ASsembly language\nALIAS\n\n   <language> A variant of {BLISS}.\n\nalias\n   other"},
      {"Administrative Domain", "AD\n\n   <networking> Hosts."},
      {"AD", "Administrative Domain\nAD\n\n   <networking> Hosts."},
      {"copy", "the same text"},
      {"twin", "the same text"},
  };
  std::string error;
  // "baud rate" is passed as a synonym of "baud", which makes baud's first line look like a
  // headword line.
  ASSERT_TRUE(WriteDictd(Root, "d", {"D", "", ""}, entries, error, {{"baud rate", "baud"}})) << error;
  const std::string dict = Gunzip(Slurp(Root + "/d.dict.dz"));
  std::map<std::string, std::string> at;
  std::map<std::string, std::uint64_t> offset;
  for (const TIndexLine& l : ReadIndex(Slurp(Root + "/d.index"))) {
    at[l.Headword] = dict.substr(l.Offset, l.Length);
    offset[l.Headword] = l.Offset;
  }
  // The headword line is added because the first line is the synonym, and the synonym points at
  // that same text.
  EXPECT_EQ(at["baud"], "baud\nbaud rate\n\n   <unit> The unit\n");
  EXPECT_EQ(at["baud rate"], at["baud"]);
  EXPECT_EQ(at["abasement"], "ABASEMENT, n.  A decent attitude.\n");
  EXPECT_EQ(at["a baker's dozen"], at["baker"]);
  EXPECT_TRUE(at["baker"].starts_with("Baker \\Bak")) << at["baker"];
  EXPECT_TRUE(at["algorithmic assembly language"].starts_with("ALgorIthmic ASsembly language\nALIAS\n"));
  EXPECT_TRUE(at["alias"].starts_with("ALgorIthmic ASsembly language\nALIAS\n")) << at["alias"];
  // "AD"'s text already starts with the other word's line. Adding "Administrative Domain" before
  // that word's own text makes the two equal, so they share one place.
  EXPECT_TRUE(at["administrative domain"].starts_with("Administrative Domain\nAD\n")) << at["administrative domain"];
  EXPECT_EQ(at["ad"], at["administrative domain"]);
  // Equal texts that each get their own headword line become different texts, so each is written.
  EXPECT_EQ(at["copy"], "copy\nthe same text\n");
  EXPECT_EQ(at["twin"], "twin\nthe same text\n");
  // Written once, pointed at twice.
  EXPECT_EQ(offset["a baker's dozen"], offset["baker"]);
  EXPECT_EQ(dict.find("Baker \\Bak"), dict.rfind("Baker \\Bak"));
}

// A synonym points at its headword's text; one whose headword is not there has a text of
// its own. Links to words are {word} again.
TEST_F(WriterFolder, DictdSynonymsShareTheirHeadwordsText) {
  // "vi" and the bold "olin" both link to the word violin, and they come out as one {violin}. The
  // web link keeps only its text.
  rtf::TDocument linked;
  linked.Paragraphs.emplace_back();
  std::vector<rtf::TRun>& runs = linked.Paragraphs.back().Runs;
  runs.push_back({U"an instrument; see ", {}});
  runs.push_back({U"vi", {}});
  runs.back().Format.Link = WordLink("violin");
  runs.push_back({U"olin", {}});
  runs.back().Format.Bold = true;
  runs.back().Format.Link = WordLink("violin");
  runs.push_back({U" and ", {}});
  runs.push_back({U"elsewhere", {}});
  runs.back().Format.Link = "https://example.org/";
  const std::vector<TExportEntry> entries = {{"fiddle", PlainTextWithReferences(linked)}, {"Violin", "  a bowed instrument"}};
  // "Violin" and "violin" both find the entry "Violin", while "oud" has none.
  const std::vector<TDictdSynonym> synonyms = {{"vĩ cầm", "Violin"}, {"viola d'amore", "violin"}, {"lute", "oud"}};
  std::string error;
  ASSERT_TRUE(WriteDictd(Root, "s", {"S", "", ""}, entries, error, synonyms)) << error;
  const std::string dict = Gunzip(Slurp(Root + "/s.dict.dz"));
  std::map<std::string, std::string> at;
  for (const TIndexLine& l : ReadIndex(Slurp(Root + "/s.index"))) at[l.Headword] = dict.substr(l.Offset, l.Length);
  EXPECT_EQ(at["fiddle"], "fiddle\nan instrument; see {violin} and elsewhere\n");
  // The text begins with spaces, not with its word, so the headword line is added.
  EXPECT_EQ(at["violin"], "Violin\n  a bowed instrument\n");
  EXPECT_EQ(at["vĩ cầm"], at["violin"]);
  EXPECT_EQ(at["viola d'amore"], at["violin"]);
  // With no target entry, the synonym gets a text of its own that names the missing word.
  EXPECT_EQ(at["lute"], "lute\n→ see oud\n");
}

// Debian's dictzip reads a range of the file through the chunk table.
TEST_F(WriterFolder, DictzipReadsARangeThroughTheTable) {
  if (std::system("command -v dictzip >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "dictzip is not installed";
  }
  std::string text;
  for (int i = 0; i < 20000; ++i) text += "dòng " + std::to_string(i) + "\n";
  std::ofstream(Root + "/t.dict.dz", std::ios::binary) << DictzipBytes(text);
  const std::size_t start = 150000, size = 70000;  // across a chunk boundary
  // -s and -e give the start and the size of the range, which is read through the chunk table and
  // not by inflating the whole file.
  const std::string cmd = "dictzip -d -c -s " + std::to_string(start) + " -e " + std::to_string(size) + " '" + Root +
                          "/t.dict.dz' > '" + Root + "/range' 2>'" + Root + "/err'";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << Slurp(Root + "/err");
  EXPECT_EQ(Slurp(Root + "/range"), text.substr(start, size));
  const std::string list = "dictzip -l '" + Root + "/t.dict.dz' > '" + Root + "/list' 2>&1";
  ASSERT_EQ(std::system(list.c_str()), 0) << Slurp(Root + "/list");
  // The listing must name the file's type as dzip, which means the tool took the chunk table for a
  // valid one.
  EXPECT_NE(Slurp(Root + "/list").find("dzip"), std::string::npos) << Slurp(Root + "/list");
}

}  // namespace
}  // namespace tudien::formats
