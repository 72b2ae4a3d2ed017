// tudien: fonts beside the program, the main window, the event loop; a word to look up
// goes to the instance already running, when there is one.
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QIcon>
#include <QProcess>
#include <chrono>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>

#include "dialogs/CdAdd.h"
#include "mainwindow/DesktopWatch.h"
#include "mainwindow/onlyInstance.h"
#include "mainwindow/roder.h"
#include "mainwindow/StartUp.h"
#include "vietnamese/VCodeCnv.h"
#include "widgets/FontsFolder.h"

namespace {

// A start whose word the running instance did not take says so.
int HandOverStatus() {
  if (!tudien::TOnlyInstance::HandOverFailed()) return 0;
  std::fprintf(stderr, "tudien: the running tudien did not take the word\n");
  return 1;
}

// The primary selection, or the clipboard, through wl-paste: nullopt when wl-paste cannot
// be run; empty when there is none (or the compositor keeps no primary selection).
std::optional<QString> WaylandPaste(bool primary) {
  QProcess paste;
  QStringList arguments{"--no-newline"};
  if (primary) arguments << "--primary";
  paste.start("wl-paste", arguments, QIODevice::ReadOnly);
  if (!paste.waitForStarted(2000)) return std::nullopt;
  // As much as a word handed over can be; a silent owner is waited for a second.
  QByteArray bytes;
  while (bytes.size() < 65536 && paste.waitForReadyRead(1000)) bytes += paste.read(65536 - bytes.size());
  if (bytes.size() < 65536) bytes += paste.read(65536 - bytes.size());
  paste.kill();
  paste.waitForFinished(1000);
  return QString::fromUtf8(bytes);
}

}  // namespace

