// Loading an entry of 64 KB of marked text into the editor the way the entry view does
// (render, read the rich text, build the document), against loading the same text as
// plain text.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <random>
#include <string>

#include "vietnamese/MarkedText.h"
#include "vietnamese/VCodeCnv.h"
#include "vietnamese/VniCode.h"
#include "widgets/FontsFolder.h"
#include "widgets/RichEdit.h"
#include "widgets/VniText.h"

namespace {

using namespace tudien;

std::string MarkedText(std::size_t bytes) {
  static const char* Initials[] = {"b", "c", "ch", "d", "g", "h", "kh", "l", "m", "n", "ng", "nh", "ph", "qu", "t", "th", "tr", "v"};
  // The fixed seed gives the same text on every run, so both benchmarks load identical bytes.
  std::mt19937 rng(3);
  std::string t;
  const char marks[] = {'*', '-', '-', '/', '+'};
  // The size is checked only between lines, so the text can run past bytes by up to one line.
  while (t.size() < bytes) {
    t.push_back(marks[rng() % 5]);
    for (int i = 0; i < 12; ++i) {
      t += Initials[rng() % std::size(Initials)];
      t.push_back(static_cast<char>(VniLetterTable[rng() % (LettersPerCase - 1)].OneByte));
      t += rng() % 2 ? "n " : " ";
    }
    t += ".\r\n";
  }
  return t;
}

const std::string& Entry() {
  // 64 << 10 is 65,536 bytes; the text is built on first call, before any timed loop, so its
  // building is not measured.
  static const std::string text = MarkedText(64 << 10);
  return text;
}

void BM_LoadFormatted(benchmark::State& state) {
  TRichEdit editor;
  // One editor is reused, so each iteration replaces the text loaded by the one before.
  for (auto _ : state) ShowEntryText(editor, Entry().c_str(), true);
  // Iterations times the text size lets the report show a byte rate.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Entry().size()));
}
BENCHMARK(BM_LoadFormatted)->Unit(benchmark::kMillisecond);

void BM_LoadPlain(benchmark::State& state) {
  TRichEdit editor;
  for (auto _ : state) ShowEntryText(editor, Entry().c_str(), false);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Entry().size()));
}
BENCHMARK(BM_LoadPlain)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Set before QApplication is built, so no display is needed.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  SetCodeTableFolder(QCoreApplication::applicationDirPath().toStdString() + "/qdc");
  InstallFontSubstitutions();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
