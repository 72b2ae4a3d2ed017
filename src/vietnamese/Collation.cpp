/*
 * Builds, at compile time from VniLetterTable, byte maps over the one-byte VNI code: a fold table
 * that lowers case, a 117-byte collation order with its 1-based rank, and their composition
 * FoldedRank, which is the only table the comparisons read. Per-byte letter facts (row, tone,
 * modifier) feed ToneClass, ModifierClass and ToDigitForm. Tone and modifier tables move a letter
 * to another form of the same case, and FromDigitForm replays digits through them, so the digit
 * form round-trips marked letters. All tables rely on VniLetterTable listing the upper-case rows
 * in the same order as the lower-case ones.
 */
#include "vietnamese/Collation.h"

#include <array>
#include <cstring>

#include "vietnamese/VniCode.h"

namespace tudien {
namespace {

using ByteMap = std::array<unsigned char, 256>;

constexpr unsigned char AcuteKey = 0xFF;  // á's place in the order; A0 folds to it
// NormalizeWordSpaces turns the key 0xFF back into this byte.
constexpr unsigned char LowerA_Acute = 0xA0;

// Starting point for every map, so bytes that no rule touches map to themselves.
constexpr ByteMap Identity() {
  ByteMap m{};
  for (int i = 0; i < 256; ++i) m[i] = static_cast<unsigned char>(i);
  return m;
}

// ASCII capitals get +32; each upper-case VNI row maps to the lower-case row LettersPerCase
// earlier. The A0 override comes last so it wins over anything the loops wrote.
constexpr ByteMap BuildFoldTable() {
  ByteMap m = Identity();
  for (int c = 'A'; c <= 'Z'; ++c) m[c] = static_cast<unsigned char>(c + 32);
  for (int row = LettersPerCase; row < VniLetterCount; ++row)
    m[VniLetterTable[row].OneByte] = VniLetterTable[row - LettersPerCase].OneByte;
  // Applied once: Á (5E) folds to A0, and only A0 itself goes on to the key FF.
  m[LowerA_Acute] = AcuteKey;
  return m;
}

// Fixed capacity; Size counts the bytes filled so far.
struct TOrder {
  std::array<unsigned char, 117> Bytes{};
  int Size = 0;
};

// Order: 24 punctuation marks and digits, then the alphabet, each vowel base followed by its
// families with six tone forms each, and d followed by đ.
constexpr TOrder BuildCollationOrder() {
  TOrder o;
  auto add = [&o](unsigned char c) { o.Bytes[o.Size++] = c; };
  for (unsigned char c : std::string_view(" \"&'()[],.-_0123456789;?")) add(c);
  // Latin letters with the Vietnamese ones inserted after their base letter.
  constexpr std::string_view Letters = "abcdefghijklmnopqrstuvwxyz";
  auto addFamily = [&](int family) {
    for (int tone = 0; tone < 6; ++tone) {
      unsigned char c = VniLetterTable[RowOf(false, family, tone)].OneByte;
      // á enters the order as its key 0xFF, because the order is indexed by folded bytes and A0
      // folds to 0xFF.
      add(c == LowerA_Acute ? AcuteKey : c);
    }
  };
  for (char l : Letters) {
    switch (l) {
      case 'a': addFamily(vfA); addFamily(vfAbreve); addFamily(vfAcirc); break;
      // The last lower-case row is đ, placed right after d.
      case 'd': add('d'); add(VniLetterTable[LettersPerCase - 1].OneByte); break;
      case 'e': addFamily(vfE); addFamily(vfEcirc); break;
      case 'i': addFamily(vfI); break;
      case 'o': addFamily(vfO); addFamily(vfOcirc); addFamily(vfOhorn); break;
      case 'u': addFamily(vfU); addFamily(vfUhorn); break;
      case 'y': addFamily(vfY); break;
      default: add(static_cast<unsigned char>(l));
    }
  }
  return o;
}

constexpr TOrder CollationOrder = BuildCollationOrder();
// 24 punctuation and digits + 72 vowel forms (12 families times 6) + d and đ + 19 other letters =
// 117.
static_assert(CollationOrder.Size == 117);

constexpr ByteMap BuildRank() {
  ByteMap r{};
  // Ranks start at 1, so 0 marks a byte outside the order; all such bytes share rank 0 and sort
  // before the space at rank 1.
  for (int p = 0; p < CollationOrder.Size; ++p) r[CollationOrder.Bytes[p]] = static_cast<unsigned char>(p + 1);
  return r;
}

constexpr ByteMap FoldTable = BuildFoldTable();
constexpr ByteMap CollationRank = BuildRank();

// Rank of the folded byte: the compare's only table.
constexpr ByteMap BuildFoldedRank() {
  ByteMap r{};
  // Example: 'B' folds to 'b', so both bytes get b's rank and compare equal.
  for (int c = 0; c < 256; ++c) r[c] = CollationRank[FoldTable[c]];
  return r;
}
constexpr ByteMap FoldedRank = BuildFoldedRank();

// Letter facts of each byte of the one-byte code (not folded).
struct TLetterInfo {
  std::int8_t Row = -1;
  std::uint8_t Tone = 0;      // 0..5
  std::uint8_t Modifier = 0;  // 0..4
};

// Numbers follow the modifier numbering of Collation.h; the plain families get 0.
constexpr int ModifierOfFamily(int family) {
  switch (family) {
    case vfAcirc: case vfEcirc: case vfOcirc: return 1;
    case vfOhorn: case vfUhorn: return 2;
    case vfAbreve: return 3;
    default: return 0;
  }
}

constexpr std::array<TLetterInfo, 256> BuildLetterInfo() {
  std::array<TLetterInfo, 256> info{};
  for (int row = 0; row < VniLetterCount; ++row) {
    TLetterInfo& i = info[VniLetterTable[row].OneByte];
    i.Row = static_cast<std::int8_t>(row % LettersPerCase);  // per case; upper case added below
    if (IsDRow(row)) {
      // The đ rows carry only the bar, modifier 4, with tone 0.
      i.Modifier = 4;
    } else {
      i.Tone = static_cast<std::uint8_t>(ToneOfRow(row));
      i.Modifier = static_cast<std::uint8_t>(ModifierOfFamily(FamilyOfRow(row)));
    }
  }
  return info;
}

constexpr std::array<TLetterInfo, 256> LetterInfo = BuildLetterInfo();

// Family reached from `family` by toggling a modifier, following the tables' rules.
constexpr int ToggleModifierFamily(int family, int modifier) {
  switch (modifier) {
    case 1:  // circumflex
      switch (family) {
        case vfA: case vfAbreve: return vfAcirc;
        case vfAcirc: return vfA;
        case vfE: return vfEcirc;
        case vfEcirc: return vfE;
        case vfO: case vfOhorn: return vfOcirc;
        case vfOcirc: return vfO;
        default: return family;
      }
    case 2:  // horn
      switch (family) {
        case vfO: case vfOcirc: return vfOhorn;
        case vfOhorn: return vfO;
        case vfU: return vfUhorn;
        case vfUhorn: return vfU;
        default: return family;
      }
    case 3:  // breve
      switch (family) {
        case vfA: case vfAcirc: return vfAbreve;
        case vfAbreve: return vfA;
        default: return family;
      }
    default: return family;
  }
}

// Table tone-1 sends each letter to the same case and family with that tone, or back to tone 0 if
// it already had it. Example with tone 1: a gives á, à gives á, á gives a. d rows and non-letters
// are unchanged.
constexpr std::array<ByteMap, ToneCount> BuildToneTables() {
  std::array<ByteMap, ToneCount> t{};
  for (int tone = 1; tone <= ToneCount; ++tone) {
    ByteMap m = Identity();
    for (int row = 0; row < VniLetterCount; ++row) {
      if (IsDRow(row)) continue;
      int s = ToneOfRow(row);
      int target = RowOf(IsUpperRow(row), FamilyOfRow(row), s == tone ? 0 : tone);
      m[VniLetterTable[row].OneByte] = VniLetterTable[target].OneByte;
    }
    t[tone - 1] = m;
  }
  return t;
}

// Keeps case and tone and changes only the family through ToggleModifierFamily; entry modifier-1
// holds the table.
constexpr std::array<ByteMap, 3> BuildModifierTables() {
  std::array<ByteMap, 3> t{};
  for (int modifier = 1; modifier <= 3; ++modifier) {
    ByteMap m = Identity();
    for (int row = 0; row < VniLetterCount; ++row) {
      if (IsDRow(row)) continue;
      int target = RowOf(IsUpperRow(row), ToggleModifierFamily(FamilyOfRow(row), modifier), ToneOfRow(row));
      m[VniLetterTable[row].OneByte] = VniLetterTable[target].OneByte;
    }
    t[modifier - 1] = m;
  }
  return t;
}

constexpr std::array<ByteMap, ToneCount> ToneTables = BuildToneTables();
constexpr std::array<ByteMap, 3> ModifierTables = BuildModifierTables();

constexpr unsigned char LowerDBar = 0xAD, UpperDBar = 0xAE;

// The row within its case divided by 6 gives the family, and Bases holds one base letter per
// family. Example: row 14 gives 14 / 6 = 2 and 'a' (the â family).
constexpr unsigned char BaseLatinLetter(int row) {
  constexpr std::string_view Bases = "aaaeeiooouuy";
  int r = row % LettersPerCase;
  char base = IsDRow(row) ? 'd' : Bases[r / 6];
  return static_cast<unsigned char>(IsUpperRow(row) ? base - 32 : base);
}

}  // namespace

char CompareVnChar(unsigned char a, unsigned char b) {
  unsigned char ra = FoldedRank[a], rb = FoldedRank[b];
  return ra == rb ? '=' : (rb < ra ? '>' : '<');
}

// Only the common prefix is compared by rank; then length decides. Example: "Ba" against "b": 'B'
// and 'b' rank equal, and the first is longer, so '>'.
char CompareVnText(std::string_view a, std::string_view b) {
  const std::size_t n = a.size() < b.size() ? a.size() : b.size();
  const auto* pa = reinterpret_cast<const unsigned char*>(a.data());
  const auto* pb = reinterpret_cast<const unsigned char*>(b.data());
  for (std::size_t i = 0; i < n; ++i) {
    unsigned char ra = FoldedRank[pa[i]], rb = FoldedRank[pb[i]];
    if (ra != rb) return rb < ra ? '>' : '<';
  }
  if (a.size() > b.size()) return '>';
  if (a.size() < b.size()) return '<';
  return '=';
}

unsigned char FoldChar(unsigned char c) { return FoldTable[c]; }

// Folds twice: Á (5E) folds to A0, which folds on to the key 0xFF, so capital and small á both end
// on 0xFF.
unsigned char MatchFoldChar(unsigned char c) { return FoldTable[FoldTable[c]]; }

std::string MatchFoldText(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(MatchFoldChar(static_cast<unsigned char>(c)));
  return out;
}

std::string FoldText(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(FoldTable[static_cast<unsigned char>(c)]);
  return out;
}

void FoldTextInPlace(char* p) {
  for (; *p; ++p) *p = static_cast<char>(FoldTable[static_cast<unsigned char>(*p)]);
}

bool IsCollationChar(unsigned char c) { return CollationRank[c] != 0; }

// With 1-based ranks, Bytes[p] is the byte after c. 'z' has rank 117 = Size, so it gives 0; an
// absent byte gives Bytes[0], the space.
unsigned char NextCollationChar(unsigned char c) {
  int p = CollationRank[c];  // 1-based position, 0 when absent
  if (p == 0) return CollationOrder.Bytes[0];
  return p < CollationOrder.Size ? CollationOrder.Bytes[p] : 0;
}

// Trace of "  a  b ": the leading run is skipped without output because run is 0, 'a' is copied,
// the inner run yields one space before 'b', and the trailing run reaches the end and stops,
// giving "a b".
std::string NormalizeWordSpaces(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    std::size_t run = i;
    while (i < s.size() && s[i] == ' ') ++i;
    if (i == s.size()) break;
    if (i > run && run > 0) out.push_back(' ');
    auto c = static_cast<unsigned char>(s[i]);
    out.push_back(static_cast<char>(c == AcuteKey ? LowerA_Acute : c));
    ++i;
  }
  return out;
}

