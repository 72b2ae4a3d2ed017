#include <gtest/gtest.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <cstring>

#include "ModalAnswerer.h"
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
  std::string SocketPath() const { return QFile::encodeName(InstanceServerName(Title)).toStdString(); }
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
    EXPECT_FALSE(IsSocket(SocketPath()));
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

  QProcess* Launch(const QString& answer) {
    Processes.push_back(std::make_unique<QProcess>());
    QProcess* p = Processes.back().get();
    p->setProcessEnvironment(Env);
    p->start(INSTANCE_PROBE, {Title, answer});
    EXPECT_TRUE(p->waitForStarted());
    return p;
  }
  // Reads the probe's output until the line starting with `what` arrives.
  static QString ReadUntil(QProcess* p, const QString& what) {
    QString all;
    while (!all.contains(what)) {
      if (!p->waitForReadyRead(5000)) {
        all += "\n[stderr] " + QString::fromUtf8(p->readAllStandardError());
        break;
      }
      all += QString::fromUtf8(p->readAll());
    }
    return all;
  }
  static void Quit(QProcess* p) {
    p->write("quit\n");
    EXPECT_TRUE(p->waitForFinished(5000));
  }

  const QString Title = "tudien-probe";
  QTemporaryDir Runtime;
  QProcessEnvironment Env;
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
  ReadUntil(first, "\nready\n");
  EXPECT_EQ(SocketPath().rfind(Folder() + "/", 0), 0u) << SocketPath();
  EXPECT_TRUE(IsSocket(SocketPath()));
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
  ASSERT_TRUE(MakePrivateFolder(Folder()));
  ASSERT_TRUE(GlobalAddAtom(InstanceAtomName(Title)));  // the mark of an instance that was killed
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
  ASSERT_EQ(::rename(planted.c_str(), SocketPath().c_str()), 0);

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

// Even with the way to the socket open, a request from another user raises nothing.
TEST_F(SingleInstanceTest, ARequestFromAnotherUserIsIgnored) {
  const passwd* other = OtherUser();
  if (!other) GTEST_SKIP() << "needs root to run a process as the user 'nobody'";
  QProcess* first = Launch("yes");
  QString out = ReadUntil(first, "\nready\n");
  for (const std::string& folder : {Runtime.path().toStdString(), Folder()})
    ASSERT_EQ(::chmod(folder.c_str(), 0711), 0);
  ASSERT_EQ(::chmod(SocketPath().c_str(), 0777), 0);
  const sockaddr_un address = Address(SocketPath());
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
    ::_exit(::write(fd, "raise\n", 6) == 6 ? 0 : 4);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_EQ(::kill(instance, SIGCONT), 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;  // it did get through
  ASSERT_EQ(::chmod(Folder().c_str(), 0700), 0);

  // A request of our own, sent after theirs, is heard.
  QLocalSocket own;
  own.connectToServer(InstanceServerName(Title));
  ASSERT_TRUE(own.waitForConnected(5000));
  own.write("raise\n");
  ASSERT_TRUE(own.waitForBytesWritten(5000));
  out += ReadUntil(first, "raised");
  own.disconnectFromServer();
  Quit(first);
  out += QString::fromUtf8(first->readAll());
  EXPECT_EQ(out.count("raised"), 1) << out.toStdString();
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
