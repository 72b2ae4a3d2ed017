// Collation, code conversion and rendering on Vietnamese-looking text.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <vector>

#include "vietnamese/Collation.h"
#include "vietnamese/MarkedText.h"
#include "vietnamese/VCodeCnv.h"
#include "vietnamese/VniCode.h"
#include "vietnamese/VnConstants.h"

namespace {

using namespace tudien;

// A syllable: a consonant, a vowel letter of the table, sometimes a final consonant.
std::string Syllable(std::mt19937& rng) {
  // Every syllable has a consonant, unlike MakeSyllable. The vowel byte comes from one of the
  // table's rows 0 to LettersPerCase - 2.
  static const char* Initials[] = {"b", "c", "ch", "d", "g", "h", "k", "kh", "l", "m", "n", "ng", "nh", "ph", "qu", "r", "s", "t", "th", "tr", "v", "x"};
  static const char* Finals[] = {"", "", "c", "ch", "m", "n", "ng", "nh", "p", "t"};
  std::string s = Initials[rng() % std::size(Initials)];
  s.push_back(static_cast<char>(VniLetterTable[rng() % (LettersPerCase - 1)].OneByte));
  s += Finals[rng() % std::size(Finals)];
  return s;
}

// The fixed seed makes the list the same in each run. Repeated words are kept, so the comparison
// benchmark also meets equal pairs. Sorting puts words that compare close side by side.
std::vector<std::string> Words(std::size_t n) {
  std::mt19937 rng(42);
  std::vector<std::string> words;
  words.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    std::string w = Syllable(rng);
    if (rng() % 2) w += " " + Syllable(rng);
    words.push_back(std::move(w));
  }
  std::sort(words.begin(), words.end(), [](const std::string& a, const std::string& b) { return CompareVnText(a, b) == '<'; });
  return words;
}

// Appends until at least the asked size, then cuts to exactly that size, which may end
// mid-syllable. About one syllable in twelve ends a sentence with ".\r\n".
std::string Text(std::size_t bytes) {
  std::mt19937 rng(7);
  std::string t;
  while (t.size() < bytes) t += Syllable(rng) + (rng() % 12 == 0 ? ".\r\n" : " ");
  t.resize(bytes);
  return t;
}

// Each line starts with one of the mark characters ('-' is drawn twice as often) and has 12
// syllables. The result is not cut, so it may pass the asked size by up to one line; the byte
// count reported uses in.size().
std::string MarkedText(std::size_t bytes) {
  std::mt19937 rng(9);
  std::string t;
  const char marks[] = {'*', '-', '-', '/', '+'};
  while (t.size() < bytes) {
    t.push_back(marks[rng() % 5]);
    for (int i = 0; i < 12; ++i) t += Syllable(rng) + " ";
    t += ".\r\n";
  }
  return t;
}

void BM_CompareVnText(benchmark::State& state) {
  auto words = Words(4096);
  std::size_t i = 0;
  for (auto _ : state) {
    // The index wraps at 4096, so the last comparison pairs words[4095] with words[0].
    benchmark::DoNotOptimize(CompareVnText(words[i], words[(i + 1) & 4095]));
    i = (i + 1) & 4095;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CompareVnText);

// What Convert is measured against: one table read per byte.
void BM_ByteLookupLoop(benchmark::State& state) {
  std::string in = Text(static_cast<std::size_t>(state.range(0)));
  std::array<unsigned char, 256> table;
  // Any table will do here: only the cost of one read per byte is measured.
  for (int i = 0; i < 256; ++i) table[i] = static_cast<unsigned char>(255 - i);
  std::string out;
  for (auto _ : state) {
    // After the first iteration the resize changes nothing. ClobberMemory keeps the byte writes
    // from being dropped.
    out.resize(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) out[i] = static_cast<char>(table[static_cast<unsigned char>(in[i])]);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.size()));
}
BENCHMARK(BM_ByteLookupLoop)->Arg(64 << 10);

void BM_Convert(benchmark::State& state) {
  std::string in = Text(static_cast<std::size_t>(state.range(0)));
  TVnCodeConverter converter;
  converter.SetDestCode(CodeVniAnsi);
  converter.SetSourceCode(CodeVniAscii);
  std::string out;
  for (auto _ : state) {
    // out is reused across iterations, so after the first call it already has room.
    converter.Convert(in, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.size()));
}
BENCHMARK(BM_Convert)->Arg(64 << 10);

// The other direction walks the trie: base letters wait for their mark.
void BM_ConvertTwoByteSource(benchmark::State& state) {
  // The two-byte input is made outside the timing. Throughput is counted on that input's length,
  // not on the asked size.
  std::string in = OneByteToTwoByte(Text(static_cast<std::size_t>(state.range(0))));
  TVnCodeConverter converter;
  converter.SetDestCode(CodeVniAscii);
  converter.SetSourceCode(CodeVniAnsi);
  std::string out;
  for (auto _ : state) {
    converter.Convert(in, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.size()));
}
BENCHMARK(BM_ConvertTwoByteSource)->Arg(64 << 10);

void BM_RenderMarkedText(benchmark::State& state) {
  std::string in = MarkedText(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(RenderMarkedText(in));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.size()));
}
BENCHMARK(BM_RenderMarkedText)->Arg(2 << 10)->Arg(64 << 10);

}  // namespace

BENCHMARK_MAIN();
