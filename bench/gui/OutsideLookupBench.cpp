// `tudien WORD` against a running instance: from starting the command to the answers of
// every dictionary of the group on the running window's screen, and to the command's end. The running instance is this
// process's window; the command is the built program beside this bench. For a floor, the
// same program started for --version, which ends before any toolkit or socket.
// Usage: outside_lookup_bench [PROGRAM_FOLDER DICTIONARY [RUNS]]  (prints key=value lines)
// Without arguments: the sample dictionary "Poetry" beside the bench, 30 runs.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "mainwindow/roder.h"
#include "platform/GlobalAtom.h"
#include "platform/IniFile.h"
#include "platform/PrivateFolder.h"
#include "platform/ProgramFolder.h"
#include "store/dictools.h"
#include "vietnamese/VCodeCnv.h"
#include "widgets/FontsFolder.h"
#include "widgets/VniText.h"

namespace {

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QCoreApplication::setApplicationName("tudien");  // the title the command looks for
  const QString bin = QCoreApplication::applicationDirPath();
  const std::string folder = argc > 2 ? argv[1] : bin.toStdString();
  const std::string dictionary = argc > 2 ? argv[2] : "Poetry";
  const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 30;
  QTemporaryDir scratch;
  tudien::SetCodeTableFolder(bin.toStdString() + "/qdc");
  tudien::InstallFontSubstitutions();
  tudien::SetProgramFolder(folder);
  tudien::SetSettingsFileName(scratch.filePath("bench.ini").toStdString());
  tudien::SetAtomFolder(scratch.filePath("atoms").toStdString());
  tudien::SetRuntimeFolder(scratch.filePath("tudien-atoms").toStdString());
  {
    tudien::TIniFile ini(tudien::SettingsFileName());
    ini.WriteString("Options", "Dictionary", dictionary);
  }
  tudien::TCDDatForm form;
  form.show();
  QApplication::processEvents();
  auto* box = form.findChild<QLineEdit*>("Edit1");
  auto* answers = form.findChild<QListWidget*>("EverywhereList");
  const int count = tudien::EntryCount();
  if (!box || !answers || count < 2) {
    std::fprintf(stderr, "outside_lookup_bench: no dictionary %s in %s\n", dictionary.c_str(), folder.c_str());
    return 1;
  }

  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("XDG_RUNTIME_DIR", scratch.path());
  env.insert("QT_QPA_PLATFORM", "offscreen");
  std::vector<double> shown, ended;
  for (int run = 0; run < runs; ++run) {
    // Words spread over the dictionary, each another than the one on screen.
    const char* word = tudien::ReadWord((run * 7919 + 1) % count);
    const QString wanted = word ? tudien::VniToQString(word) : QString();
    if (wanted.isEmpty() || wanted == box->text()) continue;
    QProcess command;
    command.setProcessEnvironment(env);
    QElapsedTimer clock;
    clock.start();
    command.start(bin + "/tudien", {"--", wanted});
    double onScreen = -1, commandEnded = -1;
    while (clock.elapsed() < 10000 && (onScreen < 0 || commandEnded < 0)) {
      QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
      // The mode's first row names the dictionary and the word it answered with.
      if (onScreen < 0 && box->text() == wanted && answers->isVisible() && answers->count() > 0 &&
          answers->item(0)->text().endsWith(wanted))
        onScreen = clock.nsecsElapsed() / 1e6;
      if (commandEnded < 0 && command.state() == QProcess::NotRunning) commandEnded = clock.nsecsElapsed() / 1e6;
    }
    if (onScreen < 0 || commandEnded < 0 || command.exitCode() != 0) {
      std::fprintf(stderr, "outside_lookup_bench: \"%s\" not shown (%s)\n", wanted.toUtf8().constData(),
                   command.readAllStandardError().constData());
      return 1;
    }
    shown.push_back(onScreen);
    ended.push_back(commandEnded);
  }
  std::printf("runs=%zu\nentries=%d\n", shown.size(), count);
  std::printf("to_word_shown_ms_median=%.1f\nto_word_shown_ms_min=%.1f\nto_word_shown_ms_max=%.1f\n", Median(shown),
              *std::min_element(shown.begin(), shown.end()), *std::max_element(shown.begin(), shown.end()));
  std::printf("command_ended_ms_median=%.1f\n", Median(ended));
  // The floor: the same program started and ended with nothing to do.
  std::vector<double> floor;
  for (int run = 0; run < runs; ++run) {
    QProcess command;
    command.setProcessEnvironment(env);
    QElapsedTimer clock;
    clock.start();
    command.start(bin + "/tudien", {"--version"});
    command.waitForFinished(10000);
    floor.push_back(clock.nsecsElapsed() / 1e6);
  }
  std::printf("version_command_ms_median=%.1f\n", Median(floor));
  return 0;
}