// Folding first makes capitals report the same tone as small letters; bytes that are not letters
// give 0.
int ToneClass(unsigned char c) {
  const TLetterInfo& i = LetterInfo[FoldTable[c]];
  return i.Row < 0 ? 0 : i.Tone;
}

int ModifierClass(unsigned char c) {
  const TLetterInfo& i = LetterInfo[FoldTable[c]];
  return i.Row < 0 ? 0 : i.Modifier;
}

unsigned char ApplyTone(unsigned char c, int tone) {
  return tone >= 1 && tone <= ToneCount ? ToneTables[tone - 1][c] : c;
}

// Modifier 4 is handled apart because the modifier tables skip the d rows; it swaps d and đ in
// each case.
unsigned char ApplyModifier(unsigned char c, int modifier) {
  if (modifier >= 1 && modifier <= 3) return ModifierTables[modifier - 1][c];
  if (modifier == 4) {
    switch (c) {
      case 'd': return LowerDBar;
      case LowerDBar: return 'd';
      case 'D': return UpperDBar;
      case UpperDBar: return 'D';
      default: return c;
    }
  }
  return c;
}

unsigned char ApplyAccentDigit(unsigned char c, unsigned char digit) {
  if (digit >= '1' && digit <= '5') return ApplyTone(c, digit - '0');
  // '6'..'9' minus '5' gives modifiers 1..4.
  if (digit >= '6' && digit <= '9') return ApplyModifier(c, digit - '5');
  return c;
}

