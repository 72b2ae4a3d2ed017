/*
 * Builds four 148-entry letter tables at compile time in the layout described in KeyTables.h. The
 * two VNI tables come from VniLetterTable, one from its two-byte forms and one from its one-byte
 * forms. The other two come from hand-written byte sets in which toned upper-case letters reuse
 * the lower-case bytes. LetterTableOf picks a table by character set, and FindKeyEntry finds a
 * letter's entry by a linear scan.
 */
#include "vietnamese/KeyTables.h"

#include "vietnamese/VniCode.h"

namespace tudien {
namespace {

using Row6 = std::array<unsigned char, 6>;

// Character sets with one byte per letter: the toned letters share one code for both
// cases, only the bases differ.
struct TOneByteSet {
  // One row per vowel family, its six forms in tone order.
  std::array<Row6, VowelFamilyCount> Lower;
  // Only the untoned upper-case form has its own byte; BuildOneByteTable fills the toned
  // upper-case entries from Lower.
  std::array<unsigned char, VowelFamilyCount> UpperBase;
  // Same order as entries 144..147.
  std::array<unsigned char, 4> D;  // d, đ, D, Đ
};

constexpr TOneByteSet VWareFSet{
    {{
        {0x61, 0xC0, 0xAA, 0xB6, 0xBA, 0xC1}, {0x9F, 0xC5, 0xC2, 0xC3, 0xC4, 0xC6},
        {0xA1, 0xCA, 0xC7, 0xC8, 0xC9, 0xCB}, {0x65, 0xCF, 0xCC, 0xCD, 0xCE, 0xD1},
        {0xA3, 0xD5, 0xD2, 0xD3, 0xD4, 0xD6}, {0x69, 0xDB, 0xD8, 0xD9, 0xDA, 0xDC},
        {0x6F, 0xE2, 0xDF, 0xE0, 0xE1, 0xE3}, {0xA4, 0xE7, 0xE4, 0xE5, 0xE6, 0xE8},
        {0xA5, 0xEC, 0xE9, 0xEA, 0xEB, 0xED}, {0x75, 0xF2, 0xEE, 0xEF, 0xF1, 0xF3},
        {0xA7, 0xF7, 0xF4, 0xF5, 0xF6, 0xF8}, {0x79, 0xFC, 0xF9, 0xFA, 0xFB, 0xFF},
    }},
    {0x41, 0x96, 0x97, 0x45, 0x99, 0x49, 0x4F, 0x9A, 0x9B, 0x55, 0x9C, 0x59},
    {0x64, 0xA2, 0x44, 0x98},
};

constexpr TOneByteSet TCVNSet{
    {{
        {0x61, 0xB8, 0xB5, 0xB6, 0xB7, 0xB9}, {0xA8, 0xBE, 0xBB, 0xBC, 0xBD, 0xC6},
        {0xA9, 0xCA, 0xC7, 0xC8, 0xC9, 0xCB}, {0x65, 0xD0, 0xCC, 0xCE, 0xCF, 0xD1},
        {0xAA, 0xD5, 0xD2, 0xD3, 0xD4, 0xD6}, {0x69, 0xDD, 0xD7, 0xD8, 0xDC, 0xDE},
        {0x6F, 0xE3, 0xDF, 0xE1, 0xE2, 0xE4}, {0xAB, 0xE8, 0xE5, 0xE6, 0xE7, 0xE9},
        {0xAC, 0xED, 0xEA, 0xEB, 0xEC, 0xEE}, {0x75, 0xF3, 0xEF, 0xF1, 0xF2, 0xF4},
        {0xAD, 0xF8, 0xF5, 0xF6, 0xF7, 0xF9}, {0x79, 0xFD, 0xFA, 0xFB, 0xFC, 0xFE},
    }},
    {0x41, 0xA1, 0xA2, 0x45, 0xA3, 0x49, 0x4F, 0xA4, 0xA5, 0x55, 0xA6, 0x59},
    {0x64, 0xAE, 0x44, 0xA7},
};

// The space pad is what KeyEntryBytes reads as a length of one.
constexpr TKeyEntry OneByteEntry(unsigned char c) { return {c, ' '}; }

// Family f, tone t lands at f * 6 + t in the lower half and 72 more in the upper half: f 3, t 2
// gives 20 and 92.
constexpr TKeyTable BuildOneByteTable(const TOneByteSet& s) {
  TKeyTable t{};
  for (int f = 0; f < VowelFamilyCount; ++f) {
    for (int tone = 0; tone < 6; ++tone) {
      t[f * 6 + tone] = OneByteEntry(s.Lower[f][tone]);
      // Because toned upper-case entries repeat lower-case bytes, FindKeyEntry returns the
      // lower-case entry for those bytes.
      t[KeyFamilyEntries + f * 6 + tone] = OneByteEntry(tone == 0 ? s.UpperBase[f] : s.Lower[f][tone]);
    }
  }
  for (int i = 0; i < 4; ++i) t[KeyEntryLowerD + i] = OneByteEntry(s.D[i]);
  return t;
}

// The VNI sets come from the letter table: its rows are the keyboard's families in the
// same order, with đ after the vowels of each case.
constexpr TKeyTable BuildVniTable(bool twoByte) {
  TKeyTable t{};
  auto entry = [twoByte](int row) -> TKeyEntry {
    const TVniLetter& l = VniLetterTable[row];
    if (!twoByte) return OneByteEntry(l.OneByte);
    // Two-byte letters that need only one byte get the space pad like one-byte letters.
    return l.TwoByteLength == 1 ? OneByteEntry(l.TwoByte[0]) : TKeyEntry{l.TwoByte[0], l.TwoByte[1]};
  };
  for (int i = 0; i < KeyFamilyEntries; ++i) {
    t[i] = entry(i);
    // Upper-case rows start at LettersPerCase and follow the same family order.
    t[KeyFamilyEntries + i] = entry(LettersPerCase + i);
  }
  // Plain d and D are ASCII; the đ letters are the last row of each case in the letter table.
  t[KeyEntryLowerD] = OneByteEntry('d');
  t[KeyEntryLowerDBar] = entry(LettersPerCase - 1);
  t[KeyEntryUpperD] = OneByteEntry('D');
  t[KeyEntryUpperDBar] = entry(VniLetterCount - 1);
  return t;
}

constexpr TKeyTable VniAnsiTable = BuildVniTable(true);
constexpr TKeyTable VniAsciiTable = BuildVniTable(false);
constexpr TKeyTable VWareFTable = BuildOneByteTable(VWareFSet);
constexpr TKeyTable TCVNTable = BuildOneByteTable(TCVNSet);

}  // namespace

const TKeyTable& LetterTableOf(TCharSet set) {
  switch (set) {
    case VniAnsi: return VniAnsiTable;
    case VWareF: return VWareFTable;
    case TCVN: return TCVNTable;
    case VniAscii:
    case Other: break;
  }
  // VniAscii and Other share this return, with no table of their own.
  return VniAsciiTable;
}

int FindKeyEntry(const TKeyTable& table, std::string_view letter) {
  // Empty letters or letters over two bytes cannot match; a single byte is padded with a space to
  // match one-byte entries.
  if (letter.empty() || letter.size() > 2) return -1;
  TKeyEntry key{static_cast<unsigned char>(letter[0]),
                letter.size() == 2 ? static_cast<unsigned char>(letter[1]) : static_cast<unsigned char>(' ')};
  for (int i = 0; i < KeyTableEntries; ++i)
    if (table[i] == key) return i;
  return -1;
}

}  // namespace tudien
