#include <bzlib.h>
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "LibBZip2.h"
#include "store/BZip2Decoder.h"

namespace tudien {
namespace {

// libbz2's reading, or nothing when it refuses the stream or the text passes `limit`.
std::optional<std::string> LibDecompress(const std::string& stream, std::size_t limit) {
  std::string out(limit + 1, '\0');
  unsigned size = static_cast<unsigned>(out.size());
  if (BZ2_bzBuffToBuffDecompress(out.data(), &size, const_cast<char*>(stream.data()),
                                 static_cast<unsigned>(stream.size()), 0, 0) != BZ_OK ||
      size > limit)
    return std::nullopt;
  out.resize(size);
  return out;
}

std::uint32_t Next(std::uint32_t& seed) { return seed = seed * 1664525u + 1013904223u; }

// Texts that reach every part of a stream: runs at and around the lengths where the
// runs of four and their count begin and end, every byte value, bytes whose counts fall
// off steeply so that some codes are longer than one table look-up, text like a
// dictionary's, and texts of several blocks.
std::vector<std::pair<std::string, std::string>> Texts() {
  std::vector<std::pair<std::string, std::string>> texts = {{"empty", ""}, {"one byte", "a"}};
  for (std::size_t run : {3u, 4u, 5u, 8u, 258u, 259u, 260u, 261u, 1000u})
    texts.emplace_back("run of " + std::to_string(run), "x" + std::string(run, 'a') + "y" + std::string(run, 'a'));
  texts.emplace_back("four alike at the end", "abcdddd");
  std::string all;
  for (int round = 0; round < 3; ++round)
    for (int b = 0; b < 256; ++b) all += static_cast<char>(round == 1 ? 255 - b : b);
  texts.emplace_back("every byte", all);
  std::uint32_t seed = 7;
  std::string steep;
  for (int i = 0; i < 200000; ++i) {
    // Byte k about half as often as byte k-1: codes up to the longest.
    const std::uint32_t r = Next(seed);
    steep += static_cast<char>(std::countr_zero(r | 0x80000000u) * 7 + (r >> 29));
  }
  texts.emplace_back("steep counts", steep);
  std::string words;
  while (words.size() < 50000) {
    words.append(2 + Next(seed) % 7, static_cast<char>('a' + Next(seed) % 26));
    words += Next(seed) % 9 ? ' ' : '\n';
  }
  texts.emplace_back("words", words);
  std::string noise;
  for (int i = 0; i < 30000; ++i) noise += static_cast<char>(Next(seed) >> 24);
  texts.emplace_back("noise", noise);
  std::string blocks;
  while (blocks.size() < 2'300'000)
    blocks += words.substr(Next(seed) % 40000, 5000) + std::string(Next(seed) % 300, 'z');
  texts.emplace_back("several blocks", blocks);
  return texts;
}

TEST(BZip2Decoder, ReadsWhatLibbz2WritesAtEveryLevel) {
  for (const auto& [name, text] : Texts()) {
    for (int level : {1, 5, 9}) {
      if (text.size() > 300000 && level == 5) continue;  // the other two cover several blocks
      const std::string stream = LibCompress(text, level);
      std::string out;
      ASSERT_TRUE(bz2::DecodeStream(stream, out, text.size())) << name << " at level " << level;
      EXPECT_TRUE(out == text) << name << " at level " << level;
      EXPECT_TRUE(bz2::DecodeStream(stream + "after the end", out, SIZE_MAX)) << name;
      if (!text.empty()) {
        EXPECT_FALSE(bz2::DecodeStream(stream, out, text.size() - 1)) << name;
      }
    }
  }
}

// A few dozen bytes that say 50 MB: refused at the limit, before the memory is taken.
TEST(BZip2Decoder, StopsAtTheLimitBeforeGrowing) {
  const std::string stream = LibCompress(std::string(50'000'000, 'a'), 9);
  std::string out;
  EXPECT_FALSE(bz2::DecodeStream(stream, out, 1'000'000));
  EXPECT_LT(out.capacity(), 4'000'000u);
}

// Whatever damage is done to a stream, the reader either declines it or reads exactly
// what libbz2 reads: every bit flipped in turn, and every length cut short.
TEST(BZip2Decoder, DamagedStreamsAreDeclinedOrReadAsLibbz2Reads) {
  std::string text;
  for (int i = 0; i < 400; ++i) text += "tu " + std::to_string(i * 37 % 101) + (i % 7 ? " " : "aaaaaa\n");
  const std::string stream = LibCompress(text, 1);
  std::size_t accepted = 0;
  auto check = [&](const std::string& damaged, const std::string& what) {
    std::string out;
    if (!bz2::DecodeStream(damaged, out, 100000)) return;
    ++accepted;
    const std::optional<std::string> expected = LibDecompress(damaged, 100000);
    ASSERT_TRUE(expected) << what;
    EXPECT_TRUE(out == *expected) << what;
  };
  for (std::size_t bit = 0; bit < stream.size() * 8; ++bit) {
    std::string damaged = stream;
    damaged[bit / 8] = static_cast<char>(damaged[bit / 8] ^ (0x80 >> bit % 8));
    check(damaged, "bit " + std::to_string(bit));
  }
  for (std::size_t cut = 0; cut < stream.size(); ++cut) check(stream.substr(0, cut), "cut at " + std::to_string(cut));
  // The only flips a stream survives: its level to another level (three of them), and the
  // padding after its end marker.
  EXPECT_LE(accepted, 3u + 7u);
}

// Streams that no libbz2 writes, declined for libbz2 to judge.
TEST(BZip2Decoder, DeclinesWhatItDoesNotKnow) {
  std::string out;
  const std::string stream = LibCompress("abcabcabc", 9);
  std::string randomised = stream;
  randomised[14] = static_cast<char>(randomised[14] | 0x80);  // the first bit after the block's checksum
  for (const std::string& s : {std::string(), std::string("BZh0") + stream.substr(4), std::string("BZh") + "x",
                               randomised, stream.substr(0, stream.size() - 1)})
    EXPECT_FALSE(bz2::DecodeStream(s, out, 1000));
}

}  // namespace
}  // namespace tudien
