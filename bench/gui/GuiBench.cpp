// The main window on a dictionary: when the first entry is on screen, how much memory the
// process holds then, and how long scrolling the word list through 10,000 rows takes.
// Usage: gui_bench PROGRAM_FOLDER DICTIONARY [SCROLL_ROWS]  (prints key=value lines)
#include <time.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QScrollBar>
#include <cstdio>
#include <cstdlib>

#include "mainwindow/roder.h"
#include "platform/GlobalAtom.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolder.h"
#include "vietnamese/VCodeCnv.h"
#include "widgets/FontsFolder.h"
#include "widgets/WordListBox.h"

namespace {

long long RealtimeNs() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<long long>(ts.tv_sec) * 1'000'000'000LL + ts.tv_nsec;
}

long ResidentKb() {
  QFile status("/proc/self/status");
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toLong();
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: gui_bench PROGRAM_FOLDER DICTIONARY\n");
    return 2;
  }
  const long long entered = RealtimeNs();
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // As the program starts: code tables beside it, fonts substituted.
  tudien::SetCodeTableFolder(QCoreApplication::applicationDirPath().toStdString() + "/qdc");
  tudien::InstallFontSubstitutions();
  const std::string folder = argv[1];
  tudien::SetProgramFolder(folder);
  tudien::SetSettingsFileName(folder + "/gui_bench.ini");
  tudien::SetAtomFolder(folder + "/atoms");
  {
    tudien::TIniFile ini(tudien::SettingsFileName());
    ini.WriteString("Options", "Dictionary", argv[2]);
  }

  const long long beforeWindow = RealtimeNs();
  tudien::TCDDatForm form;
  form.show();
  QApplication::processEvents();
  const long long shown = RealtimeNs();
  const long rssShown = ResidentKb();
  auto* list = form.findChild<tudien::TVirtualListBox*>("WordList");
  std::printf("entries=%d\nfirst_entry_shown_ns=%lld\nmain_to_window_us=%lld\nwindow_to_shown_us=%lld\nrss_kb=%ld\n",
              list->ItemCount(), shown, (beforeWindow - entered) / 1000, (shown - beforeWindow) / 1000, rssShown);

  // Scrolling: each step moves the view one row on and paints what that uncovers, as
  // the scroll bar's arrow does.
  QScrollBar* bar = list->verticalScrollBar();
  const int steps = argc > 3 ? std::atoi(argv[3]) : std::min(10'000, bar->maximum());
  QElapsedTimer timer;
  timer.start();
  for (int i = 1; i <= steps; ++i) {
    bar->setValue(i);
    QApplication::processEvents();
  }
  const double ms = timer.nsecsElapsed() / 1e6;
  std::printf("scroll_rows=%d\nscroll_ms=%.1f\nrss_after_scroll_kb=%ld\n", steps, ms, ResidentKb());
  form.close();
  return 0;
}
