#include <gtest/gtest.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <grp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <cstring>

#include "ModalAnswerer.h"
#include "StoppedLockHolder.h"
#include "mainwindow/onlyInstance.h"
#include "platform/GlobalAtom.h"
#include "platform/PeerCredentials.h"
#include "platform/PrivateFolder.h"

namespace tudien::test {
namespace {

// Each instance is a real process of its own; they share one runtime folder.
class SingleInstanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Runtime.isValid());
    Env = QProcessEnvironment::systemEnvironment();
    Env.insert("XDG_RUNTIME_DIR", Runtime.path());
    Env.insert("TMPDIR", Runtime.path());
    // The folder the probes find through XDG_RUNTIME_DIR.
    SetRuntimeFolder(Folder());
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

  std::string Folder() const { return Runtime.filePath("tudien-atoms").toStdString(); }
  // The socket a probe answers on, from its report.
  static std::string SocketOf(const QString& out) {
    const qsizetype at = out.indexOf("socket:");
    if (at < 0) return {};
    return QFile::encodeName(out.mid(at + 7, out.indexOf('\n', at) - at - 7)).toStdString();
  }
  static bool IsSocket(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
  }
  // Two starts in a folder that is not private: neither is guarded, so the second is
  // not asked, and nothing is left in the folder.
  void ExpectNoGuard(const std::string& folder) {
    QProcess* first = Launch("yes");
    QString out = ReadUntil(first, "\nready\n");
    EXPECT_FALSE(out.contains("asked:")) << out.toStdString();
    QProcess* second = Launch("no");
    out = ReadUntil(second, "\nready\n");
    EXPECT_FALSE(out.contains("asked:")) << out.toStdString();
    EXPECT_TRUE(out.contains("terminate:0")) << out.toStdString();
    EXPECT_EQ(SocketOf(out), "");
    EXPECT_TRUE(QDir(QString::fromStdString(folder)).isEmpty());
    Quit(second);
    Quit(first);
  }
  // Another user to play the one who plants or calls, when the tests may become them.
  static const passwd* OtherUser() { return ::getuid() == 0 ? ::getpwnam("nobody") : nullptr; }
  static sockaddr_un Address(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    EXPECT_LT(path.size(), sizeof address.sun_path);
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    return address;
  }

  // fileLimit, when given, is the most descriptors the probe may have open.
  // word, when given, is the start's word to look up.
  QProcess* Launch(const QString& answer, rlim_t fileLimit = 0, const QString& word = {}) {
    Processes.push_back(std::make_unique<QProcess>());
    QProcess* p = Processes.back().get();
    p->setProcessEnvironment(Env);
    if (fileLimit > 0 || RunAs)
      p->setChildProcessModifier([fileLimit, user = RunAs ? RunAs->pw_uid : 0, group = RunAs ? RunAs->pw_gid : 0] {
        if (fileLimit > 0) {
          const rlimit limit{fileLimit, fileLimit};
          ::setrlimit(RLIMIT_NOFILE, &limit);
        }
        if (user != 0 && (::setgroups(0, nullptr) != 0 || ::setgid(group) != 0 || ::setuid(user) != 0)) ::_exit(126);
      });
    QStringList arguments{Title, answer};
    if (!word.isNull()) arguments << word;
    p->start(INSTANCE_PROBE, arguments);
    EXPECT_TRUE(p->waitForStarted());
    return p;
  }
  // Reads the probe's output until `what` arrives; `all` is what was read before.
  static QString ReadUntil(QProcess* p, const QString& what, QString all = {}) {
    while (!all.contains(what)) {
      if (!p->waitForReadyRead(5000)) {
        all += "\n[stderr] " + QString::fromUtf8(p->readAllStandardError());
        break;
      }
      all += QString::fromUtf8(p->readAll());
    }
    return all;
  }
  // A start that declines is asked by the running `first`, which raises its window.
  void ExpectAskedAndRaised(QProcess* first) {
    QProcess* second = Launch("no");
    const QString out = ReadUntil(second, "title:");
    EXPECT_TRUE(out.contains("asked:")) << out.toStdString();
    EXPECT_TRUE(second->waitForFinished(5000));
    EXPECT_TRUE(ReadUntil(first, "raised").contains("raised"));
  }
  static void Quit(QProcess* p) {
    p->write("quit\n");
    EXPECT_TRUE(p->waitForFinished(5000));
  }

