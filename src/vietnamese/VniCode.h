// The one-byte and the two-byte VNI codes, letter by letter.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tudien {

// The twelve vowel families in table order; đ follows them as row 72 of each case.
enum TVowelFamily : std::uint8_t { vfA, vfAbreve, vfAcirc, vfE, vfEcirc, vfI, vfO, vfOcirc, vfOhorn, vfU, vfUhorn, vfY };
inline constexpr int VowelFamilyCount = 12;
inline constexpr int LettersPerCase = 73;  // 12 families x 6 forms, then đ
inline constexpr int VniLetterCount = 2 * LettersPerCase;

struct TVniLetter {
  unsigned char OneByte;
  std::uint8_t TwoByteLength;  // 1 or 2
  std::array<unsigned char, 2> TwoByte;

  std::string_view TwoByteForm() const {
    return {reinterpret_cast<const char*>(TwoByte.data()), TwoByteLength};
  }
};


constexpr bool IsUpperRow(int row) { return row >= LettersPerCase; }
constexpr bool IsDRow(int row) { return row % LettersPerCase == LettersPerCase - 1; }
constexpr int FamilyOfRow(int row) { return (row % LettersPerCase) / 6; }  // valid when !IsDRow
constexpr int ToneOfRow(int row) { return (row % LettersPerCase) % 6; }    // valid when !IsDRow
constexpr int RowOf(bool upper, int family, int tone) { return (upper ? LettersPerCase : 0) + family * 6 + tone; }

namespace detail {

using Bytes6 = std::array<unsigned char, 6>;

// One-byte forms per family, forms in tone order; lower case then upper case.
constexpr std::array<Bytes6, VowelFamilyCount> LowerOneByte{{
    {0x61, 0xA0, 0x85, 0xE0, 0xE1, 0xE2}, {0xE8, 0xE9, 0xEA, 0xEB, 0xEC, 0xED},
    {0x83, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7}, {0x65, 0x82, 0x8A, 0x81, 0x84, 0x86},
    {0x88, 0x89, 0x8B, 0x8E, 0x8F, 0xAC}, {0x69, 0xA1, 0x8D, 0xA9, 0xAA, 0xAB},
    {0x6F, 0xA2, 0x95, 0x91, 0x92, 0x94}, {0x93, 0x96, 0x98, 0x99, 0x9A, 0x9B},
    {0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8}, {0x75, 0xA3, 0x97, 0x9C, 0x9D, 0x9E},
    {0x9F, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8}, {0x79, 0xEE, 0xEF, 0xF0, 0xF1, 0xF2},
}};
constexpr std::array<Bytes6, VowelFamilyCount> UpperOneByte{{
    {0x41, 0x5E, 0x60, 0x7C, 0x7D, 0x7E}, {0xFC, 0xB0, 0xB1, 0xB2, 0xB3, 0x7B},
    {0xFD, 0x80, 0x87, 0x8C, 0x90, 0xAF}, {0x45, 0xB4, 0xB5, 0xB6, 0xB7, 0xB8},
    {0xFE, 0xB9, 0xBA, 0xBB, 0xBC, 0xBD}, {0x49, 0xBE, 0xBF, 0xC0, 0xC1, 0xC2},
    {0x4F, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7}, {0xF9, 0xC8, 0xC9, 0xCA, 0xCB, 0xCC},
    {0xFA, 0xCD, 0xCE, 0xCF, 0xD0, 0xD1}, {0x55, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6},
    {0xFB, 0xD7, 0xD8, 0xD9, 0xDA, 0xDB}, {0x59, 0xDC, 0xDD, 0xDE, 0xDF, 0x40},
}};
constexpr unsigned char LowerD = 0xAD, UpperD = 0xAE;

// Two-byte code: base letter plus mark byte (lower-case values; capitals are 20 hex less).
constexpr std::array<unsigned char, VowelFamilyCount> Base{'a', 'a', 'a', 'e', 'e', 'i', 'o', 'o', 0xF4, 'u', 0xF6, 'y'};
constexpr Bytes6 PlainMarks{0, 0xF9, 0xF8, 0xFB, 0xF5, 0xEF};
constexpr Bytes6 BreveMarks{0xEA, 0xE9, 0xE8, 0xFA, 0xFC, 0xEB};
constexpr Bytes6 CircumflexMarks{0xE2, 0xE1, 0xE0, 0xE5, 0xE3, 0xE4};
constexpr Bytes6 ISingles{'i', 0xED, 0xEC, 0xE6, 0xF3, 0xF2};
constexpr unsigned char YDotSingle = 0xEE, DBarSingle = 0xF1;

// Capitals of the two-byte code sit 20 hex below the lower-case bytes, ASCII included.
constexpr unsigned char ToUpper(unsigned char c) { return static_cast<unsigned char>(c - 0x20); }

constexpr TVniLetter Single(unsigned char b) { return {0, 1, {b, 0}}; }
constexpr TVniLetter Pair(unsigned char b, unsigned char m) { return {0, 2, {b, m}}; }

constexpr TVniLetter TwoByteOf(int family, int tone, bool upper) {
  auto up = [upper](unsigned char c) { return upper ? ToUpper(c) : c; };
  if (family == vfI) return Single(up(ISingles[tone]));
  if (family == vfY && tone == 5) return Single(up(YDotSingle));
  const Bytes6& marks = family == vfAbreve ? BreveMarks
                        : (family == vfAcirc || family == vfEcirc || family == vfOcirc) ? CircumflexMarks
                                                                                         : PlainMarks;
  unsigned char base = up(Base[family]);
  return marks[tone] == 0 ? Single(base) : Pair(base, up(marks[tone]));
}

constexpr std::array<TVniLetter, VniLetterCount> BuildLetterTable() {
  std::array<TVniLetter, VniLetterCount> t{};
  for (int upper = 0; upper < 2; ++upper) {
    for (int f = 0; f < VowelFamilyCount; ++f) {
      for (int tone = 0; tone < 6; ++tone) {
        TVniLetter l = TwoByteOf(f, tone, upper);
        l.OneByte = upper ? UpperOneByte[f][tone] : LowerOneByte[f][tone];
        t[RowOf(upper, f, tone)] = l;
      }
    }
    TVniLetter d = Single(upper ? ToUpper(DBarSingle) : DBarSingle);
    d.OneByte = upper ? UpperD : LowerD;
    t[upper * LettersPerCase + LettersPerCase - 1] = d;
  }
  return t;
}

}  // namespace detail

// Rows: a á à ả ã ạ, ă…, â…, e…, ê…, i…, o…, ô…, ơ…, u…, ư…, y…, đ, then the capitals.
inline constexpr std::array<TVniLetter, VniLetterCount> VniLetterTable = detail::BuildLetterTable();

// Row whose one-byte form is c, or -1. FF is no row (it is only á's collation key).
int OneByteRow(unsigned char c);

std::string OneByteToTwoByte(std::string_view text);
// Pairs are tried before single bytes; bytes that form no letter are copied.
std::string TwoByteToOneByte(std::string_view text);

// Length of the two-byte letter at the start of text (2 for a pair, 1 for a single-byte
// letter) and its row, or 0 when text does not start with a letter of the table.
int MatchTwoByteLetter(std::string_view text, int& row);

}  // namespace tudien
