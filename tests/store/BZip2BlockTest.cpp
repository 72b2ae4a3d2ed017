/*
 * Checks the store's bzip2 block functions against libbz2. CompressBlock returns a whole bzip2
 * stream whose level follows the text's length. It must match a plain library call byte for byte,
 * even when blocks of different sizes are compressed on several threads at once. DecompressBlock
 * fills `out` and returns false when the text would pass its limit, ignores bytes after the end
 * marker, and throws EBZDecompressionError for a damaged stream.
 */
#include <bzlib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <thread>
#include <vector>

#include "LibBZip2.h"
#include "store/BZip2Block.h"

namespace tudien {
namespace {

// Deterministic text of exactly n bytes made of numbered lines; for example i = 1 gives "to dien
// 31\n", and the last line is cut to fit.
std::string Sample(std::size_t n) {
  std::string s;
  for (std::size_t i = 0; s.size() < n; ++i) s += "to dien " + std::to_string(i * 31 % 977) + '\n';
  s.resize(n);
  return s;
}

TEST(BZip2Block, RoundTrips) {
  // The block size grows with the text; any bzip2 reader takes each.
  for (auto [n, header] : {std::pair<std::size_t, const char*>{0, "BZh1"}, {1, "BZh1"}, {1000, "BZh1"},
                           {300000, "BZh4"}, {2000000, "BZh9"}}) {
    std::string text = Sample(n), out;
    std::string block = CompressBlock(text);
    // The fourth byte is the level digit: 300000 / 100000 + 1 gives 4, and 2,000,000 bytes are
    // capped at 9.
    EXPECT_EQ(block.substr(0, 4), header);
    ASSERT_TRUE(DecompressBlock(block, out, n));
    EXPECT_EQ(out, text);
  }
}

// At the block size the store uses: 100k per started 100,000 bytes, up to 900k.
std::string PlainBZ2(const std::string& text) {
  // For example 99999 bytes give level 1, exactly 100000 give level 2, and 250000 give 250000 /
  // 100000 + 1 = 3.
  return LibCompress(text, static_cast<int>(std::min<std::size_t>(9, text.size() / 100000 + 1)));
}

// Working memory that streams reuse changes no byte: blocks of every size, one after the
// other so that the memory grows and shrinks between them, with decompressions between,
// and on several threads at once, are those of plain library calls.
TEST(BZip2Block, BlocksAreThoseOfPlainLibraryCalls) {
  // Sizes on both sides of a 100,000-byte step, ordered so that large and small levels alternate.
  const std::vector<std::size_t> sizes = {0, 1, 700, 99999, 100000, 250000, 5, 850000, 40, 3000, 1};
  std::vector<std::string> texts;
  std::uint32_t seed = 1;
  for (std::size_t size : sizes) {
    // Words of a few letters drawn at random: text that compresses as a dictionary's does.
    std::string t;
    while (t.size() < size) {
      // A linear congruential step. The top four bits pick a run of 2 to 7 copies of one letter,
      // and about one word in eleven ends with a newline.
      seed = seed * 1664525u + 1013904223u;
      t.append(2 + (seed >> 28) % 6, static_cast<char>('a' + (seed >> 8) % 26));
      t += (seed >> 16) % 11 ? ' ' : '\n';
    }
    t.resize(size);
    texts.push_back(std::move(t));
  }
  std::vector<std::string> expected;
  for (const std::string& t : texts) expected.push_back(PlainBZ2(t));
  auto check = [&](std::size_t shift) {
    std::string out;
    for (std::size_t n = 0; n < texts.size(); ++n) {
      // Each caller starts at a different text, so the threads with shifts 5 and 10 and the main
      // thread with shift 7 compress different sizes at the same moment.
      const std::size_t i = (n + shift) % texts.size();
      std::string block = CompressBlock(texts[i]);
      EXPECT_EQ(block, expected[i]) << "text of " << texts[i].size() << " bytes";
      EXPECT_TRUE(DecompressBlock(block, out, texts[i].size()));
      EXPECT_EQ(out, texts[i]);
    }
  };
  check(0);
  std::vector<std::thread> threads;
  for (std::size_t t = 1; t <= 2; ++t) threads.emplace_back(check, t * 5);
  check(7);
  for (std::thread& t : threads) t.join();
}

TEST(BZip2Block, StopsAtTheLimitInsteadOfGrowing) {
  // A few dozen bytes that would decompress to 50 MB.
  std::string block = CompressBlock(std::string(50'000'000, 'a')), out;
  EXPECT_LT(block.size(), 100u);
  // Refused at a limit of 1,000,000 bytes, and `out` is left empty.
  EXPECT_FALSE(DecompressBlock(block, out, 1'000'000));
  EXPECT_TRUE(out.empty());
  std::string exact = CompressBlock(std::string(1000, 'b'));
  // The limit is inclusive: 1000 bytes fit a limit of 1000 but not a limit of 999.
  EXPECT_TRUE(DecompressBlock(exact, out, 1000));
  EXPECT_FALSE(DecompressBlock(exact, out, 999));
}

TEST(BZip2Block, IgnoresBytesAfterTheEndMarker) {
  std::string block = CompressBlock("abc") + "trailing", out;
  ASSERT_TRUE(DecompressBlock(block, out, 100));
  EXPECT_EQ(out, "abc");
}

// One way to spoil a block: a name for the test and a function that turns the good block into the
// damaged one.
struct TDamage {
  const char* Name;
  std::string (*Make)(std::string block);
};

class DamagedBlock : public ::testing::TestWithParam<TDamage> {};

TEST_P(DamagedBlock, RaisesDecompressionError) {
  std::string block = GetParam().Make(CompressBlock(Sample(5000))), out;
  // Each damage must surface as the exception rather than as false, since the limit here is far
  // above the 5000-byte text.
  EXPECT_THROW(DecompressBlock(block, out, 1'000'000), EBZDecompressionError);
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedBlock,
                         ::testing::Values(TDamage{"CutShort", [](std::string b) { return b.substr(0, b.size() / 2); }},
                                           TDamage{"NoEndMarker",
                                                   [](std::string b) { return b.substr(0, b.size() - 6); }},
                                           TDamage{"Empty", [](std::string) { return std::string(); }},
                                           TDamage{"HeaderOnly", [](std::string b) { return b.substr(0, 4); }},
                                           TDamage{"BadMagic", [](std::string b) { return "XX" + b.substr(2); }},
                                           TDamage{"FlippedCrc",
                                                   [](std::string b) {
                                                     // Byte 12 lies in the first block's checksum, after
                                                     // the 4-byte header and the 6-byte block marker.
                                                     b[12] ^= 0x55;
                                                     return b;
                                                   }},
                                           TDamage{"FlippedData",
                                                   [](std::string b) {
                                                     // One bit in the middle of the compressed data.
                                                     b[b.size() / 2] ^= 0x10;
                                                     return b;
                                                   }}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(BZip2Block, ErrorsCarryTheirNumberAndFamily) {
  std::string out;
  try {
    // Twenty bytes stop inside the stream; libbz2 reports this as -7, an unexpected end of input,
    // and catching the base type shows the error belongs to the EBZip2Error family.
    DecompressBlock(CompressBlock("abc").substr(0, 20), out, 100);
    FAIL();
  } catch (const EBZip2Error& e) {
    EXPECT_EQ(e.Code(), -7);
    EXPECT_STREQ(e.what(), "error -7");
  }
  // Messages are fixed as given: a positive code on the base type and a negative code on the
  // compression type.
  EXPECT_STREQ(EBZip2Error(1001).what(), "Compression Error 1001");
  EXPECT_STREQ(EBZCompressionError(-2).what(), "error -2");
}

}  // namespace
}  // namespace tudien
