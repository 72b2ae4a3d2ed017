/*
 * Builds lookup tables over VniLetterTable at compile time and uses them to convert text between
 * the one-byte and two-byte VNI forms, letter by letter. OneByteRows maps a byte to its row.
 * TwoByteIndex maps a single byte, or a base byte followed by a mark byte, to its row. Both
 * converters copy any byte that starts no letter unchanged.
 */
#include "vietnamese/VniCode.h"

namespace tudien {
namespace {

constexpr std::array<std::int16_t, 256> BuildOneByteRows(const std::array<TVniLetter, VniLetterCount>& t) {
  std::array<std::int16_t, 256> rows{};
  // -1 marks every byte that is no letter's one-byte form; callers test for a negative row.
  for (auto& r : rows) r = -1;
  for (int i = 0; i < VniLetterCount; ++i) rows[t[i].OneByte] = static_cast<std::int16_t>(i);
  return rows;
}

// Two-byte lookups: the row of a pair (base, mark) and the row of a single byte.
struct TTwoByteIndex {
  std::array<std::int16_t, 256> SingleRow{};
  std::array<std::array<std::int16_t, 64>, 256> PairRow{};  // marks are all in C0..FF
};

constexpr TTwoByteIndex BuildTwoByteIndex(const std::array<TVniLetter, VniLetterCount>& t) {
  TTwoByteIndex x{};
  for (auto& r : x.SingleRow) r = -1;
  for (auto& a : x.PairRow)
    for (auto& r : a) r = -1;
  for (int i = 0; i < VniLetterCount; ++i) {
    if (t[i].TwoByteLength == 1)
      x.SingleRow[t[i].TwoByte[0]] = static_cast<std::int16_t>(i);
    else
      x.PairRow[t[i].TwoByte[0]][t[i].TwoByte[1] - 0xC0] = static_cast<std::int16_t>(i);
  }
  return x;
}

constexpr std::array<std::int16_t, 256> OneByteRows = BuildOneByteRows(VniLetterTable);
constexpr TTwoByteIndex TwoByteIndex = BuildTwoByteIndex(VniLetterTable);

}  // namespace

int OneByteRow(unsigned char c) { return OneByteRows[c]; }

std::string OneByteToTwoByte(std::string_view text) {
  std::string out;
  // Each letter grows to at most two bytes, so twice the input length is always enough.
  out.reserve(text.size() * 2);
  for (unsigned char c : text) {
    int row = OneByteRows[c];
    if (row < 0)
      out.push_back(static_cast<char>(c));
    else
      out.append(VniLetterTable[row].TwoByteForm());
  }
  return out;
}

int MatchTwoByteLetter(std::string_view text, int& row) {
  if (text.empty()) return 0;
  auto first = static_cast<unsigned char>(text[0]);
  if (text.size() >= 2) {
    auto mark = static_cast<unsigned char>(text[1]);
    // A second byte below C0 cannot be a mark, so the pair table is skipped for it. Pairs are
    // tried before single bytes so that a base followed by its mark is read as one letter, not as
    // a bare base and a stray byte.
    if (mark >= 0xC0) {
      int r = TwoByteIndex.PairRow[first][mark - 0xC0];
      if (r >= 0) {
        row = r;
        return 2;
      }
    }
  }
  int r = TwoByteIndex.SingleRow[first];
  if (r < 0) return 0;
  row = r;
  return 1;
}

std::string TwoByteToOneByte(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    int row = -1;
    int n = MatchTwoByteLetter(text, row);
    // An unmatched byte is copied and n set to 1, so the loop always advances and ends.
    if (n == 0) {
      out.push_back(text[0]);
      n = 1;
    } else {
      out.push_back(static_cast<char>(VniLetterTable[row].OneByte));
    }
    text.remove_prefix(n);
  }
  return out;
}

}  // namespace tudien
