// A dictionary's entries ordered by the loose form of their words, for the
// suggestions under the search box. One buffer holds the loose forms in that order, with
// 32-bit offsets into it and the 32-bit entry number of each; a keystroke's suggestions
// then need no reading of the store.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tudien {
class TDictionary;
}  // namespace tudien

namespace tudien::search {

// The loose forms of words in entry order, gathered on the thread that may read the store.
struct TLooseWords {
  std::string Text;                      // the loose forms, one after another
  std::vector<std::uint32_t> Starts{0};  // where each begins; one more than words

  void Add(std::string_view oneByteWord);
  // The words of entries [first, end) of the dictionary; one that cannot be read as an
  // empty one, so that places stay entry numbers.
  void AddEntries(TDictionary& dict, int first, int end);
  std::size_t Count() const { return Starts.size() - 1; }
  std::string_view At(std::size_t i) const {
    return std::string_view(Text).substr(Starts[i], Starts[i + 1] - Starts[i]);
  }
};

class TLooseIndex {
 public:
  static constexpr std::size_t MaxSuggestions = 50;

  TLooseIndex() = default;
  // Orders the words; touches no store, so it may run on any thread.
  explicit TLooseIndex(const TLooseWords& words);

  std::size_t Count() const { return FEntries.size(); }
  std::size_t MemoryBytes() const;

  // The entries whose word's loose form begins with looseKey: those whose loose form
  // equals it first, then the others, each group in entry order; at most `limit`.
  void Suggest(std::string_view looseKey, std::vector<int>& entries, std::size_t limit = MaxSuggestions) const;

 private:
  static constexpr std::size_t BlockSize = 16;
  std::string_view At(std::size_t place) const {
    return std::string_view(FText).substr(FStarts[place], FStarts[place + 1] - FStarts[place]);
  }
  // The first place whose loose form is not below key.
  std::size_t LowerBound(std::string_view key) const;
  // The `wanted` smallest entry numbers at places [first, end), in ascending order.
  void SmallestEntries(std::size_t first, std::size_t end, std::size_t wanted, std::vector<int>& out) const;

  std::string FText;                      // the loose forms by (loose form, entry)
  std::vector<std::uint32_t> FStarts{0};  // where each place's form begins; one more
  std::vector<std::uint32_t> FEntries;    // the entry at each place
  std::vector<std::uint32_t> FBlockMin;   // the smallest entry of each BlockSize places
  // The first 8 bytes of the form at the start of each block, as a number: a search
  // narrows down among them in a few cache lines before it reads the forms themselves.
  std::vector<std::uint64_t> FBlockPrefix;
};

}  // namespace tudien::search
