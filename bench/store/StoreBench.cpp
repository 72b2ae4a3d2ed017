// The store against plain in-memory and file baselines, measured in the same run:
//   FindWord on 1,000,000 words     vs std::lower_bound with CompareVnText in memory
//   AddEntry at 100,000 entries     vs copying and fsyncing the index file once
//   OpenDictionary at 1k..1M words  (should not depend on the size)
// The dictionaries are built in $TUDIEN_BENCH_DIR (default: the system's temp folder).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "BenchWords.h"
#include "platform/ProgramFolder.h"
#include "store/StoreConstants.h"
#include "store/dictools.h"

namespace {

using namespace tudien;

// Runs its setup once per process. It wipes and remakes the root so every run starts with no
// dictionary folders. It also points the program folder and settings file there before
// Dictionary() makes or opens anything.
std::string BenchRoot() {
  static std::string root = [] {
    const char* env = std::getenv("TUDIEN_BENCH_DIR");
    std::string r = (env ? std::string(env) : std::filesystem::temp_directory_path().string()) + "/tudien-store-bench";
    // Because of this removal, the built map in Dictionary() always starts empty in a run that has
    // no folders left over from an earlier run.
    std::filesystem::remove_all(r);
    std::filesystem::create_directories(r);
    SetProgramFolder(r);
    SetSettingsFileName(r + "/bench.ini");
    return r;
  }();
  return root;
}

// Built on first use and shared by Dictionary(), Keys() and the in-memory baseline. The baseline's
// std::lower_bound needs this list sorted under CompareVnText, and MakeVietnameseWords sorts it.
const std::vector<std::string>& Words() {
  static std::vector<std::string> words = bench::MakeVietnameseWords(1'000'000);
  return words;
}

// A dictionary named "n<count>" with the first count words' worth of the sorted list,
// spread evenly, without texts. Built once.
std::string Dictionary(std::size_t count) {
  // Caches by count, so benchmarks that ask for the same size get the same dictionary.
  // BM_AddEntry100k and BM_CopyAndSyncIndex100k share the 100,000 one, and the entries AddEntry
  // adds stay in it.
  static std::map<std::size_t, std::string> built;
  auto it = built.find(count);
  if (it != built.end()) return it->second;
  std::string name = "n" + std::to_string(count);
  std::string folder = BenchRoot() + "/+" + name;
  std::filesystem::create_directories(folder);
  CreateDictionaryFiles(folder, name);
  OpenDictionary(name);
  const auto& all = Words();
  std::vector<TImportEntry> entries;
  entries.reserve(count);
  // Strides through the sorted list to keep the entries in collation order and distinct. For count
  // 1,000 the index is i * 1,000,000 / 1,000, giving words 0, 1000, 2000, … 999000. For count
  // 1,000,000 every word is taken.
  for (std::size_t i = 0; i < count; ++i) entries.push_back({all[i * all.size() / count], "", false});
  std::vector<TImportSkipped> skipped;
  ImportEntries(entries, skipped);
  CloseDictionary();
  built[count] = name;
  return name;
}

// The fixed seed gives BM_FindWord and BM_LowerBoundInMemory the same 4096 keys. Each key comes
// from Words(), so every key is in the 1,000,000-word dictionary.
std::vector<std::string> Keys(std::size_t n) {
  std::mt19937 rng(42);
  std::vector<std::string> keys;
  for (std::size_t i = 0; i < n; ++i) keys.push_back(Words()[rng() % Words().size()]);
  return keys;
}

void BM_FindWord(benchmark::State& state) {
  // Building the dictionary and drawing the keys happen before the timed loop, so neither is
  // measured.
  std::string name = Dictionary(1'000'000);
  auto keys = Keys(4096);
  OpenDictionary(name);
  std::size_t i = 0;
  for (auto _ : state) {
    bool found;
    // Masking with 4095 cycles through the 4096 keys, which only works while Keys() is asked for a
    // power of two.
    benchmark::DoNotOptimize(FindWord(keys[i++ & 4095], found));
  }
  CloseDictionary();
}
BENCHMARK(BM_FindWord);

void BM_LowerBoundInMemory(benchmark::State& state) {
  const auto& words = Words();
  auto keys = Keys(4096);
  std::size_t i = 0;
  for (auto _ : state) {
    auto it = std::lower_bound(words.begin(), words.end(), keys[i++ & 4095],
                               [](const std::string& a, const std::string& b) { return CompareVnText(a, b) == '<'; });
    benchmark::DoNotOptimize(it);
  }
}
BENCHMARK(BM_LowerBoundInMemory);

void BM_AddEntry100k(benchmark::State& state) {
  std::string name = Dictionary(100'000);
  OpenDictionary(name);
  std::mt19937 rng(7);
  int n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // The running number makes each added word differ from every word added before it in this run.
    // Timing is paused around building the word, so only AddEntry is measured; with exactly 100
    // iterations the dictionary grows by 100.
    std::string w = bench::MakeSyllable(rng) + " " + std::to_string(n++) + "x";
    state.ResumeTiming();
    int index;
    if (!AddEntry(w, index)) state.SkipWithError("AddEntry failed");
  }
  CloseDictionary();
}
BENCHMARK(BM_AddEntry100k)->Unit(benchmark::kMillisecond)->Iterations(100);

void BM_CopyAndSyncIndex100k(benchmark::State& state) {
  // The baseline for AddEntry. Each iteration reads the whole index file into a buffer sized once,
  // writes it to a copy and forces it to disk with fdatasync.
  std::string folder = BenchRoot() + "/+" + Dictionary(100'000) + "/";
  std::string from = folder + std::string(IndexFileName), to = folder + "copy.tmp";
  std::vector<char> buffer(std::filesystem::file_size(from));
  for (auto _ : state) {
    int in = open(from.c_str(), O_RDONLY);
    ssize_t n = read(in, buffer.data(), buffer.size());
    close(in);
    int out = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (write(out, buffer.data(), static_cast<std::size_t>(n)) != n) state.SkipWithError("write failed");
    fdatasync(out);
    close(out);
  }
  std::filesystem::remove(to);
}
BENCHMARK(BM_CopyAndSyncIndex100k)->Unit(benchmark::kMillisecond)->Iterations(100);

void BM_OpenDictionary(benchmark::State& state) {
  // The argument is the word count, and the dictionary is built outside the loop, so only the open
  // and close pair is timed at each size.
  std::string name = Dictionary(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    if (!OpenDictionary(name)) state.SkipWithError("open failed");
    CloseDictionary();
  }
}
BENCHMARK(BM_OpenDictionary)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
