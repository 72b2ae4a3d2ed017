// Search in Data through the index in slices, as the pattern search window runs it: the
// longest single slice (what a key press may wait) against the whole answer in one go.
//   index_slice_bench [FOLDER [PATTERN]]
// FOLDER is a dictionary folder (run_search_bench.sh's +wn, WordNet); without one, a
// dictionary of 100,000 entries whose texts all hold "the" is made in the temp folder.
// PATTERN defaults to "*the*". The index is built first, in the cache folder beside it.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/ProgramFolder.h"
#include "search/SearchIndex.h"
#include "store/dictools.h"
#include "vietnamese/Collation.h"

namespace {

using namespace tudien;
using TClock = std::chrono::steady_clock;

double Ms(TClock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

bool MakeDictionary(const std::string& folder, int count) {
  std::filesystem::create_directories(folder);
  if (!CreateDictionaryFiles(folder, "bench") || !OpenDictionaryFolder(folder, "bench")) return false;
  const char* const words[] = {"the", "of", "and", "water", "light", "house", "river", "stone", "green", "small"};
  std::vector<TImportEntry> entries;
  for (int i = 0; i < count; ++i) {
    std::string text = "\x01";
    for (int k = 0; k < 40; ++k) text += std::string(words[(i * 7 + k * 3) % 10]) + (k % 9 == 8 ? "\r\n\x02" : " ");
    entries.push_back({"entry " + std::to_string(1000000 + i), text + "the end", true});
  }
  std::sort(entries.begin(), entries.end(),
            [](const TImportEntry& a, const TImportEntry& b) { return CompareVnText(a.Word, b.Word) == '<'; });
  std::vector<TImportSkipped> skipped;
  return ImportEntries(entries, skipped);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string pattern = argc > 2 ? argv[2] : "*the*";
  std::string folder;
  const std::string work = (std::filesystem::temp_directory_path() / "tudien-index-slice-bench").string();
  if (argc > 1) {
    folder = argv[1];
    if (!OpenDictionaryFolder(folder, std::filesystem::path(folder).filename().string().substr(1),
                              TOpenMode::ReadOnly)) {
      std::fprintf(stderr, "%s: cannot open the dictionary\n", folder.c_str());
      return 1;
    }
    search::SetCacheFolder(work + "/cache");
  } else {
    std::filesystem::remove_all(work);
    folder = work + "/+bench/";
    SetSettingsFileName(work + "/bench.ini");
    search::SetCacheFolder(work + "/cache");
    if (!MakeDictionary(folder, 100000)) {
      std::fprintf(stderr, "cannot make the dictionary in %s\n", folder.c_str());
      return 1;
    }
  }
  search::TSearchIndex index(*CurrentDictionary(), CurrentDictionary()->Settings());
  const auto buildStart = TClock::now();
  while (!index.RefreshStep(std::chrono::milliseconds(500)).Finished) {
    if (!index.Usable()) {
      std::fprintf(stderr, "the index cannot be kept: %s\n", index.Notice().c_str());
      return 1;
    }
  }
  const double build = Ms(TClock::now() - buildStart);

  // The window's way: the program's slice budget of 20 ms.
  for (int run = 0; run < 3; ++run) {
    std::vector<int> found;
    double longest = 0;
    int slices = 0;
    const auto start = TClock::now();
    if (!index.BeginSearch(pattern, false)) {
      std::fprintf(stderr, "the index does not answer \"%s\": the window scans\n", pattern.c_str());
      return 1;
    }
    const double begin = Ms(TClock::now() - start);  // the first slice: finding the terms
    longest = begin;
    int longestAt = 0, longestTotal = 0;
    for (;;) {
      const auto s = TClock::now();
      const search::TSearchProgress p = index.SearchStep(std::chrono::milliseconds(20), found);
      const double slice = Ms(TClock::now() - s);
      ++slices;
      if (slice > longest) {
        longest = slice;
        longestAt = slices;
        longestTotal = p.Total;
      }
      if (p.Finished || p.Failed) break;
    }
    std::printf("finding the terms %.1f ms; the longest slice is number %d (%s)\n", begin, longestAt,
                longestAt == 0      ? "the terms"
                : longestTotal == 0 ? "reading the candidates"
                                    : "checking them");
    const double sliced = Ms(TClock::now() - start);
    const auto wholeStart = TClock::now();
    const std::size_t whole = index.Search(pattern, false).value_or(std::vector<int>()).size();
    const double inOneGo = Ms(TClock::now() - wholeStart);
    std::printf(
        "%d entries, index built in %.0f ms; \"%s\": %zu found (%zu in one go), %d slices, longest "
        "slice %.1f ms, all slices %.0f ms, in one go %.0f ms\n",
        EntryCount(), build, pattern.c_str(), found.size(), whole, slices, longest, sliced, inOneGo);
  }
  CloseDictionary();
  return 0;
}