  const QString Title = "tudien-probe";
  QTemporaryDir Runtime;
  QProcessEnvironment Env;
  // The user the probes run as, when not this one.
  const passwd* RunAs = nullptr;
  std::vector<std::unique_ptr<QProcess>> Processes;
};

TEST_F(SingleInstanceTest, NoRaisesTheFirstAndEndsTheSecond) {
  QProcess* first = Launch("yes");
  QString out = ReadUntil(first, "\nready\n");
  EXPECT_FALSE(out.contains("asked:")) << out.toStdString();
  EXPECT_TRUE(out.contains("title:" + Title));

  QProcess* second = Launch("no");
  QString answer = ReadUntil(second, "title:");
  EXPECT_TRUE(answer.contains("asked:This application is already loaded, contiune?")) << answer.toStdString();
  EXPECT_TRUE(answer.contains("terminate:1"));
  EXPECT_TRUE(second->waitForFinished(5000));
  EXPECT_TRUE(ReadUntil(first, "raised").contains("raised"));
  Quit(first);
}

TEST_F(SingleInstanceTest, YesRunsBothAndTheCountKeepsAsking) {
  QProcess* first = Launch("yes");
  ReadUntil(first, "\nready\n");
  QProcess* second = Launch("yes");
  QString out = ReadUntil(second, "\nready\n");
  EXPECT_TRUE(out.contains("asked:")) << out.toStdString();
  EXPECT_TRUE(out.contains("terminate:0")) << out.toStdString();
  EXPECT_TRUE(out.contains("title:destroy me")) << out.toStdString();

  // With the second closed, the first still answers to its title: a new start asks.
  Quit(second);
  QProcess* third = Launch("no");
  out = ReadUntil(third, "title:");
  EXPECT_TRUE(out.contains("asked:")) << out.toStdString();
  EXPECT_TRUE(out.contains("terminate:1")) << out.toStdString();
  EXPECT_TRUE(third->waitForFinished(5000));
  Quit(first);

  // All closed normally: nothing asks any more.
  QProcess* fourth = Launch("no");
  out = ReadUntil(fourth, "\nready\n");
  EXPECT_FALSE(out.contains("asked:")) << out.toStdString();
  EXPECT_TRUE(out.contains("terminate:0"));
  Quit(fourth);
}

