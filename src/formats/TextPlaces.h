// Where each distinct text went in a file of texts, so that a text that several words
// share is written once and each word's index line points at it. A text is known by its
// size and two independent 64-bit hashes, not held: a dictionary's texts would not fit.
#pragma once

#include <cstdint>
#include <string_view>
#include <unordered_map>

namespace tudien::formats {

class TTextPlaces {
 public:
  struct TPlace {
    std::uint64_t Offset = 0, Size = 0;
  };

  // The place of an earlier text equal to text, if any.
  const TPlace* Find(std::string_view text) const {
    auto it = FPlaces.find(KeyOf(text));
    return it == FPlaces.end() ? nullptr : &it->second;
  }
  void Note(std::string_view text, TPlace place) { FPlaces.emplace(KeyOf(text), place); }

 private:
  struct TKey {
    std::uint64_t Size, A, B;
    bool operator==(const TKey&) const = default;
  };
  struct THash {
    std::size_t operator()(const TKey& k) const { return static_cast<std::size_t>(k.A ^ (k.Size * 0x9E3779B97F4A7C15ull)); }
  };
  static TKey KeyOf(std::string_view text) {
    // FNV-1a and a multiply-rotate hash: both must collide, and the size agree, for two
    // texts to be taken for one.
    std::uint64_t a = 0xCBF29CE484222325ull, b = 0x84222325CBF29CE4ull;
    for (unsigned char c : text) {
      a = (a ^ c) * 0x100000001B3ull;
      b = ((b + c) * 0xFF51AFD7ED558CCDull);
      b ^= b >> 29;
    }
    return {text.size(), a, b};
  }
  std::unordered_map<TKey, TPlace, THash> FPlaces;
};

}  // namespace tudien::formats
