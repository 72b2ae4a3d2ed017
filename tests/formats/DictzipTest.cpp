// The data file reader: dictzip chunks read at random, gzip without a chunk table,
// plain files, and damaged files that fail with the reason instead of wrong bytes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "ReaderFixtures.h"
#include "formats/Dictzip.h"

namespace tudien::formats {
namespace {

using namespace fixtures;

// Reads across chunk borders, backwards and forwards, from the first and last byte.
const std::vector<std::pair<std::uint64_t, std::uint32_t>> Reads = {
    {0, 1}, {0, 1000}, {999, 2}, {5000, 3000}, {1500, 10}, {9999, 1}, {0, 10000}, {4321, 0}, {7000, 2999}, {10, 1},
};

void ExpectReads(TDictzipFile& file, const std::string& data) {
  ASSERT_EQ(file.Size(), data.size());
  std::string out, error;
  for (auto [offset, size] : Reads) {
    ASSERT_TRUE(file.Read(offset, size, out, error)) << offset << " " << size << ": " << error;
    EXPECT_EQ(out, data.substr(offset, size)) << offset << " " << size;
  }
  EXPECT_TRUE(file.Verify(error)) << error;
}

struct TKindCase {
  const char* Name;
  std::function<std::string(const std::string&)> Make;
  TDictzipFile::TKind Kind;
};

class DictzipKinds : public testing::TestWithParam<TKindCase> {};

TEST_P(DictzipKinds, ReadsAnyRangeInAnyOrder) {
  TTempFolder t;
  const std::string data = SampleText(10000);
  WriteFile(t.Path + "/d.dz", GetParam().Make(data));
  TDictzipFile file;
  std::string error;
  ASSERT_TRUE(file.Open(t.Path + "/d.dz", error)) << error;
  EXPECT_EQ(file.Kind(), GetParam().Kind);
  ExpectReads(file, data);
}

INSTANTIATE_TEST_SUITE_P(
    Files, DictzipKinds,
    testing::Values(
        TKindCase{"Chunks", [](const std::string& d) { return DictzipBytes(d, 1000); }, TDictzipFile::TKind::Dictzip},
        TKindCase{"OddChunks", [](const std::string& d) { return DictzipBytes(d, 777, "d.txt"); },
                  TDictzipFile::TKind::Dictzip},
        TKindCase{"OneChunk", [](const std::string& d) { return DictzipBytes(d, 60000); },
                  TDictzipFile::TKind::Dictzip},
        TKindCase{"Gzip", [](const std::string& d) { return GzipBytes(d); }, TDictzipFile::TKind::Gzip},
        TKindCase{"GzipMembers",
                  [](const std::string& d) { return GzipBytes(d.substr(0, 3333)) + GzipBytes(d.substr(3333)); },
                  TDictzipFile::TKind::Gzip},
        TKindCase{"Plain", [](const std::string& d) { return d; }, TDictzipFile::TKind::Plain}),
    [](const auto& info) { return info.param.Name; });

TEST(Dictzip, ReadsWhatDebiansDictzipWrites) {
  if (std::system("command -v dictzip >/dev/null 2>&1") != 0) GTEST_SKIP() << "dictzip is not installed";
  TTempFolder t;
  // Several of dictzip's chunks (about 58 KB each).
  const std::string data = SampleText(300000);
  WriteFile(t.Path + "/d", data);
  ASSERT_EQ(std::system(("dictzip '" + t.Path + "/d'").c_str()), 0);
  TDictzipFile file;
  std::string error, out;
  ASSERT_TRUE(file.Open(t.Path + "/d.dz", error)) << error;
  EXPECT_EQ(file.Kind(), TDictzipFile::TKind::Dictzip);
  ASSERT_EQ(file.Size(), data.size());
  for (std::uint64_t offset : {250000ull, 0ull, 58000ull, 299990ull, 116000ull, 57000ull}) {
    ASSERT_TRUE(file.Read(offset, 10, out, error)) << error;
    EXPECT_EQ(out, data.substr(offset, 10));
  }
  ASSERT_TRUE(file.Read(0, 300000, out, error)) << error;
  EXPECT_EQ(out, data);
  EXPECT_TRUE(file.Verify(error)) << error;
}

TEST(Dictzip, RefusesARangePastTheEnd) {
  TTempFolder t;
  WriteFile(t.Path + "/d.dz", DictzipBytes(SampleText(5000), 1000));
  TDictzipFile file;
  std::string error, out;
  ASSERT_TRUE(file.Open(t.Path + "/d.dz", error)) << error;
  for (auto [offset, size] : std::vector<std::pair<std::uint64_t, std::uint32_t>>{
           {5000, 1}, {4999, 2}, {UINT64_MAX, 2}, {1, UINT32_MAX}, {6000, 0}}) {
    EXPECT_FALSE(file.Read(offset, size, out, error)) << offset;
    EXPECT_NE(error.find("past the end"), std::string::npos) << error;
  }
}

// How a damaged file shows: at Open, or at the first read of the bad part (the CRC, at the
// read of the last chunk when all were read in order).
enum class TWhen { Open, Read };

struct TDamage {
  const char* Name;
  std::function<std::string()> Make;
  TWhen When;
  const char* Message;
};

const std::string Data = SampleText(5000);
std::string Dz() { return DictzipBytes(Data, 1000); }
std::string Changed(std::string s, std::size_t at, char c) {
  s.replace(at, 1, 1, c);
  return s;
}

class DictzipDamage : public testing::TestWithParam<TDamage> {};

TEST_P(DictzipDamage, FailsWithTheReason) {
  TTempFolder t;
  WriteFile(t.Path + "/d.dz", GetParam().Make());
  TDictzipFile file;
  std::string error, out;
  bool ok = file.Open(t.Path + "/d.dz", error);
  if (GetParam().When == TWhen::Open) {
    EXPECT_FALSE(ok);
  } else {
    ASSERT_TRUE(ok) << error;
    // Every chunk in order, as an import reads them.
    bool read = true;
    for (std::uint64_t at = 0; read && at < file.Size(); at += 500)
      read = file.Read(at, static_cast<std::uint32_t>(std::min<std::uint64_t>(500, file.Size() - at)), out, error);
    EXPECT_FALSE(read);
  }
  EXPECT_NE(error.find(GetParam().Message), std::string::npos) << error;
  EXPECT_EQ(error.rfind("d.dz: ", 0), 0u) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Files, DictzipDamage,
    testing::Values(
        TDamage{"CutInHeader", [] { return Dz().substr(0, 15); }, TWhen::Open, "cut off"},
        TDamage{"CutInData", [] { return Dz().substr(0, Dz().size() - 200); }, TWhen::Open, "cut off"},
        TDamage{"CutInTrailer", [] { return Dz().substr(0, Dz().size() - 3); }, TWhen::Open, "cut off"},
        TDamage{"WrongMethod", [] { return Changed(Dz(), 2, 7); }, TWhen::Open, "compression method"},
        TDamage{"ReservedFlags", [] { return Changed(Dz(), 3, '\x24'); }, TWhen::Open, "reserved"},
        TDamage{"TableVersion", [] { return Changed(Dz(), 16, 2); }, TWhen::Open, "version"},
        TDamage{"ZeroChunkLength", [] { return Changed(Changed(Dz(), 18, 0), 19, 0); }, TWhen::Open, "chunk length 0"},
        TDamage{"TrailerSize", [] { return Changed(Dz(), Dz().size() - 3, 9); }, TWhen::Open, "size in its trailer"},
        // A deflate block of the reserved type at the start of chunk 3.
        TDamage{"BadChunk",
                [] {
                  std::string s = Dz();
                  std::size_t at = DictzipDataStart(5);
                  for (int c = 0; c < 2; ++c) at += static_cast<unsigned char>(s[22 + 2 * c]) | s[23 + 2 * c] << 8;
                  return Changed(s, at, '\xFF');
                },
                TWhen::Read, "chunk 3 of 5 is damaged"},
        TDamage{"TableTooLong", [] { return Changed(Dz(), 20, '\xC8'); }, TWhen::Open, "do not fit"},
        TDamage{"BadCrc", [] { return Changed(Dz(), Dz().size() - 8, '\x55'); }, TWhen::Read, "CRC"},
        TDamage{"GzipBadCrc",
                [] {
                  std::string s = GzipBytes(Data);
                  return Changed(s, s.size() - 8, static_cast<char>(s[s.size() - 8] ^ 1));
                },
                TWhen::Open, "damaged compressed data"},
        TDamage{"GzipCut", [] { return GzipBytes(Data).substr(0, 100); }, TWhen::Open, "cut off"},
        TDamage{"GzipBadData", [] { return Changed(GzipBytes(Data), 10, '\xFF'); }, TWhen::Open, "damaged"}),
    [](const auto& info) { return info.param.Name; });

TEST(Dictzip, VerifyFindsABadCrcWhenTheChunksWereReadOutOfOrder) {
  TTempFolder t;
  std::string s = Dz();
  s[s.size() - 8] ^= 1;
  WriteFile(t.Path + "/d.dz", s);
  TDictzipFile file;
  std::string error, out;
  ASSERT_TRUE(file.Open(t.Path + "/d.dz", error)) << error;
  ASSERT_TRUE(file.Read(4990, 10, out, error)) << error;
  ASSERT_TRUE(file.Read(10, 2000, out, error)) << error;
  EXPECT_FALSE(file.Verify(error));
  EXPECT_EQ(error, "d.dz: damaged compressed data (the CRC does not match the data)");
  EXPECT_FALSE(file.Read(4990, 10, out, error));
}

// A small file that inflates to much: refused as soon as it passes the limit, the limit
// named, whatever its kind.
TEST(Dictzip, RefusesDataPastItsLimit) {
  TTempFolder t;
  const std::string path = t.Path + "/big.dz";
  const struct {
    const char* Name;
    std::string Bytes;
    std::uint64_t MaxSize, MaxWhole;
    const char* Error;
  } cases[] = {
      {"gzip", GzipOfZeros(64 << 20), 1 << 20, UINT64_MAX,
       "big.dz: the uncompressed data is larger than the limit of 1048576 bytes"},
      {"gzip held whole", GzipOfZeros(64 << 20), UINT64_MAX, 2 << 20,
       "big.dz: the uncompressed data is larger than the limit of 2097152 bytes"},
      {"dictzip", DictzipBytes(std::string(5000, 'x')), 4000, UINT64_MAX,
       "big.dz: the uncompressed data of 5000 bytes is larger than the limit of 4000 bytes"},
      {"plain", std::string(5000, 'x'), 4000, UINT64_MAX, "big.dz: too large (5000 bytes, the limit is 4000)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    WriteFile(path, c.Bytes);
    TDictzipFile file;
    std::string error;
    EXPECT_FALSE(file.Open(path, error, c.MaxSize, c.MaxWhole));
    EXPECT_EQ(error, c.Error);
    // A chunk table is read at random and costs nothing whole.
    if (std::string_view(c.Name) == "dictzip") {
      EXPECT_TRUE(file.Open(path, error, UINT64_MAX, 1)) << error;
    }
  }
}

// The whole data of a gzip file goes where TMPDIR says.
TEST(Dictzip, InflatesIntoTheFolderOfTmpdir) {
  TTempFolder t;
  const std::string path = t.Path + "/d.gz";
  const std::string data = SampleText(10000);
  WriteFile(path, GzipBytes(data));
  const char* before = std::getenv("TMPDIR");
  const std::string saved = before ? before : "";
  std::string error;
  setenv("TMPDIR", (t.Path + "/none").c_str(), 1);
  TDictzipFile missing;
  EXPECT_FALSE(missing.Open(path, error));
  EXPECT_NE(error.find("d.gz: cannot make a temporary file"), std::string::npos) << error;
  setenv("TMPDIR", t.Path.c_str(), 1);
  TDictzipFile file;
  EXPECT_TRUE(file.Open(path, error)) << error;
  if (before)
    setenv("TMPDIR", saved.c_str(), 1);
  else
    unsetenv("TMPDIR");
  ExpectReads(file, data);
}

// An index sorted another way than the data comes back to chunks long gone from the
// cache: the data is then decompressed once, whole, instead of chunk by chunk over and
// over. Where no temporary file can be made, the reads go on chunk by chunk.
TEST(Dictzip, ReadsInScatteredOrderDecompressEachChunkAFewTimesAtMost) {
  TTempFolder t;
  constexpr std::uint32_t Chunks = 200, Length = 1000;
  const std::string data = SampleText(Chunks * Length);
  WriteFile(t.Path + "/d.dz", DictzipBytes(data, Length));
  const char* before = std::getenv("TMPDIR");
  const std::string saved = before ? before : "";
  for (bool spills : {true, false}) {
    SCOPED_TRACE(spills ? "temporary file" : "no temporary file");
    setenv("TMPDIR", (t.Path + (spills ? "" : "/none")).c_str(), 1);
    TDictzipFile file;
    std::string error, out;
    ASSERT_TRUE(file.Open(t.Path + "/d.dz", error)) << error;
    // Three passes, each striding through the chunks as an alphabetical index does
    // through data grouped by another key.
    for (int pass = 0; pass < 3; ++pass)
      for (std::uint32_t i = 0; i < Chunks; ++i) {
        const std::uint64_t offset = (i * 37 % Chunks) * Length + 990;
        const std::uint32_t size = offset + 30 <= data.size() ? 30 : 5;
        ASSERT_TRUE(file.Read(offset, size, out, error)) << offset << ": " << error;
        ASSERT_EQ(out, data.substr(offset, size)) << offset;
      }
    EXPECT_TRUE(file.Verify(error)) << error;
    if (spills)
      EXPECT_LE(file.ChunksInflated(), 2u * Chunks);
    else
      EXPECT_GT(file.ChunksInflated(), 3u * Chunks);
  }
  if (before)
    setenv("TMPDIR", saved.c_str(), 1);
  else
    unsetenv("TMPDIR");
}

// Damage found while the whole data is decompressed is reported as before: by the read
// that needs the chunk, or by Verify for the CRC.
TEST(Dictzip, ScatteredReadsOfADamagedFileFailWithTheReason) {
  TTempFolder t;
  constexpr std::uint32_t Chunks = 200, Length = 1000;
  const std::string data = SampleText(Chunks * Length);
  std::string bytes = DictzipBytes(data, Length);
  bytes[bytes.size() - 8] ^= 1;
  WriteFile(t.Path + "/d.dz", bytes);
  TDictzipFile file;
  std::string error, out;
  ASSERT_TRUE(file.Open(t.Path + "/d.dz", error)) << error;
  bool failed = false;
  for (int pass = 0; pass < 3 && !failed; ++pass)
    for (std::uint32_t i = 0; i < Chunks && !failed; ++i)
      failed = !file.Read((i * 37 % Chunks) * Length, 10, out, error);
  if (!failed) {
    EXPECT_FALSE(file.Verify(error));
  }
  EXPECT_EQ(error, "d.dz: damaged compressed data (the CRC does not match the data)");
}

TEST(Dictzip, RefusesAFifoWithoutWaitingForAWriter) {
  TTempFolder t;
  MakeFifo(t.Path + "/d.dz");
  TDictzipFile file;
  std::string error;
  EXPECT_FALSE(file.Open(t.Path + "/d.dz", error));
  EXPECT_EQ(error, "d.dz: not a regular file (a FIFO)");
}

}  // namespace
}  // namespace tudien::formats
