// One instance of the guard in a process of its own, for the single-instance tests.
// Usage: instance_probe TITLE yes|no [WORD]. It answers the guard's question as told and
// reports on stdout; with a word it starts as `tudien WORD` does. While it runs, "quit" on
// stdin ends it normally.
#include <cstdio>

#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <unistd.h>

#include "ModalAnswerer.h"
#include "mainwindow/onlyInstance.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (argc < 3) return 2;
  QCoreApplication::setApplicationName(QString::fromUtf8(argv[1]));
  const QString answer = QString::fromUtf8(argv[2]) == "yes" ? "Yes" : "No";
  if (argc > 3) tudien::TOnlyInstance::SetStartLookup(QString::fromUtf8(argv[3]));

  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      std::printf("asked:%s\n", tudien::test::TModalAnswerer::TextOf(modal).toUtf8().constData());
      std::fflush(stdout);
      tudien::test::TModalAnswerer::Click(modal, answer);
    }
  });
  poll.start(5);

  auto* guard = new tudien::TOnlyInstance(&app);
  poll.stop();
  std::printf("terminate:%d\nhandedover:%d\ntitle:%s\n", tudien::TOnlyInstance::TerminateRequested() ? 1 : 0,
              tudien::TOnlyInstance::HandOverFailed() ? 0 : 1,
              QCoreApplication::applicationName().toUtf8().constData());
  std::fflush(stdout);
  if (tudien::TOnlyInstance::TerminateRequested()) {
    delete guard;
    return 0;
  }
  QObject::connect(guard, &tudien::TOnlyInstance::RaiseRequested, [] {
    std::printf("raised\n");
    std::fflush(stdout);
  });
  QObject::connect(guard, &tudien::TOnlyInstance::LookUpRequested, [](const QString& word) {
    std::printf("lookup:%s\n", word.toUtf8().constData());
    std::fflush(stdout);
  });
  QObject::connect(guard, &tudien::TOnlyInstance::Relistened, [guard] {
    std::printf("relistened:%s\n", guard->ServerName().toUtf8().constData());
    std::fflush(stdout);
  });
  QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
  QObject::connect(&input, &QSocketNotifier::activated, [&] {
    char buffer[64];
    ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n <= 0 || std::string_view(buffer, static_cast<size_t>(n)).find("quit") != std::string_view::npos) app.quit();
  });
  std::printf("socket:%s\nready\n", guard->ServerName().toUtf8().constData());
  std::fflush(stdout);
  int rc = app.exec();
  delete guard;
  return rc;
}
