// What a shelf of many dictionaries costs a process that uses a few of them: 50
// dictionaries registered and 5 in use, against one in use, in open descriptors and
// resident memory over the process before any was opened. Each used dictionary looks
// words up and reads a text; each of the other 45 is used once and then let go.
//   registry_bench [FOLDER]     (default: the system's temp folder)
#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchWords.h"
#include "platform/ProgramFolder.h"
#include "store/DictionaryRegistry.h"

namespace {

using namespace tudien;

constexpr int Registered = 50, InUse = 5, Entries = 20000;

int Descriptors() {
  int n = 0;
  if (DIR* d = opendir("/proc/self/fd")) {
    while (readdir(d)) ++n;
    closedir(d);
  }
  return n;
}

long RssKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return 0;
}

std::string FolderOf(const std::string& root, int i) { return root + "/+d" + std::to_string(i) + "/"; }

void Build(const std::string& root, const std::vector<std::string>& words) {
  for (int i = 0; i < Registered; ++i) {
    const std::string folder = FolderOf(root, i);
    if (std::filesystem::exists(folder + "qdidx.dic")) continue;
    std::filesystem::create_directories(folder);
    TStoreError error;
    CreateDictionaryFiles(folder, "d" + std::to_string(i), error);
    TDictionary dict(folder);
    std::vector<TImportEntry> entries;
    for (int k = 0; k < Entries; ++k) entries.push_back({words[k], "definition of " + words[k], true});
    std::vector<TImportSkipped> skipped;
    if (!dict.ImportEntries(entries, skipped)) std::fprintf(stderr, "import failed: %s\n", dict.ErrorText().c_str());
  }
}

// A few lookups and a text, as a window showing the dictionary does.
void Use(TDictionary& dict, const std::vector<std::string>& words) {
  bool found, inRange;
  for (int k = 0; k < 200; ++k) dict.FindWord(words[(k * 97) % Entries], found);
  dict.ReadEntryText(dict.FindWord(words[7], found), inRange);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string root =
      (argc > 1 ? std::string(argv[1]) : std::filesystem::temp_directory_path().string()) + "/tudien-registry-bench";
  SetSettingsFileName(root + "/bench.ini");
  const std::vector<std::string> words = bench::MakeVietnameseWords(Entries);  // sorted, no two equal
  Build(root, words);
  TDictionaryRegistry& registry = TDictionaryRegistry::Instance();
  const int fd0 = Descriptors();
  const long rss0 = RssKb();

  std::vector<std::shared_ptr<TDictionary>> held;
  held.push_back(registry.Get(FolderOf(root, 0), {}));
  Use(*held[0], words);
  const int fd1 = Descriptors() - fd0;
  const long rss1 = RssKb() - rss0;

  for (int i = 1; i < Registered; ++i) {
    std::shared_ptr<TDictionary> d = registry.Get(FolderOf(root, i), {});
    Use(*d, words);
    if (i < InUse) held.push_back(d);
  }
  registry.Get(FolderOf(root, 0), {});  // the next ask lets go of those nobody holds
  const int fd50 = Descriptors() - fd0;
  const long rss50 = RssKb() - rss0;

  std::printf("%-44s %12s %12s\n", "", "descriptors", "resident kB");
  std::printf("%-44s %12d %12ld\n", "1 dictionary in use", fd1, rss1);
  std::printf("%-44s %12d %12ld\n", "50 registered, 5 in use", fd50, rss50);
  std::printf("%-44s %11.2fx %11.2fx  (goal <= %d)\n", "ratio", fd1 ? double(fd50) / fd1 : 0.0,
              rss1 ? double(rss50) / rss1 : 0.0, InUse);
  std::printf("open objects: %zu of %zu registered\n", registry.OpenCount(), registry.Size());
  return 0;
}
