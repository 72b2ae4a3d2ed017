/*
 * Computes a keyed 64-bit digest. The 16-byte key is read as two little-endian words that seed
 * four state words. Each whole 8-byte block of the message is mixed in with two rounds, and the
 * leftover bytes plus the length's low byte form one more block before four closing rounds.
 * KeyFromHex makes such a key from 32 hex digits, and KeyedDigestHex prints the digest as 16
 * lowercase hex digits.
 */
#include "search/KeyedDigest.h"

#include <bit>
#include <cstdio>
#include <cstring>

namespace tudien::search {

namespace {

std::uint64_t LoadLe64(const unsigned char* p) {
  std::uint64_t v = 0;
  // Byte 7 goes in first and p[0] ends lowest, so bytes 01 02 00 00 00 00 00 00 give 0x0201.
  for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

struct TState {
  std::uint64_t V0, V1, V2, V3;
  void Round() {
    V0 += V1;
    V1 = std::rotl(V1, 13);
    V1 ^= V0;
    V0 = std::rotl(V0, 32);
    V2 += V3;
    V3 = std::rotl(V3, 16);
    V3 ^= V2;
    V0 += V3;
    V3 = std::rotl(V3, 21);
    V3 ^= V0;
    V2 += V1;
    V1 = std::rotl(V1, 17);
    V1 ^= V2;
    V2 = std::rotl(V2, 32);
  }
  void Take(std::uint64_t m) {
    V3 ^= m;
    Round();
    Round();
    V0 ^= m;
  }
};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::uint64_t SipHash24(const unsigned char (&key)[16], std::string_view message) {
  const std::uint64_t k0 = LoadLe64(key), k1 = LoadLe64(key + 8);
  TState s{k0 ^ 0x736f6d6570736575ull, k1 ^ 0x646f72616e646f6dull, k0 ^ 0x6c7967656e657261ull,
           k1 ^ 0x7465646279746573ull};
  const auto* bytes = reinterpret_cast<const unsigned char*>(message.data());
  const std::size_t whole = message.size() / 8 * 8;
  for (std::size_t i = 0; i < whole; i += 8) s.Take(LoadLe64(bytes + i));
  // For an 11-byte message, whole is 8, the top byte holds 11 and bytes 8 to 10 fill the three
  // lowest bytes.
  std::uint64_t last = static_cast<std::uint64_t>(message.size() & 0xff) << 56;
  for (std::size_t i = whole; i < message.size(); ++i) last |= static_cast<std::uint64_t>(bytes[i]) << (8 * (i - whole));
  s.Take(last);
  s.V2 ^= 0xff;
  for (int i = 0; i < 4; ++i) s.Round();
  return s.V0 ^ s.V1 ^ s.V2 ^ s.V3;
}

std::optional<std::string> KeyFromHex(std::string_view hex) {
  if (hex.size() != 32) return std::nullopt;
  std::string key(16, '\0');
  for (std::size_t i = 0; i < 16; ++i) {
    const int high = HexDigit(hex[2 * i]), low = HexDigit(hex[2 * i + 1]);
    // Any character that is not a hex digit, upper or lower case, makes the whole key fail.
    if (high < 0 || low < 0) return std::nullopt;
    key[i] = static_cast<char>(high * 16 + low);
  }
  return key;
}

std::string KeyedDigestHex(const std::string& key, std::string_view message) {
  unsigned char k[16] = {};
  // A key shorter than 16 bytes is padded with zeros; a longer one is cut to 16.
  std::memcpy(k, key.data(), std::min<std::size_t>(key.size(), sizeof k));
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(SipHash24(k, message)));
  return hex;
}

}  // namespace tudien::search
