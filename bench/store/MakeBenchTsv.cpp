// Writes N entries of Vietnamese-looking words and definitions as an import file (UTF-8
// TSV) to stdout, in shuffled order: make_bench_tsv N [SEED]
#include <cstdio>
#include <cstdlib>

#include "BenchWords.h"
#include "vietnamese/Unicode.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: make_bench_tsv N [SEED]\n");
    return 2;
  }
  std::size_t n = std::strtoull(argv[1], nullptr, 10);
  std::uint32_t seed = argc > 2 ? static_cast<std::uint32_t>(std::strtoul(argv[2], nullptr, 10)) : 1;
  std::vector<std::string> words = tudien::bench::MakeVietnameseWords(n, seed);
  std::mt19937 rng(seed + 1);
  std::shuffle(words.begin(), words.end(), rng);
  std::string line;
  for (const std::string& w : words) {
    line = tudien::EncodeUtf8(tudien::OneByteToUnicode(w));
    line += '\t';
    int syllables = 5 + static_cast<int>(rng() % 30);
    std::string def;
    for (int i = 0; i < syllables; ++i) def += (i ? " " : "") + tudien::bench::MakeSyllable(rng);
    line += tudien::EncodeUtf8(tudien::OneByteToUnicode(def));
    line += "\\n";
    line += tudien::EncodeUtf8(tudien::OneByteToUnicode(w));
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stdout);
  }
  return 0;
}
