// Loose suggestions for a typed prefix on 1,000,000 words, against FindWord on the same
// dictionary and the same typed text. The typed text is a word's loose form cut to a few
// letters, as a reader without a Vietnamese keyboard types it.
//   loose_suggest_bench [WORDS]   (the dictionary is built once in $TUDIEN_BENCH_DIR or /tmp)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>

#include "BenchWords.h"
#include "platform/ProgramFolder.h"
#include "search/LooseIndex.h"
#include "store/dictools.h"
#include "vietnamese/LooseForm.h"

namespace {

using namespace tudien;
using namespace tudien::search;
using Clock = std::chrono::steady_clock;

// Resident memory of one kind from /proc/self/status ("RssAnon:", "RssFile:"), in kB.
long ResidentKb(const char* field) {
  std::FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return -1;
  char line[256];
  long kb = -1;
  while (std::fgets(line, sizeof line, f))
    if (std::strncmp(line, field, std::strlen(field)) == 0) kb = std::atol(line + std::strlen(field));
  std::fclose(f);
  return kb;
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

std::string OpenBenchDictionary(std::size_t count) {
  const char* env = std::getenv("TUDIEN_BENCH_DIR");
  const std::string root =
      (env ? std::string(env) : std::filesystem::temp_directory_path().string()) + "/tudien-loose-bench";
  const std::string name = "w" + std::to_string(count);
  SetProgramFolder(root);
  SetSettingsFileName(root + "/bench.ini");
  if (OpenDictionary(name) && EntryCount() == static_cast<int>(count)) return name;
  CloseDictionary();
  std::filesystem::remove_all(root + "/+" + name);
  std::filesystem::create_directories(root + "/+" + name);
  CreateDictionaryFiles(root + "/+" + name, name);
  OpenDictionary(name);
  std::vector<TImportEntry> entries;
  for (std::string& w : bench::MakeVietnameseWords(count)) entries.push_back({std::move(w), "", false});
  std::vector<TImportSkipped> skipped;
  ImportEntries(entries, skipped);
  return name;
}

// The median over rounds of the time per call.
template <typename F>
double MedianPerCall(std::size_t calls, F&& f) {
  std::vector<double> rounds;
  for (int r = 0; r < 7; ++r) {
    const auto t0 = Clock::now();
    for (std::size_t i = 0; i < calls; ++i) f(i);
    rounds.push_back(Seconds(Clock::now() - t0) / static_cast<double>(calls));
  }
  std::sort(rounds.begin(), rounds.end());
  return rounds[rounds.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t count = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 1'000'000;
  OpenBenchDictionary(count);
  std::printf("words: %d\n", EntryCount());

  const long anonBefore = ResidentKb("RssAnon:"), fileBefore = ResidentKb("RssFile:");
  // The index as the window builds it: every word read in the store's order, then ordered.
  auto t0 = Clock::now();
  TLooseWords words;
  for (int i = 0; i < EntryCount(); ++i) {
    const char* w = ReadWord(i);
    words.Add(w ? w : "");
  }
  const auto t1 = Clock::now();
  const TLooseIndex index(words);
  const auto t2 = Clock::now();
  std::printf("index: reading %.0f ms (on the window's thread, in slices), ordering %.0f ms (on another thread)\n",
              Seconds(t1 - t0) * 1e3, Seconds(t2 - t1) * 1e3);
  std::printf("index memory: %.2f MB kept (%.1f bytes a word); %.2f MB while building\n", index.MemoryBytes() / 1e6,
              static_cast<double>(index.MemoryBytes()) / EntryCount(),
              (words.Text.capacity() + words.Starts.capacity() * 4) / 1e6);

  std::printf(
      "resident after reading every word: anonymous +%.1f MB (the words gathered and the index), file-backed +%.1f MB "
      "(the dictionary's mapped files, clean pages)\n",
      (ResidentKb("RssAnon:") - anonBefore) / 1024.0, (ResidentKb("RssFile:") - fileBefore) / 1024.0);

  for (std::size_t letters : {3, 5, 8}) {
    std::mt19937 rng(7);
    std::vector<std::string> typed;
    for (int i = 0; i < 1024; ++i) {
      std::string loose(words.At(rng() % words.Count()));
      typed.push_back(loose.substr(0, std::min(loose.size(), letters)));
    }
    std::size_t listed = 0, none = 0;
    std::vector<int> entries;
    const double findWord = MedianPerCall(typed.size(), [&](std::size_t i) {
      bool found;
      volatile int at = FindWord(typed[i], found);
      (void)at;
    });
    const double suggest = MedianPerCall(typed.size(), [&](std::size_t i) { index.Suggest(typed[i], entries); });
    // What a keystroke costs in all: the suggestions and the words the list shows.
    const double shown = MedianPerCall(typed.size(), [&](std::size_t i) {
      index.Suggest(typed[i], entries);
      for (int e : entries) {
        volatile const char* w = ReadWord(e);
        (void)w;
      }
    });
    for (const std::string& t : typed) {
      index.Suggest(t, entries);
      listed += entries.size();
      none += entries.empty();
    }
    std::printf(
        "typed %zu letters: FindWord %.2f us, loose suggestions %.2f us (ratio %.2f), with the listed words read "
        "%.2f us (ratio %.2f); %.1f suggestions on average\n",
        letters, findWord * 1e6, suggest * 1e6, suggest / findWord, shown * 1e6, shown / findWord,
        static_cast<double>(listed) / typed.size());
    (void)none;
  }
  std::printf("goal: ratio <= 10 and under 5 ms a keystroke\n");
  CloseDictionary();
  return 0;
}
