// The numbers of the peers' index files as the tests write them: StarDict's big-endian
// offsets and sizes, dictd's base-64 digits.
#pragma once

#include <cstdint>
#include <string>

namespace tudien {

inline std::string BigEndian(std::uint64_t value, int bytes) {
  std::string out;
  for (int i = bytes - 1; i >= 0; --i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
  return out;
}

inline std::string Base64Number(std::uint64_t value) {
  static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  do {
    out.insert(out.begin(), digits[value % 64]);
    value /= 64;
  } while (value);
  return out;
}

}  // namespace tudien
