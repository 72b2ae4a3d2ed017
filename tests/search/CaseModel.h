// Capitals and small letters of the Latin blocks that Vietnamese uses, by Unicode's rules:
// the tests' own model of case, knowing nothing of the one-byte code or its folding.
#pragma once

namespace tudien::search::test {

inline char32_t ModelUpper(char32_t c) {
  if (c >= U'a' && c <= U'z') return c - 0x20;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;
  if ((c >= 0x100 && c <= 0x17F) || (c >= 0x1EA0 && c <= 0x1EF9)) return c & 1 ? c - 1 : c;
  if (c == 0x1A1 || c == 0x1B0) return c - 1;  // ơ ư
  return c;
}

inline char32_t ModelLower(char32_t c) {
  if (c >= U'A' && c <= U'Z') return c + 0x20;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;
  if ((c >= 0x100 && c <= 0x17F) || (c >= 0x1EA0 && c <= 0x1EF9)) return c | 1;
  if (c == 0x1A0 || c == 0x1AF) return c + 1;  // Ơ Ư
  return c;
}

}  // namespace tudien::search::test
