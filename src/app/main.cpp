// tudien: fonts beside the program, the main window, the event loop.
#include <QApplication>
#include <QDir>
#include <QIcon>
#include <cstdio>
#include <cstring>

#include "dialogs/CdAdd.h"
#include "mainwindow/onlyInstance.h"
#include "mainwindow/roder.h"
#include "mainwindow/StartUp.h"
#include "vietnamese/VCodeCnv.h"
#include "widgets/FontsFolder.h"

int main(int argc, char** argv) {
  // Answered before any window system is needed.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("tudien %s\n", TUDIEN_VERSION);
      return 0;
    }
    if (std::strcmp(argv[i], "--help") == 0) {
      std::printf(
          "Usage: tudien [--version | --help]\n"
          "The Vietnamese dictionary program. Its settings and its shelf of dictionaries\n"
          "are beside it when its folder is writable, else in ~/.config/tudien and\n"
          "~/.local/share/tudien. See tudien(1).\n"
          "\n"
          "  --version  print the version and exit\n"
          "  --help     print this help and exit\n");
      return 0;
    }
  }
  QApplication app(argc, argv);
  QApplication::setApplicationVersion(TUDIEN_VERSION);
  QApplication::setWindowIcon(QIcon(":/icons/tudien.png"));
  tudien::InstallFontSubstitutions();
  // Settings, shelf and shipped data: beside the program when its folder is writable,
  // else in the user's folders and the installed data folder.
  tudien::ApplyLayout(QCoreApplication::applicationDirPath());

  tudien::TCDDatForm form;
  // A declined second start ends before its window shows.
  if (tudien::TOnlyInstance::TerminateRequested()) return 0;
  // The entry name dialog lives for the whole run and keeps its text between uses.
  tudien::TCDAddWordDlg addWord(&form);
  form.show();
  return app.exec();
}
