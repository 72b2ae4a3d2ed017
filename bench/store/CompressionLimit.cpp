// The compression limit of an import: the texts that a dictionary stores, each
// compressed as its own bzip2 stream on every core, exactly as the import compresses
// them (CompressBlock: the same block size, work factor and per-thread working memory).
// No import can be faster, since the store keeps one stream per text.
//   compression_limit [--fresh] FOLDER
// reads the dictionary's stored blocks (a block that entries share once, as the import
// compresses it once), decompresses them, then times their compression and prints
//   texts N bytes B blocks B' wall S cpu C identical yes|no largest L
//   ... read R libbz2 R'
// where L is the size of the longest text, R the processor time of reading every stored
// block on one core as the store reads it and R' through libbz2's one-call reading.
// "identical" says whether every block came out byte for byte as stored, and both
// readings gave the same texts. --fresh compresses with plain library calls instead,
// each stream allocating its own memory.
#include <bzlib.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "store/BZip2Block.h"
#include "store/IndexRecord.h"
#include "store/StoreConstants.h"
#include "store/dictools.h"

namespace {

using namespace tudien;

double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  auto sec = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  return sec(u.ru_utime) + sec(u.ru_stime);
}

std::string FreshBlock(const std::string& text) {
  const int level = static_cast<int>(std::min<std::size_t>(9, text.size() / 100000 + 1));
  std::string out(text.size() + text.size() / 100 + 600, '\0');
  unsigned size = static_cast<unsigned>(out.size());
  if (BZ2_bzBuffToBuffCompress(out.data(), &size, const_cast<char*>(text.data()), static_cast<unsigned>(text.size()),
                               level, 0, 0) != BZ_OK)
    return {};
  out.resize(size);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  bool fresh = false;
  std::string folder;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--fresh")
      fresh = true;
    else
      folder = a;
  }
  if (folder.empty()) {
    std::cerr << "usage: compression_limit [--fresh] FOLDER\n";
    return 2;
  }
  if (!OpenDictionaryFolder(folder, "limit", TOpenMode::ReadOnly)) {
    std::cerr << folder << ": " << StoreErrorText() << '\n';
    return 1;
  }
  std::set<std::pair<std::int32_t, std::int32_t>> places;
  for (int i = 0; i < EntryCount(); ++i) {
    IndexRecord r;
    if (ReadIndexRecord(i, r) && r.OriginalOffset != NoOffset && r.OriginalSize > 0)
      places.emplace(r.OriginalOffset, r.OriginalSize);
  }
  CloseDictionary();
  std::ifstream file(folder + "/" + std::string(DataFileName), std::ios::binary);
  const std::string data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::vector<std::string> stored, texts;
  std::size_t textBytes = 0, blockBytes = 0, largest = 0;
  for (auto [offset, size] : places) {
    if (static_cast<std::size_t>(offset) + static_cast<std::size_t>(size) > data.size()) {
      std::cerr << folder << ": a block lies past the end of the data file\n";
      return 1;
    }
    stored.push_back(data.substr(static_cast<std::size_t>(offset), static_cast<std::size_t>(size)));
    blockBytes += stored.back().size();
  }
  const double read0 = CpuSeconds();
  for (const std::string& block : stored) {
    std::string text;
    DecompressBlock(block, text, SIZE_MAX);
    textBytes += text.size();
    largest = std::max(largest, text.size());
    texts.push_back(std::move(text));
  }
  const double read = CpuSeconds() - read0;
  bool sameTexts = true;
  const double lib0 = CpuSeconds();
  for (std::size_t i = 0; i < stored.size(); ++i) {
    std::string text(texts[i].size() + 1, '\0');
    unsigned length = static_cast<unsigned>(text.size());
    sameTexts = BZ2_bzBuffToBuffDecompress(text.data(), &length, stored[i].data(),
                                           static_cast<unsigned>(stored[i].size()), 0, 0) == BZ_OK &&
                length == texts[i].size() && text.compare(0, length, texts[i]) == 0 && sameTexts;
  }
  const double lib = CpuSeconds() - lib0;

  std::vector<std::string> blocks(texts.size());
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    for (std::size_t i; (i = next++) < texts.size();)
      blocks[i] = fresh ? FreshBlock(texts[i]) : CompressBlock(texts[i]);
  };
  const double cpu0 = CpuSeconds();
  const auto wall0 = std::chrono::steady_clock::now();
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  std::vector<std::thread> threads;
  for (unsigned t = 1; t < cores; ++t) threads.emplace_back(work);
  work();
  for (std::thread& t : threads) t.join();
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
  const double cpu = CpuSeconds() - cpu0;
  const bool identical = blocks == stored && sameTexts;
  std::printf("texts %zu bytes %zu blocks %zu wall %.3f cpu %.3f identical %s largest %zu read %.3f libbz2 %.3f\n",
              texts.size(), textBytes, blockBytes, wall, cpu, identical ? "yes" : "no", largest, read, lib);
  return identical ? 0 : 1;
}
