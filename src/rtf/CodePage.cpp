/*
 * Turns bytes of code pages 1252 and 1258 into Unicode characters. 1258 reads like 1252 except for
 * the bytes its own switch lists, some of which are combining tone marks. DecodeCodePage folds
 * such a mark into the character before it when Compose finds that character as an untoned vowel
 * in the VNI letter table, so its output can be shorter than its input. DecodeCodePageByte never
 * composes.
 */
#include "rtf/CodePage.h"

#include <array>

#include "vietnamese/Unicode.h"
#include "vietnamese/VniCode.h"

namespace tudien::rtf {
namespace {

constexpr int CharsetVietnamese = 163;

// 80..9F; A0..FF are Latin-1. Undefined bytes keep their own value, as Windows does.
constexpr std::array<char16_t, 32> Cp1252High{0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                              0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                              0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                              0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char32_t Cp1252(unsigned char c) {
  // c - 0x80 runs from 0 to 31, matching the table's 32 entries.
  if (c >= 0x80 && c < 0xA0) return Cp1252High[c - 0x80];
  return c;
}

char32_t Cp1258(unsigned char c) {
  switch (c) {
    case 0x8A:
    case 0x8E:
    case 0x9A:
    case 0x9E: return c;
    case 0xC3: return 0x0102;
    case 0xCC: return 0x0300;
    case 0xD0: return 0x0110;
    case 0xD2: return 0x0309;
    case 0xD5: return 0x01A0;
    case 0xDD: return 0x01AF;
    case 0xDE: return 0x0303;
    case 0xE3: return 0x0103;
    case 0xEC: return 0x0301;
    case 0xF0: return 0x0111;
    case 0xF2: return 0x0323;
    case 0xF5: return 0x01A1;
    case 0xFD: return 0x01B0;
    case 0xFE: return 0x20AB;
    default: return Cp1252(c);
  }
}

// Tone of a combining mark in the letter table's order (acute, grave, hook, tilde, dot).
int ToneOfMark(char32_t mark) {
  switch (mark) {
    case 0x0301: return 1;
    case 0x0300: return 2;
    case 0x0309: return 3;
    case 0x0303: return 4;
    case 0x0323: return 5;
    default: return 0;
  }
}

// The toned letter of an untoned vowel, or 0.
char32_t Compose(char32_t base, int tone) {
  // Row tone 0 is the untoned letter. The first family and case whose untoned letter equals base
  // gives its letter at the same row with the requested tone.
  for (int upper = 0; upper < 2; ++upper)
    for (int family = 0; family < VowelFamilyCount; ++family)
      if (VniLetterToUnicode(RowOf(upper, family, 0)) == base) return VniLetterToUnicode(RowOf(upper, family, tone));
  return 0;
}

}  // namespace

bool IsKnownCodePage(int codePage) { return codePage == 1252 || codePage == 1258; }

int CodePageOfCharset(int charset, int documentCodePage) {
  // Only the Vietnamese charset changes the code page. Every other charset keeps the document's
  // own, which may be one DecodeCodePage reads as 1252.
  return charset == CharsetVietnamese ? 1258 : documentCodePage;
}

char32_t DecodeCodePageByte(int codePage, unsigned char byte) { return codePage == 1258 ? Cp1258(byte) : Cp1252(byte); }

std::u32string DecodeCodePage(int codePage, std::string_view bytes) {
  std::u32string out;
  out.reserve(bytes.size());
  if (codePage != 1258) {
    for (unsigned char c : bytes) out.push_back(Cp1252(c));
    return out;
  }
  for (unsigned char c : bytes) {
    char32_t u = Cp1258(c);
    int tone = ToneOfMark(u);
    // Example: an untoned vowel of the table followed by 0xEC, which Cp1258 maps to 0x0301 and
    // ToneOfMark to tone 1, becomes one toned letter. A mark at the very start, or after a
    // character Compose does not find, is pushed as its own combining character.
    if (tone != 0 && !out.empty()) {
      if (char32_t composed = Compose(out.back(), tone)) {
        out.back() = composed;
        continue;
      }
    }
    out.push_back(u);
  }
  return out;
}

}  // namespace tudien::rtf