int main(int argc, char** argv) {
#if defined(__GLIBC__)
  // Each thread that allocates would get a heap of its own, 64 MB of address space
  // reserved apiece: with the toolkit's threads and the index's workers that was most of
  // what the window needed, and under an address-space limit the window ran out of it
  // with little in use. Two heaps serve a window's few busy threads.
  mallopt(M_ARENA_MAX, 2);
#endif
#ifdef SIGXFSZ
  // A file-size limit (a quota, ulimit -f) then fails the write with EFBIG, which the
  // store reports as it does a full disk, instead of ending the program unannounced.
  std::signal(SIGXFSZ, SIG_IGN);
#endif
  // Answered before any window system is needed.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("tudien %s\n", TUDIEN_VERSION);
      return 0;
    }
    if (std::strcmp(argv[i], "--help") == 0) {
      std::printf(
          "Usage: tudien [WORD... | --selection | --version | --help]\n"
          "The Vietnamese dictionary program. Its settings and its shelf of dictionaries\n"
          "are beside it when its folder is writable, else in ~/.config/tudien and\n"
          "~/.local/share/tudien. See tudien(1).\n"
          "\n"
          "  WORD...      look the words up: in the running program, which comes to the\n"
          "               front, or in a new one\n"
          "  --selection  look up the text selected in another program (the primary\n"
          "               selection, else the clipboard); bind it to a key\n"
          "  --version    print the version and exit\n"
          "  --help       print this help and exit\n");
      return 0;
    }
  }
  {
    // Only words: handed to the running instance before the toolkit starts, which would
    // take most of this start's time. Anything else waits for the toolkit's own options.
    QStringList words;
    bool onlyWords = argc > 1;
    for (int i = 1; i < argc && onlyWords; ++i) {
      if (std::strcmp(argv[i], "--") == 0) {
        for (int j = i + 1; j < argc; ++j) words << QString::fromLocal8Bit(argv[j]);
        break;
      }
      onlyWords = argv[i][0] != '-';
      words << QString::fromLocal8Bit(argv[i]);
    }
    if (onlyWords) {
      // The title the toolkit gives: the program file's name.
      const char* slash = std::strrchr(argv[0], '/');
      QCoreApplication::setApplicationName(QString::fromLocal8Bit(slash ? slash + 1 : argv[0]));
      tudien::TOnlyInstance::SetStartLookup(words.join(' ').simplified());
      if (tudien::TOnlyInstance::HandOverEarly()) return HandOverStatus();
    }
  }
  // The toolkit sees only what comes before "--": a word after it is the user's, even one
  // that looks like a toolkit option (-stylesheet=FILE, -reverse).
  int toolkitArgc = argc;
  QStringList afterDashes;
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--") == 0) {
      toolkitArgc = i;
      for (int j = i + 1; j < argc; ++j) afterDashes << QString::fromLocal8Bit(argv[j]);
      break;
    }
  QApplication app(toolkitArgc, argv);
  // What is left once the toolkit took its own options: the word, or where to find it.
  std::optional<QString> lookup;
  {
    QStringList words;
    bool selection = false;
    const QStringList arguments = QCoreApplication::arguments();
    for (qsizetype i = 1; i < arguments.size(); ++i) {
      if (arguments[i] == "--selection") {
        selection = true;
      } else if (arguments[i].startsWith('-')) {
        std::fprintf(stderr, "tudien: unknown option %s; see tudien --help\n", arguments[i].toLocal8Bit().constData());
        return 2;
      } else {
        words << arguments[i];
      }
    }
    words += afterDashes;
    if (selection && QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
      // Wayland shows a program the selection only while it has the keyboard, which a
      // start from a key does not: wl-clipboard's wl-paste asks the compositor instead.
      std::optional<QString> text = WaylandPaste(true);
      if (!text || text->trimmed().isEmpty()) text = WaylandPaste(false);
      if (!text) {
        std::fprintf(stderr, "tudien: under Wayland --selection needs wl-paste (Debian's wl-clipboard)\n");
        return 1;
      }
      words << *text;
    } else if (selection) {
      // The toolkit waits seconds per format for an owner that never answers: a silent
      // one is found out at once and named, and nothing is handed over.
      using TOwner = tudien::TDesktopWatch::TOwner;
      constexpr std::chrono::milliseconds ownerWait(1000);
      QClipboard* clipboard = QGuiApplication::clipboard();
      QString text;
      bool silent = false;
      if (clipboard->supportsSelection()) {
        const TOwner owner = tudien::TDesktopWatch::SelectionOwner(false, ownerWait);
        silent = owner == TOwner::Silent;
        if (owner == TOwner::Answers || owner == TOwner::Unknown) text = clipboard->text(QClipboard::Selection);
      }
      if (text.trimmed().isEmpty()) {
        const TOwner owner = tudien::TDesktopWatch::SelectionOwner(true, ownerWait);
        silent = silent || owner == TOwner::Silent;
        if (owner == TOwner::Answers || owner == TOwner::Unknown) text = clipboard->text(QClipboard::Clipboard);
      }
      if (text.trimmed().isEmpty() && silent) {
        std::fprintf(stderr, "tudien: the program that holds the selection does not answer; nothing was looked up\n");
        return 1;
      }
      words << text;
    }
    if (selection || !words.isEmpty()) lookup = words.join(' ').simplified();
  }
  if (lookup) {
    tudien::TOnlyInstance::SetStartLookup(*lookup);
    // Before the window is built: the running instance answers at once.
    if (tudien::TOnlyInstance::HandOverEarly()) return HandOverStatus();
  }
  QApplication::setApplicationVersion(TUDIEN_VERSION);
  QApplication::setWindowIcon(QIcon(":/icons/tudien.png"));
  tudien::InstallFontSubstitutions();
  // Settings, shelf and shipped data: beside the program when its folder is writable,
  // else in the user's folders and the installed data folder.
  tudien::ApplyLayout(QCoreApplication::applicationDirPath());

  tudien::TCDDatForm form;
  // A declined second start, or one that handed its word over, ends before its window shows.
  if (tudien::TOnlyInstance::TerminateRequested()) return HandOverStatus();
  // The entry name dialog lives for the whole run and keeps its text between uses.
  tudien::TCDAddWordDlg addWord(&form);
  form.show();
  if (lookup) form.LookUpFromOutside(*lookup);
  return app.exec();
}
