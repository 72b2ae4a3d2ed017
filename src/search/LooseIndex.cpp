#include "search/LooseIndex.h"

#include <algorithm>
#include <numeric>
#include <queue>

#include "store/Dictionary.h"
#include "vietnamese/LooseForm.h"

namespace tudien::search {

namespace {

// Texts in order give numbers in order: the first 8 bytes, big-endian, padded with zeros
// (which loose forms never hold).
std::uint64_t PrefixNumber(std::string_view s) {
  std::uint64_t n = 0;
  for (std::size_t i = 0; i < 8; ++i) n = n << 8 | (i < s.size() ? static_cast<unsigned char>(s[i]) : 0u);
  return n;
}

}  // namespace

void TLooseWords::Add(std::string_view oneByteWord) {
  AppendLooseFormOfVniWord(Text, oneByteWord);
  Starts.push_back(static_cast<std::uint32_t>(Text.size()));
}

void TLooseWords::AddEntries(TDictionary& dict, int first, int end) {
  for (int i = first; i < end; ++i) {
    const char* word = dict.ReadWord(i);
    Add(word ? word : "");
  }
}

TLooseIndex::TLooseIndex(const TLooseWords& words) {
  FEntries.resize(words.Count());
  std::iota(FEntries.begin(), FEntries.end(), 0u);
  // Stable on entry order, so that equal loose forms keep the list's order.
  std::stable_sort(FEntries.begin(), FEntries.end(),
                   [&](std::uint32_t a, std::uint32_t b) { return words.At(a) < words.At(b); });
  FText.reserve(words.Text.size());
  FStarts.reserve(FEntries.size() + 1);
  for (std::uint32_t entry : FEntries) {
    FText += words.At(entry);
    FStarts.push_back(static_cast<std::uint32_t>(FText.size()));
  }
  FBlockMin.reserve((FEntries.size() + BlockSize - 1) / BlockSize);
  FBlockPrefix.reserve(FBlockMin.capacity());
  for (std::size_t place = 0; place < FEntries.size(); place += BlockSize) {
    FBlockPrefix.push_back(PrefixNumber(At(place)));
    FBlockMin.push_back(*std::min_element(
        FEntries.begin() + static_cast<std::ptrdiff_t>(place),
        FEntries.begin() + static_cast<std::ptrdiff_t>(std::min(place + BlockSize, FEntries.size()))));
  }
}

std::size_t TLooseIndex::MemoryBytes() const {
  return FText.capacity() + (FStarts.capacity() + FEntries.capacity() + FBlockMin.capacity()) * sizeof(std::uint32_t) +
         FBlockPrefix.capacity() * sizeof(std::uint64_t);
}

std::size_t TLooseIndex::LowerBound(std::string_view key) const {
  // Blocks whose first form's number is below the key's begin below the key; those
  // whose number is above it begin above it.
  const std::uint64_t n = PrefixNumber(key);
  const std::size_t below =
      static_cast<std::size_t>(std::lower_bound(FBlockPrefix.begin(), FBlockPrefix.end(), n) - FBlockPrefix.begin());
  const std::size_t above = static_cast<std::size_t>(
      std::upper_bound(FBlockPrefix.begin() + static_cast<std::ptrdiff_t>(below), FBlockPrefix.end(), n) -
      FBlockPrefix.begin());
  std::size_t lo = below == 0 ? 0 : (below - 1) * BlockSize + 1;
  std::size_t hi = std::min(FEntries.size(), above * BlockSize);
  while (lo < hi) {
    const std::size_t mid = (lo + hi) / 2;
    if (At(mid) < key)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

void TLooseIndex::SmallestEntries(std::size_t first, std::size_t end, std::size_t wanted, std::vector<int>& out) const {
  std::priority_queue<std::uint32_t> smallest;  // the largest of those kept on top
  auto offer = [&](std::size_t from, std::size_t to) {
    for (std::size_t p = from; p < to; ++p) {
      const std::uint32_t entry = FEntries[p];
      if (smallest.size() < wanted) {
        smallest.push(entry);
      } else if (entry < smallest.top()) {
        smallest.pop();
        smallest.push(entry);
      }
    }
  };
  const std::size_t firstBlock = (first + BlockSize - 1) / BlockSize, endBlock = end / BlockSize;
  if (endBlock <= firstBlock) {
    offer(first, end);
  } else {
    // Whole blocks, those with the least entries first: the wanted smallest entries lie
    // in the wanted blocks with the smallest least entries, since those least entries
    // are already that many; and a block whose least entry is above all those kept has
    // nothing to give.
    offer(first, firstBlock * BlockSize);
    offer(endBlock * BlockSize, end);
    std::vector<std::pair<std::uint32_t, std::size_t>> blocks;
    blocks.reserve(endBlock - firstBlock);
    for (std::size_t b = firstBlock; b < endBlock; ++b) blocks.push_back({FBlockMin[b], b});
    const std::size_t used = std::min(wanted, blocks.size());
    std::partial_sort(blocks.begin(), blocks.begin() + static_cast<std::ptrdiff_t>(used), blocks.end());
    for (std::size_t i = 0; i < used; ++i) {
      if (smallest.size() == wanted && blocks[i].first > smallest.top()) break;
      offer(blocks[i].second * BlockSize, (blocks[i].second + 1) * BlockSize);
    }
  }
  const std::size_t before = out.size();
  out.resize(before + smallest.size());
  for (std::size_t i = out.size(); i > before; --i) {
    out[i - 1] = static_cast<int>(smallest.top());
    smallest.pop();
  }
}

void TLooseIndex::Suggest(std::string_view looseKey, std::vector<int>& entries, std::size_t limit) const {
  entries.clear();
  const std::size_t count = FEntries.size();
  if (looseKey.empty() || count == 0 || limit == 0) return;
  // Every form that begins with the key sorts before the key followed by FF, a byte
  // that UTF-8 never uses.
  std::string beyond(looseKey);
  beyond.push_back('\xFF');
  const std::size_t first = LowerBound(looseKey), end = LowerBound(beyond);
  // The equal ones lead the range, already in entry order.
  std::size_t place = first;
  for (; place < end && entries.size() < limit && At(place) == looseKey; ++place)
    entries.push_back(static_cast<int>(FEntries[place]));
  if (place < end && entries.size() < limit) SmallestEntries(place, end, limit - entries.size(), entries);
}

}  // namespace tudien::search
