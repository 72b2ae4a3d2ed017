// One keystroke in the all-dictionaries mode on a whole shelf: the time from the key to
// the answers drawn on screen, against the sum of each dictionary's FindWord and the
// rendering of the entries shown, measured in the same run; and the resident memory then.
// Usage: everywhere_bench PROGRAM_FOLDER DICTIONARY all|one WORD...  (prints key=value lines)
// "one" types the same words in the normal view of DICTIONARY alone, for the memory's
// baseline.
#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <QTextBrowser>
#include <algorithm>
#include <cctype>
#include <cstring>
#include <cstdio>
#include <string>
#include <vector>

#include "mainwindow/roder.h"
#include "platform/GlobalAtom.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolder.h"
#include "search/ShelfLookup.h"
#include "store/DictionaryRegistry.h"
#include "store/ShelfGroup.h"
#include "vietnamese/VCodeCnv.h"
#include "widgets/FontsFolder.h"
#include "widgets/RichEdit.h"
#include "widgets/VniText.h"

namespace {

long ResidentKb(const char* field = "VmRSS:") {
  QFile status("/proc/self/status");
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith(field)) return line.mid(static_cast<int>(std::strlen(field))).trimmed().split(' ').first().toLong();
  return -1;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: everywhere_bench PROGRAM_FOLDER DICTIONARY all|one WORD...\n");
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  tudien::SetCodeTableFolder(QCoreApplication::applicationDirPath().toStdString() + "/qdc");
  tudien::InstallFontSubstitutions();
  const std::string folder = std::string(argv[1]) + "/";
  tudien::SetProgramFolder(folder);
  tudien::SetSettingsFileName(folder + "everywhere_bench.ini");
  tudien::SetAtomFolder(folder + "atoms");
  {
    tudien::TIniFile ini(tudien::SettingsFileName());
    ini.WriteString("Options", "Dictionary", argv[2]);
  }
  const bool all = std::string(argv[3]) == "all";
  QStringList words;
  for (int i = 4; i < argc; ++i) words << QString::fromUtf8(argv[i]);

  tudien::TCDDatForm form;
  form.show();
  QApplication::processEvents();
  auto* box = form.findChild<QLineEdit*>("Edit1");
  auto* view = form.findChild<QTextBrowser*>("EverywhereView");
  if (all) form.findChild<QAction*>("Everywhere1")->trigger();
  auto settle = [&] {
    // Words like the typed one are gathered a dictionary a turn, once.
    for (int i = 0; i < 100000 && view->toPlainText().contains("being gathered"); ++i) QApplication::processEvents();
    QApplication::processEvents();
  };
  // Every word once, so that what is built on first need is there.
  for (const QString& w : words) {
    box->setText(w);
    settle();
  }

  if (qEnvironmentVariableIsSet("EVERYWHERE_SMAPS")) {
    // The mappings that hold the most, for a look at where the memory is.
    QFile smaps("/proc/self/smaps");
    if (smaps.open(QIODevice::ReadOnly)) {
      QByteArray name;
      for (const QByteArray& line : smaps.readAll().split('\n')) {
        if (!line.isEmpty() && !line.contains(':')) continue;
        if (!line.isEmpty() && std::isxdigit(static_cast<unsigned char>(line[0])) && line.contains('-'))
          name = line;
        else if (line.startsWith("Rss:") && line.mid(4).trimmed().split(' ').first().toLong() > 0)
          std::fprintf(stderr, "%s %s\n", line.constData(), name.constData());
      }
    }
  }
  // What the window holds now, before this program's own measuring adds to it.
  const long rss = ResidentKb(), rssAnon = ResidentKb("RssAnon:"), rssFile = ResidentKb("RssFile:");

  // The same work done directly: each dictionary's FindWord, and the rendering of the
  // entries that the mode shows.
  std::vector<tudien::search::TShelfMember> members;
  for (const tudien::TGroupMember& m : tudien::ReadGroup(folder))
    if (m.On) members.push_back({m.Name, folder + m.Folder + "/", m.Shown});
  tudien::search::TShelfLookup lookup(members);
  // The entry view's work for each entry shown: its text read and rendered into a shown
  // editor of the view's size, laid out and painted.
  tudien::TRichEdit scratch;
  scratch.setFont(form.findChild<tudien::TRichEdit*>("Editor")->font());
  scratch.resize(view->size());
  scratch.show();

  constexpr int Rounds = 15;
  std::vector<double> keyMs, findMs, renderMs, lookupMs;
  int answered = 0;
  for (int round = 0; round < Rounds; ++round) {
    for (const QString& w : words) {
      box->setText(w.left(w.size() - 1));
      QApplication::processEvents();
      QElapsedTimer timer;
      timer.start();
      QTest::keyClick(box, w.back().toLatin1() ? w.back().toLatin1() : 'a');
      if (all) view->viewport()->repaint();
      const double key = timer.nsecsElapsed() / 1e6;
      if (box->text() != w) box->setText(w);  // a last letter that the key does not give
      settle();
      keyMs.push_back(key);
      if (qEnvironmentVariableIsSet("EVERYWHERE_KEYS")) std::fprintf(stderr, "round %d %s %.2f ms\n", round, qPrintable(w), key);
      if (!all) continue;

      const std::string vni = tudien::QStringToVni(w).value_or(std::string());
      timer.restart();
      for (std::size_t i = 0; i < members.size(); ++i) {
        auto dict = tudien::TDictionaryRegistry::Instance().Find(members[i].Folder);
        bool found = false;
        if (dict) dict->FindWord(vni, found);
      }
      findMs.push_back(timer.nsecsElapsed() / 1e6);
      timer.restart();
      const tudien::search::TShelfResult result = lookup.LookUp(vni);
      if (round > 0) lookupMs.push_back(timer.nsecsElapsed() / 1e6);
      answered = static_cast<int>(result.Answers.size());
      timer.restart();
      for (const auto& answer : result.Answers) {
        bool inRange = false;
        tudien::ShowEntryText(scratch, answer.Dictionary->ReadEntryText(answer.Entries.front(), inRange),
                              answer.Dictionary->Settings().Formated);
        scratch.document()->documentLayout()->documentSize();
        scratch.viewport()->repaint();
      }
      renderMs.push_back(timer.nsecsElapsed() / 1e6);
    }
  }
  std::printf("dictionaries=%zu\nwords=%lld\nanswered_last=%d\n", members.size(), static_cast<long long>(words.size()),
              answered);
  std::printf("key_median_ms=%.3f\nkey_max_ms=%.3f\n", Median(keyMs), *std::max_element(keyMs.begin(), keyMs.end()));
  if (all)
    std::printf("find_median_ms=%.3f\nrender_median_ms=%.3f\nlookup_median_ms=%.3f\nloose_kb=%zu\n", Median(findMs),
                Median(renderMs), Median(lookupMs), lookup.LooseMemoryBytes() / 1024);
  std::printf("rss_kb=%ld\nrss_anon_kb=%ld\nrss_file_kb=%ld\n", rss, rssAnon, rssFile);
  return 0;
}