// Each marked letter becomes its base letter, then its tone digit ('0' + tone) and modifier digit
// ('5' + modifier): ế (tone 1, circumflex 1) gives "e16". A0 and bytes with neither mark are
// copied as they are.
std::string ToDigitForm(std::string_view s) {
  std::string out;
  out.reserve(s.size() * 2);
  for (unsigned char c : s) {
    int row = OneByteRow(c);
    const TLetterInfo& i = LetterInfo[c];
    if (c == LowerA_Acute || row < 0 || (i.Tone == 0 && i.Modifier == 0)) {
      out.push_back(static_cast<char>(c));
      continue;
    }
    out.push_back(static_cast<char>(BaseLatinLetter(row)));
    if (i.Tone) out.push_back(static_cast<char>('0' + i.Tone));
    if (i.Modifier) out.push_back(static_cast<char>('5' + i.Modifier));
  }
  return out;
}

// Each byte takes the run of '1'..'9' that follows it, applied in order: "e16" gives é, then ế.
// Digits after a byte that is not a letter are consumed and change nothing, so "x5" gives "x"; '0'
// is never consumed.
std::string FromDigitForm(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    auto c = static_cast<unsigned char>(s[i++]);
    while (i < s.size() && s[i] >= '1' && s[i] <= '9') c = ApplyAccentDigit(c, static_cast<unsigned char>(s[i++]));
    out.push_back(static_cast<char>(c));
  }
  return out;
}

}  // namespace tudien
