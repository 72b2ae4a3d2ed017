// The single-instance guard of the program itself: the built tudien runs offscreen in
// processes of its own, with its own runtime folder, and is killed, never closed.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <cstring>
#include <memory>
#include <vector>

#include "ModalAnswerer.h"
#include "mainwindow/onlyInstance.h"
#include "platform/PeerCredentials.h"
#include "platform/PrivateFolder.h"

namespace tudien::test {
namespace {

class InstanceProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Runtime.isValid());
    SetRuntimeFolder(Runtime.filePath("tudien-atoms").toStdString());
  }
  void TearDown() override {
    for (auto& p : Processes) {
      if (p->state() != QProcess::NotRunning) {
        p->kill();
        p->waitForFinished();
      }
    }
    SetRuntimeFolder("");
  }

  QProcess* Start(rlim_t fileLimit = 0, const QStringList& arguments = {}) {
    Processes.push_back(std::make_unique<QProcess>());
    QProcess* p = Processes.back().get();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", Runtime.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p->setProcessEnvironment(env);
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    if (fileLimit > 0)
      p->setChildProcessModifier([fileLimit] {
        const rlimit limit{fileLimit, fileLimit};
        ::setrlimit(RLIMIT_NOFILE, &limit);
      });
    p->start(TUDIEN_PROGRAM, arguments);
    EXPECT_TRUE(p->waitForStarted());
    return p;
  }
  // The sockets on which an instance of ours answers now.
  static QStringList Answering() {
    QStringList live;
    for (const QString& path : InstanceSockets(Title)) {
      QLocalSocket s;
      s.connectToServer(path);
      if (s.waitForConnected(1000) && PeerIsUs(static_cast<int>(s.socketDescriptor()))) live << path;
    }
    return live;
  }
  // A start that finds no instance running makes its socket without asking.
  static QString WaitForNewSocket(const QStringList& before) {
    QString found;
    WaitFor(
        [&] {
          for (const QString& s : Answering())
            if (!before.contains(s)) found = s;
          return !found.isEmpty();
        },
        30000);
    return found;
  }

  inline static const QString Title = "tudien";
  QTemporaryDir Runtime;
  std::vector<std::unique_ptr<QProcess>> Processes;
};

TEST_F(InstanceProcess, AfterAKillTheNextStartRunsUnaskedAndIsFound) {
  QProcess* first = Start();
  const QString killed = WaitForNewSocket({});
  ASSERT_FALSE(killed.isEmpty()) << QDir(Runtime.path() + "/tudien-atoms").entryList().join(' ').toStdString()
                                 << " " << first->readAllStandardOutput().toStdString();
  first->kill();
  ASSERT_TRUE(first->waitForFinished(10000));
  ASSERT_EQ(InstanceSockets(Title), std::vector<QString>{killed});  // left behind

  Start();
  const QString next = WaitForNewSocket({});
  EXPECT_FALSE(next.isEmpty());
  EXPECT_EQ(InstanceSockets(Title), std::vector<QString>{next});
}

// A start with a word and none running is the instance itself; the next start with a
// word hands it over and ends at once, successfully.
TEST_F(InstanceProcess, AStartWithAWordRunsWhenNoneRuns) {
  Start(0, {"dog"});
  const QString socket = WaitForNewSocket({});
  ASSERT_FALSE(socket.isEmpty());
  QProcess* second = Start(0, {"cat"});
  ASSERT_TRUE(second->waitForFinished(10000));
  EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second->exitCode(), 0);
  EXPECT_EQ(Answering(), QStringList{socket});
}

// Under a file-size limit (a quota, ulimit -f) a write past it fails with EFBIG, which
// the program reports as a full disk: the signal that would end it is ignored.
TEST_F(InstanceProcess, AFileSizeLimitDoesNotEndIt) {
  QProcess* program = Start();
  ASSERT_FALSE(WaitForNewSocket({}).isEmpty());
  QFile status(QString("/proc/%1/status").arg(program->processId()));
  ASSERT_TRUE(status.open(QIODevice::ReadOnly));
  unsigned long long ignored = 0;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("SigIgn:")) ignored = line.mid(7).trimmed().toULongLong(nullptr, 16);
  EXPECT_TRUE(ignored & (1ull << (SIGXFSZ - 1))) << std::hex << ignored;
}

TEST_F(InstanceProcess, AFloodOfConnectionsLeavesItAnswering) {
  constexpr rlim_t Files = 256;
  // The flood holds four times as many connections as the program may have descriptors.
  rlimit own{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &own), 0);
  if (own.rlim_max < 5 * Files) GTEST_SKIP() << "needs " << 5 * Files << " descriptors";
  const rlimit raised{std::max<rlim_t>(own.rlim_cur, 5 * Files), own.rlim_max};
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &raised), 0);

  QProcess* program = Start(Files);
  const QString socket = WaitForNewSocket({});
  ASSERT_FALSE(socket.isEmpty());
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const QByteArray path = QFile::encodeName(socket);
  ASSERT_LT(static_cast<std::size_t>(path.size()), sizeof address.sun_path);
  std::memcpy(address.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
  std::vector<int> flood;
  for (rlim_t i = 0; i < 4 * Files; ++i) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(fd, 0);
    const timeval wait{10, 0};  // only against a hang
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
      ::close(fd);
      break;
    }
    flood.push_back(fd);
  }
  EXPECT_EQ(flood.size(), 4 * Files);
  EXPECT_EQ(Answering(), QStringList{socket});
  const QDir fds(QString("/proc/%1/fd").arg(program->processId()));
  EXPECT_LT(fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size(),
            static_cast<qsizetype>(Files));
  for (int fd : flood) ::close(fd);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &own), 0);
}

}  // namespace
}  // namespace tudien::test
