// The word pattern search over 1,000,000 words: the scan that the window runs (through
// the store, taking the events every 256 words) against the same matcher over the
// same words held in memory, for "a*" (the block of one letter) and "*nh" (every word).
//   pattern_bench [benchmark options]
// The dictionary is $TUDIEN_BENCH_DIR/tudien-gui-bench/+Big (default: the system's temp
// folder), the one bench/gui/run_gui_bench.sh makes; it is made here when missing.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <algorithm>
#include <cstring>
#include <filesystem>

#include "../store/BenchWords.h"
#include "platform/ProgramFolder.h"
#include "search/SearchScan.h"
#include "store/dictools.h"
#include "vietnamese/Collation.h"
#include "vietnamese/WordPattern.h"

namespace {

using namespace tudien;

constexpr std::size_t WordCount = 1'000'000;

bool OpenBig() {
  const char* env = std::getenv("TUDIEN_BENCH_DIR");
  const std::string root =
      (env ? std::string(env) : std::filesystem::temp_directory_path().string()) + "/tudien-gui-bench";
  SetProgramFolder(root);
  SetSettingsFileName(root + "/pattern_bench.ini");
  if (OpenDictionary("Big") && EntryCount() == static_cast<int>(WordCount)) return true;
  CloseDictionary();
  std::filesystem::remove_all(root + "/+Big");
  std::filesystem::create_directories(root + "/+Big");
  if (!CreateDictionaryFiles(root + "/+Big/", "Big") || !OpenDictionary("Big")) return false;
  std::vector<TImportEntry> entries;
  for (std::string& w : bench::MakeVietnameseWords(WordCount)) entries.push_back({std::move(w), "", false});
  std::vector<TImportSkipped> skipped;
  return ImportEntries(entries, skipped);
}

const std::vector<std::string>& WordsInMemory() {
  static const std::vector<std::string> words = [] {
    std::vector<std::string> all;
    all.reserve(static_cast<std::size_t>(EntryCount()));
    for (int i = 0; i < EntryCount(); ++i) all.emplace_back(ReadWord(i));
    return all;
  }();
  return words;
}

void ScanStore(benchmark::State& state, const char* pattern) {
  int matches = 0;
  for (auto _ : state) {
    matches = 0;
    search::TSearchHooks hooks;
    hooks.Match = [&](int) { ++matches; };
    hooks.Continue = [](int) {
      QCoreApplication::processEvents();
      return true;
    };
    if (!search::ScanWords(*CurrentDictionary(), pattern, false, hooks)) state.SkipWithError("the scan stopped");
  }
  state.counters["matches"] = matches;
}

// FindWord over the words in memory: the first word that begins with the key, else the
// one just before where the key would stand.
int FindInMemory(const std::vector<std::string>& words, std::string_view key) {
  auto it = std::lower_bound(words.begin(), words.end(), key,
                             [](const std::string& w, std::string_view k) { return CompareVnText(w, k) == '<'; });
  const auto pos = static_cast<int>(it - words.begin());
  if (it != words.end() && it->size() >= key.size() &&
      CompareVnText(std::string_view(*it).substr(0, key.size()), key) == '=')
    return pos;
  return pos > 0 ? pos - 1 : 0;
}

// WordScanRange over the words in memory.
search::TWordRange RangeInMemory(const std::vector<std::string>& words, std::string_view pattern) {
  const int count = static_cast<int>(words.size());
  const std::string_view prefix = pattern.substr(0, pattern.find_first_of("*?"));
  int first = prefix.empty() ? 0 : FindInMemory(words, prefix);
  int last = 0;
  const auto c = static_cast<unsigned char>(pattern[0]);
  if (c != '*' && c != '?' && IsCollationChar(c)) {
    const char next = static_cast<char>(NextCollationChar(c));
    if (next != 0) last = FindInMemory(words, std::string_view(&next, 1));
  }
  if (last == 0) last = count - 1;
  return {std::clamp(first, 0, count - 1), std::min(last, count - 1)};
}

// The same range, the same folding and the same matcher, over the words in memory.
void ScanMemory(benchmark::State& state, const char* pattern) {
  const std::vector<std::string>& words = WordsInMemory();
  const search::TWordRange stored = search::WordScanRange(*CurrentDictionary(), pattern);
  if (RangeInMemory(words, pattern).First != stored.First || RangeInMemory(words, pattern).Last != stored.Last)
    state.SkipWithError("the ranges differ");
  int matches = 0;
  for (auto _ : state) {
    matches = 0;
    const search::TWordRange range = RangeInMemory(words, pattern);
    const TWordPattern folded(FoldText(pattern));
    char word[256];
    for (int i = range.First; i <= range.Last; ++i) {
      const std::string& w = words[static_cast<std::size_t>(i)];
      std::memcpy(word, w.data(), w.size());
      word[w.size()] = '\0';
      FoldTextInPlace(word);
      if (folded.Matches(std::string_view(word, w.size()))) ++matches;
    }
    benchmark::DoNotOptimize(matches);
  }
  state.counters["matches"] = matches;
}

// The store's share: reading the words of the range, nothing else.
void ReadWords(benchmark::State& state, const char* pattern) {
  const search::TWordRange range = search::WordScanRange(*CurrentDictionary(), pattern);
  for (auto _ : state)
    for (int i = range.First; i <= range.Last; ++i) benchmark::DoNotOptimize(ReadWord(i));
  state.counters["words"] = range.Last - range.First + 1;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (!OpenBig()) {
    std::fprintf(stderr, "the 1,000,000-word dictionary could not be opened or made\n");
    return 1;
  }
  WordsInMemory();
  for (const char* pattern : {"a*", "*nh"}) {
    benchmark::RegisterBenchmark((std::string("Window scan ") + pattern).c_str(), ScanStore, pattern)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string("In memory   ") + pattern).c_str(), ScanMemory, pattern)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string("ReadWord    ") + pattern).c_str(), ReadWords, pattern)
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  CloseDictionary();
  return 0;
}
