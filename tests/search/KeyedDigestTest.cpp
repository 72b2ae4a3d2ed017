// The keyed digest against the published test vectors of SipHash-2-4 (key 00 01 .. 0f,
// messages 00 01 .. of each length).
#include <gtest/gtest.h>

#include "search/KeyedDigest.h"

namespace tudien::search {
namespace {

// The key is the bytes 0 to 15, and each message is the first Length bytes of 0, 1, 2 … 63.
// Lengths 7, 8 and 15 fall on either side of SipHash's eight-byte word, and 63 leaves a partial
// last word.
TEST(KeyedDigest, PublishedVectors) {
  unsigned char key[16];
  for (int i = 0; i < 16; ++i) key[i] = static_cast<unsigned char>(i);
  std::string message;
  for (int i = 0; i < 64; ++i) message.push_back(static_cast<char>(i));
  const struct {
    std::size_t Length;
    std::uint64_t Digest;
  } vectors[] = {{0, 0x726fdb47dd0e0e31ull}, {1, 0x74f839c593dc67fdull}, {7, 0xab0200f58b01d137ull},
                 {8, 0x93f5f5799a932462ull}, {15, 0xa129ca6149be45e5ull}, {63, 0x958a324ceb064572ull}};
  // Streaming the length names the failing vector.
  for (const auto& v : vectors) EXPECT_EQ(SipHash24(key, std::string_view(message).substr(0, v.Length)), v.Digest) << v.Length;
}

TEST(KeyedDigest, KeysAreThirtyTwoHexDigits) {
  // value_or("x") turns a rejected key into a plain mismatch rather than an empty-optional access.
  EXPECT_EQ(KeyFromHex("000102030405060708090a0b0c0d0e0f").value_or("x"),
            std::string("\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f", 16));
  for (const char* bad : {"", "0001", "000102030405060708090a0b0c0d0e0g", "process 1234567890abcdef1234567"})
    EXPECT_FALSE(KeyFromHex(bad)) << bad;
  // Capital hex digits are accepted too, and the digest comes back as sixteen small hex digits.
  const std::string key = *KeyFromHex("000102030405060708090A0B0C0D0E0F");
  EXPECT_EQ(KeyedDigestHex(key, ""), "726fdb47dd0e0e31");
}

}  // namespace
}  // namespace tudien::search