TEST_F(SingleInstanceTest, TheSocketIsInThePrivateFolder) {
  QProcess* first = Launch("yes");
  const std::string socket = SocketOf(ReadUntil(first, "\nready\n"));
  EXPECT_EQ(socket.rfind(Folder() + "/", 0), 0u) << socket;
  EXPECT_TRUE(IsSocket(socket));
  EXPECT_TRUE(IsPrivateFolder(Folder()));
  // The shared temporary folder (TMPDIR) holds nothing but the private folder.
  EXPECT_EQ(QDir(Runtime.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
            QStringList{"tudien-atoms"});
  Quit(first);
}

TEST_F(SingleInstanceTest, AFolderOthersCanEnterIsNotUsed) {
  ASSERT_EQ(::mkdir(Folder().c_str(), 0755), 0);
  ASSERT_EQ(::chmod(Folder().c_str(), 0755), 0);
  ExpectNoGuard(Folder());
}

// Without XDG_RUNTIME_DIR the guard's folder is in /tmp, where another user can make it
// first: the start says so and keeps the guard in the user's cache folder instead, so a
// second start is still asked.
TEST_F(SingleInstanceTest, AGuardFolderAnotherUserMadeIsPassedOver) {
  const passwd* other = OtherUser();
  if (!other) GTEST_SKIP() << "needs root to run the starts as the user 'nobody'";
  // The starts run as nobody; this test, as root, is the other user who came first.
  const std::string taken = "/tmp/tudien-atoms-" + std::to_string(other->pw_uid);
  struct stat st {};
  if (::lstat(taken.c_str(), &st) == 0 && (st.st_uid != 0 || ::rmdir(taken.c_str()) != 0))
    GTEST_SKIP() << taken << " is in use";
  ASSERT_EQ(::mkdir(taken.c_str(), 0700), 0);
  struct TRemove {
    std::string Folder;
    ~TRemove() { ::rmdir(Folder.c_str()); }
  } remove{taken};
  QTemporaryDir home;
  ASSERT_EQ(::chown(QFile::encodeName(home.path()).constData(), other->pw_uid, other->pw_gid), 0);
  for (const char* name : {"XDG_RUNTIME_DIR", "XDG_CACHE_HOME", "TMPDIR"}) Env.remove(name);
  Env.insert("HOME", home.path());
  RunAs = other;

  QProcess* first = Launch("yes");
  QString out = ReadUntil(first, "\nready\n");
  const QString instead = home.path() + "/.cache/tudien-atoms";
  EXPECT_TRUE(QFile::decodeName(QByteArray::fromStdString(SocketOf(out))).startsWith(instead + "/"))
      << out.toStdString();
  ExpectAskedAndRaised(first);
  Quit(first);
  const QString said = QString::fromLocal8Bit(first->readAllStandardError());
  EXPECT_TRUE(said.contains(QString::fromStdString(taken) + " is not yours alone")) << said.toStdString();
  EXPECT_TRUE(said.contains("uses " + instead + " instead")) << said.toStdString();
  EXPECT_TRUE(QDir(QString::fromStdString(taken)).isEmpty());
}

TEST_F(SingleInstanceTest, ALinkInPlaceOfTheFolderIsNotFollowed) {
  const std::string real = Runtime.filePath("elsewhere").toStdString();
  ASSERT_EQ(::mkdir(real.c_str(), 0700), 0);
  ASSERT_EQ(::symlink(real.c_str(), Folder().c_str()), 0);
  ExpectNoGuard(real);
}

// A socket answered by another user's process stands where the running instance's
// should be: the new start does not ask and tells that process nothing.
TEST_F(SingleInstanceTest, ASocketAnsweredByAnotherUserIsNotAsked) {
  const passwd* other = OtherUser();
  if (!other) GTEST_SKIP() << "needs root to run a process as the user 'nobody'";
  // The name an instance of ours had, free again once it has closed.
  QProcess* before = Launch("yes");
  const std::string ours = SocketOf(ReadUntil(before, "\nready\n"));
  ASSERT_NE(ours, "");
  Quit(before);
  QTemporaryDir theirs;
  ASSERT_EQ(::chown(QFile::encodeName(theirs.path()).constData(), other->pw_uid, other->pw_gid), 0);
  const std::string planted = QFile::encodeName(theirs.filePath("s")).toStdString();
  const sockaddr_un address = Address(planted);
  int ready[2], stop[2], heard[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(stop), 0);
  ASSERT_EQ(::pipe(heard), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Only async-signal-safe calls from here on: the parent has threads.
    ::close(ready[0]);
    ::close(stop[1]);
    ::close(heard[0]);
    if (::setgid(other->pw_gid) != 0 || ::setuid(other->pw_uid) != 0) ::_exit(2);
    int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (server < 0 || ::bind(server, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(server, 4) != 0)
      ::_exit(3);
    if (::write(ready[1], "L", 1) != 1) ::_exit(4);
    char got[256];
    std::size_t length = 0;
    for (;;) {
      pollfd fds[2] = {{server, POLLIN, 0}, {stop[0], POLLIN, 0}};
      if (::poll(fds, 2, -1) < 0) continue;
      if (fds[1].revents) break;
      int peer = ::accept(server, nullptr, nullptr);
      if (peer < 0) continue;
      ssize_t n;
      while (length < sizeof got && (n = ::read(peer, got + length, sizeof got - length)) > 0)
        length += static_cast<std::size_t>(n);
      ::close(peer);
    }
    ::_exit(::write(heard[1], got, length) == static_cast<ssize_t>(length) ? 0 : 5);
  }
  ::close(ready[1]);
  ::close(stop[0]);
  ::close(heard[1]);
  char listening = 0;
  ASSERT_EQ(::read(ready[0], &listening, 1), 1);
  ASSERT_EQ(::rename(planted.c_str(), ours.c_str()), 0);

  QProcess* start = Launch("no");
  const QString out = ReadUntil(start, "\nready\n");
  EXPECT_FALSE(out.contains("asked:")) << out.toStdString();
  EXPECT_TRUE(out.contains("terminate:0")) << out.toStdString();
  Quit(start);

  ::close(stop[1]);
  std::string told;
  char buffer[256];
  for (ssize_t n; (n = ::read(heard[0], buffer, sizeof buffer)) > 0;) told.append(buffer, static_cast<size_t>(n));
  ::close(ready[0]);
  ::close(heard[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(told, "");
}

// Even with the way to the socket open, a request from another user raises nothing and
// looks nothing up.
TEST_F(SingleInstanceTest, ARequestFromAnotherUserIsIgnored) {
  const passwd* other = OtherUser();
  if (!other) GTEST_SKIP() << "needs root to run a process as the user 'nobody'";
  for (const QByteArray& request : {QByteArray("raise\n"), LookupRequest("stranger")}) {
  SCOPED_TRACE(request.toStdString());
  QProcess* first = Launch("yes");
  QString out = ReadUntil(first, "\nready\n");
  const std::string socket = SocketOf(out);
  for (const std::string& folder : {Runtime.path().toStdString(), Folder()})
    ASSERT_EQ(::chmod(folder.c_str(), 0711), 0);
  ASSERT_EQ(::chmod(socket.c_str(), 0777), 0);
  const sockaddr_un address = Address(socket);
  // The instance hangs up on a stranger as soon as it sees the connection, which can be
  // between the stranger's connect and its write: the write then fails on a closed socket.
  // The instance is held still until the request waits in the socket, so it surely arrives.
  const pid_t instance = static_cast<pid_t>(first->processId());
  ASSERT_EQ(::kill(instance, SIGSTOP), 0);
  int stopped = 0;
  ASSERT_EQ(::waitpid(instance, &stopped, WUNTRACED), instance);
  ASSERT_TRUE(WIFSTOPPED(stopped)) << stopped;
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::setgid(other->pw_gid) != 0 || ::setuid(other->pw_uid) != 0) ::_exit(2);
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) ::_exit(3);
    ::_exit(::write(fd, request.constData(), static_cast<size_t>(request.size())) == request.size() ? 0 : 4);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_EQ(::kill(instance, SIGCONT), 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;  // it did get through
  ASSERT_EQ(::chmod(Folder().c_str(), 0700), 0);

  // A request of our own, sent after theirs, is heard.
  QLocalSocket own;
  own.connectToServer(QFile::decodeName(QByteArray::fromStdString(socket)));
  ASSERT_TRUE(own.waitForConnected(5000));
  own.write("raise\n");
  ASSERT_TRUE(own.waitForBytesWritten(5000));
  out += ReadUntil(first, "raised");
  own.disconnectFromServer();
  Quit(first);
  out += QString::fromUtf8(first->readAll());
  EXPECT_EQ(out.count("raised"), 1) << out.toStdString();
  EXPECT_FALSE(out.contains("lookup:")) << out.toStdString();
  }
}

// Only what answers counts as running: an instance killed without closing leaves its
// socket behind, and the next start neither asks nor lets the one after it run unasked.
TEST_F(SingleInstanceTest, AKilledInstanceCountsNoLonger) {
  QProcess* first = Launch("yes");
  const std::string killed = SocketOf(ReadUntil(first, "\nready\n"));
  first->kill();
  ASSERT_TRUE(first->waitForFinished(5000));
  ASSERT_TRUE(IsSocket(killed));

  QProcess* second = Launch("no");
  QString out = ReadUntil(second, "\nready\n");
  EXPECT_FALSE(out.contains("asked:")) << out.toStdString();
  EXPECT_TRUE(out.contains("title:" + Title)) << out.toStdString();
  EXPECT_FALSE(IsSocket(killed));

  QProcess* third = Launch("no");
  out = ReadUntil(third, "title:");
  EXPECT_TRUE(out.contains("asked:")) << out.toStdString();
  EXPECT_TRUE(out.contains("terminate:1")) << out.toStdString();
  EXPECT_TRUE(third->waitForFinished(5000));
  EXPECT_TRUE(ReadUntil(second, "raised").contains("raised"));
  Quit(second);
  EXPECT_TRUE(InstanceSockets(Title).empty());
}

// Two starts at the same moment do not both miss each other.
TEST_F(SingleInstanceTest, OfTwoStartsAtOnceOneIsAsked) {
  QProcess* killed = Launch("yes");
  ReadUntil(killed, "\nready\n");
  killed->kill();
  ASSERT_TRUE(killed->waitForFinished(5000));
  QProcess* starts[] = {Launch("no"), Launch("no")};
  QString outs[2];
  for (int i = 0; i < 2; ++i) outs[i] = ReadUntil(starts[i], "title:");
  const int asked = int(outs[0].contains("asked:")) + int(outs[1].contains("asked:"));
  EXPECT_EQ(asked, 1) << outs[0].toStdString() << outs[1].toStdString();
  for (int i = 0; i < 2; ++i) {
    if (outs[i].contains("asked:")) {
      EXPECT_TRUE(starts[i]->waitForFinished(5000));
    } else {
      // The request may have come with the first lines.
      EXPECT_TRUE(ReadUntil(starts[i], "raised", outs[i]).contains("raised")) << outs[i].toStdString();
      Quit(starts[i]);
    }
  }
}

int OpenFiles(qint64 pid) {
  const QDir fds(QString("/proc/%1/fd").arg(pid));
  return static_cast<int>(fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size());
}

// Many more connections than the instance may have descriptors, all held open: it takes
// them all, keeps few, and still answers the next start.
TEST_F(SingleInstanceTest, AFloodOfConnectionsLeavesTheGuardStanding) {
  constexpr rlim_t Files = 64;
  QProcess* first = Launch("yes", Files);
  const std::string socket = SocketOf(ReadUntil(first, "\nready\n"));
  ASSERT_NE(socket, "");
  const sockaddr_un address = Address(socket);
  std::vector<int> flood;
  for (rlim_t i = 0; i < 4 * Files; ++i) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(fd, 0);
    const timeval wait{10, 0};  // only against a hang; a taken connection returns at once
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
      ::close(fd);
      break;
    }
    flood.push_back(fd);
  }
  EXPECT_EQ(flood.size(), 4 * Files);

  ExpectAskedAndRaised(first);
  EXPECT_LT(OpenFiles(first->processId()), static_cast<int>(Files));
  for (int fd : flood) ::close(fd);
  Quit(first);
}

// A socket lost while the instance runs is made again, and the next start still asks.
TEST_F(SingleInstanceTest, ALostSocketIsMadeAgain) {
  enum class TLoss { Removed, NoDescriptorToAccept };
  for (TLoss loss : {TLoss::Removed, TLoss::NoDescriptorToAccept}) {
    SCOPED_TRACE(static_cast<int>(loss));
    QProcess* first = Launch("yes");
    const std::string socket = SocketOf(ReadUntil(first, "\nready\n"));
    ASSERT_TRUE(IsSocket(socket));
    const pid_t pid = static_cast<pid_t>(first->processId());
    if (loss == TLoss::Removed) {
      ASSERT_EQ(::unlink(socket.c_str()), 0);
    } else {
      // No descriptor left for the next one: Qt's server gives up its socket when it
      // cannot accept the connection.
      int lowestFree = 0;
      while (QFile::exists(QString("/proc/%1/fd/%2").arg(pid).arg(lowestFree))) ++lowestFree;
      rlimit saved{};
      ASSERT_EQ(::prlimit(pid, RLIMIT_NOFILE, nullptr, &saved), 0);
      const rlimit lowered{static_cast<rlim_t>(lowestFree), saved.rlim_max};
      ASSERT_EQ(::prlimit(pid, RLIMIT_NOFILE, &lowered, nullptr), 0);
      const sockaddr_un address = Address(socket);
      const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      const timeval wait{10, 0};
      ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
      ASSERT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
      char byte;
      EXPECT_LE(::read(fd, &byte, 1), 0);  // the connection goes with the listening socket
      ::close(fd);
      ASSERT_EQ(::prlimit(pid, RLIMIT_NOFILE, &saved, nullptr), 0);
    }
    const QString again = ReadUntil(first, "relistened:");
    EXPECT_TRUE(again.contains("relistened:")) << again.toStdString();
    EXPECT_FALSE(IsSocket(socket));

    QProcess* second = Launch("no");
    const QString out = ReadUntil(second, "title:");
    EXPECT_TRUE(out.contains("asked:")) << out.toStdString();
    EXPECT_TRUE(second->waitForFinished(5000));
    EXPECT_TRUE(ReadUntil(first, "raised").contains("raised"));
    Quit(first);
    EXPECT_TRUE(InstanceSockets(Title).empty());
  }
}

// A start with a word hands it over and ends, asked nothing; alone, it runs.
TEST_F(SingleInstanceTest, AWordGoesToTheRunningInstanceUnasked) {
  QProcess* alone = Launch("no", 0, "first");
  QString out = ReadUntil(alone, "\nready\n");
  EXPECT_FALSE(out.contains("asked:")) << out.toStdString();
  EXPECT_TRUE(out.contains("terminate:0")) << out.toStdString();

  const QString word = QString::fromUtf8("xin chào");
  QProcess* second = Launch("yes", 0, word);
  out = ReadUntil(second, "title:");
  EXPECT_FALSE(out.contains("asked:")) << out.toStdString();
  EXPECT_TRUE(out.contains("terminate:1\nhandedover:1")) << out.toStdString();
  EXPECT_TRUE(second->waitForFinished(5000));
  EXPECT_EQ(second->exitCode(), 0);
  out = ReadUntil(alone, "lookup:");
  out = ReadUntil(alone, "\n", out.mid(out.indexOf("lookup:")));
  EXPECT_EQ(out, "lookup:" + word + "\n");
  Quit(alone);
}

// A start stopped while it holds the guard's lock (Ctrl+Z, a debugger) holds the others up
// only for a while: each says so, naming it, and goes on without the lock.
TEST_F(SingleInstanceTest, AStoppedHolderOfTheLockHoldsNoStartForEver) {
  QProcess* first = Launch("yes");
  ReadUntil(first, "\nready\n");
  TStoppedLockHolder holder(InstanceLockFile(InstanceAtomName(Title)));
  ASSERT_TRUE(holder.Stopped);
  const QString named = QString("(process %1)").arg(holder.Pid);

  QProcess* word = Launch("yes", 0, "stuck");
  QString out = ReadUntil(word, "title:");
  EXPECT_TRUE(out.contains("terminate:1\nhandedover:1")) << out.toStdString();
  EXPECT_TRUE(word->waitForFinished(5000));
  EXPECT_TRUE(QString::fromLocal8Bit(word->readAllStandardError()).contains(named));
  EXPECT_TRUE(ReadUntil(first, "lookup:stuck\n").contains("lookup:stuck\n"));

  ExpectAskedAndRaised(first);
  Quit(first);

  // With none running, the start is the instance.
  QProcess* alone = Launch("no");
  out = ReadUntil(alone, "\nready\n");
  EXPECT_FALSE(out.contains("asked:")) << out.toStdString();
  EXPECT_NE(SocketOf(out), "") << out.toStdString();
  Quit(alone);
  EXPECT_TRUE(QString::fromLocal8Bit(alone->readAllStandardError()).contains(named));
}

// A page of text (427 KB, as selected with Ctrl+A) is cut at once to the bound, at the
// last whole character that fits.
TEST(LookupRequest, ALongTextIsCutToTheBoundAtAWholeCharacter) {
  for (const char* piece : {"a", "\xc3\xa0", "\xe1\xbb\x9d", "\xf0\x9f\x98\x80", "Ti\xe1\xba\xbfng Vi\xe1\xbb\x87t "}) {
    SCOPED_TRACE(piece);
    const QString text = QString::fromUtf8(piece).repeated(427 * 1024 / static_cast<qsizetype>(std::strlen(piece)));
    const QByteArray request = LookupRequest(text);
    const qsizetype head = request.indexOf('\n') + 1;
    const QByteArray word = request.mid(head);
    EXPECT_EQ(request.left(head), "lookup " + QByteArray::number(word.size()) + "\n");
    EXPECT_LE(word.size(), InstanceLongestLookup);
    EXPECT_GT(word.size(), InstanceLongestLookup - 4);  // only the character that does not fit is left out
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString kept = utf8.decode(word);
    EXPECT_FALSE(utf8.hasError());
    EXPECT_TRUE(text.startsWith(kept));
  }
}

int ConnectTo(const sockaddr_un& address) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const timeval wait{10, 0};  // only against a hang
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Requests too long, malformed or never finished are refused, each without harm: the
// instance looks nothing up, and takes the next request at once.
TEST_F(SingleInstanceTest, ABadLookupRequestIsRefused) {
  const QByteArray tenMegabytes(10 << 20, 'x');
  struct TCase {
    const char* What;
    QByteArray Request;
    bool Finished;  // false: the peer holds the connection and sends no more
  };
  const TCase cases[] = {
      {"a word of 10 MB", "lookup " + QByteArray::number(tenMegabytes.size()) + "\n" + tenMegabytes, true},
      {"10 MB without a head", tenMegabytes, true},
      {"a word longer than the bound",
       "lookup " + QByteArray::number(InstanceLongestLookup + 1) + "\n" + QByteArray(InstanceLongestLookup + 1, 'a'),
       true},
      {"a length that is no number", "lookup 5x\nhello", true},
      {"a word not in UTF-8", "lookup 2\n\xff\xfe", true},
      {"a word that never comes", "lookup 5\nab", false},
      {"nothing at all", "", false},
  };
  QProcess* first = Launch("yes");
  const std::string socket = SocketOf(ReadUntil(first, "\nready\n"));
  ASSERT_NE(socket, "");
  const sockaddr_un address = Address(socket);
  std::vector<int> held;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    const int fd = ConnectTo(address);
    ASSERT_GE(fd, 0);
    // Sent until the instance hangs up: it refuses without reading the rest.
    for (qsizetype sent = 0; sent < c.Request.size();) {
      const ssize_t n = ::send(fd, c.Request.constData() + sent, static_cast<size_t>(c.Request.size() - sent), MSG_NOSIGNAL);
      if (n <= 0) break;
      sent += n;
    }
    if (!c.Finished) {
      held.push_back(fd);
      continue;
    }
    char answer[8];
    EXPECT_LE(::recv(fd, answer, sizeof answer, 0), 0);  // hung up, "ok" never said
    ::close(fd);
    // The next request, from another start, is taken at once.
    EXPECT_TRUE(SendLookup(QFile::decodeName(QByteArray::fromStdString(socket)), "next"));
  }
  EXPECT_TRUE(SendLookup(QFile::decodeName(QByteArray::fromStdString(socket)), "last"));
  const QString out = ReadUntil(first, "lookup:last\n");
  const auto finished = std::count_if(std::begin(cases), std::end(cases), [](const TCase& c) { return c.Finished; });
  EXPECT_EQ(out.count("lookup:next\n"), finished) << out.toStdString();
  EXPECT_EQ(out.count("lookup:"), finished + 1) << out.toStdString();
  // The peers that said too little are let go after a while.
  for (int fd : held) {
    char answer[8];
    EXPECT_EQ(::recv(fd, answer, sizeof answer, 0), 0);
    ::close(fd);
  }
  Quit(first);
}

TEST(GlobalAtom, CountsReferences) {
  QTemporaryDir dir;
  SetAtomFolder(dir.filePath("atoms").toStdString());
  const std::string name = "OnlyInstance/../x\n";  // any bytes make a safe file name
  EXPECT_FALSE(GlobalFindAtom(name));
  EXPECT_FALSE(GlobalDeleteAtom(name));
  EXPECT_TRUE(GlobalAddAtom(name));
  EXPECT_TRUE(GlobalAddAtom(name));
  EXPECT_EQ(GlobalAtomCount(name), 2);
  EXPECT_TRUE(GlobalDeleteAtom(name));
  EXPECT_TRUE(GlobalFindAtom(name));
  EXPECT_TRUE(GlobalDeleteAtom(name));
  EXPECT_FALSE(GlobalFindAtom(name));
  EXPECT_EQ(InstanceAtomName("abcdefghijklmnopqrstuvwxyz"), "OnlyInstanceabcdefghijklmnopqrst");
  SetAtomFolder("");
}

}  // namespace
}  // namespace tudien::test
