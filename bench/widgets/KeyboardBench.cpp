// Typing through the Vietnamese keyboard: 10,000 key presses (each with its release) into
// a line edit, with the keyboard enabled and, for comparison, disabled. The same keys go
// to the same edit both times; with the keyboard on, about one key in five composes.
// Run: keyboard_bench  (offscreen; prints Google Benchmark's table)
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <string_view>

#include "widgets/QDKeyboard.h"

namespace {

constexpr int KeyCount = 10'000;
// "Tiếng Việt có nhiều dấu thanh thuộc" typed the VNI way.
constexpr std::string_view Typing = "Tie61ng Vie65t co1 nhie62u da61u thanh thuo65c ";

void TypeKeys(QLineEdit& edit) {
  for (int i = 0; i < KeyCount; ++i) {
    const char c = Typing[i % Typing.size()];
    const QString text(QChar::fromLatin1(c));
    const int key = QChar::fromLatin1(c).toUpper().unicode();
    const Qt::KeyboardModifiers mods = (c >= 'A' && c <= 'Z') ? Qt::ShiftModifier : Qt::NoModifier;
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(&edit, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(&edit, &release);
    // A line of text at a time, as in the search box or a dialog.
    if (c == ' ' && edit.text().size() > 60) edit.clear();
  }
}

void BM_Typing(benchmark::State& state) {
  tudien::TQDKeyboard keyboard;
  keyboard.SetEnabled(state.range(0) != 0);
  QLineEdit edit;
  edit.show();
  for (auto _ : state) {
    edit.clear();
    TypeKeys(edit);
    benchmark::DoNotOptimize(edit.text().size());
  }
  state.SetItemsProcessed(state.iterations() * KeyCount);
  state.SetLabel(keyboard.Enabled() ? "keyboard on" : "keyboard off");
}
BENCHMARK(BM_Typing)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
