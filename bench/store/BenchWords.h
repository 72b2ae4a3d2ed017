// Vietnamese-looking words for the benchmarks: syllables built from the letter table,
// in the one-byte VNI code, unique under the collation and sorted by it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "vietnamese/Collation.h"
#include "vietnamese/VniCode.h"

namespace tudien::bench {

inline std::string MakeSyllable(std::mt19937& rng) {
  static const char* const Onsets[] = {"",  "b",  "c",  "ch", "d",  "\xAD", "g", "gh", "h", "k",  "kh", "l", "m",
                                       "n", "ng", "nh", "p",  "ph", "qu",   "r", "s",  "t", "th", "tr", "v", "x"};
  static const char* const Codas[] = {"", "", "", "n", "ng", "nh", "m", "c", "t", "p", "ch", "i", "o", "u"};
  std::string s = Onsets[rng() % std::size(Onsets)];
  // A vowel of the lower-case rows: family and tone.
  int row = RowOf(false, static_cast<int>(rng() % VowelFamilyCount), static_cast<int>(rng() % 6));
  s += static_cast<char>(VniLetterTable[static_cast<std::size_t>(row)].OneByte);
  s += Codas[rng() % std::size(Codas)];
  return s;
}

inline std::vector<std::string> MakeVietnameseWords(std::size_t n, std::uint32_t seed = 1) {
  std::mt19937 rng(seed);
  std::vector<std::string> words;
  words.reserve(n + n / 8);
  auto less = [](const std::string& a, const std::string& b) { return CompareVnText(a, b) == '<'; };
  auto equal = [](const std::string& a, const std::string& b) { return CompareVnText(a, b) == '='; };
  while (words.size() < n) {
    while (words.size() < n + n / 16) {
      int syllables = 1 + static_cast<int>(rng() % 3);
      std::string w = MakeSyllable(rng);
      for (int i = 1; i < syllables; ++i) w += ' ' + MakeSyllable(rng);
      words.push_back(std::move(w));
    }
    std::sort(words.begin(), words.end(), less);
    words.erase(std::unique(words.begin(), words.end(), equal), words.end());
  }
  // Drop a random surplus, keeping the order.
  std::vector<std::string> kept;
  kept.reserve(n);
  std::size_t surplus = words.size() - n;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (surplus > 0 && rng() % (words.size() - i) < surplus) {
      --surplus;
      continue;
    }
    kept.push_back(std::move(words[i]));
  }
  return kept;
}

}  // namespace tudien::bench
