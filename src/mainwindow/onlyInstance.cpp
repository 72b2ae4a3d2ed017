#include "mainwindow/onlyInstance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMessageBox>
#include <QRandomGenerator>
#include <QStringDecoder>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <optional>
#include <string_view>

#include "mainwindow/MainTexts.h"
#include "platform/PeerCredentials.h"
#include "platform/PrivateFolder.h"

namespace tudien {
namespace {

bool Terminating = false;
bool HandOverMissed = false;
std::optional<QString> StartLookup;

constexpr char RaiseRequest[] = "raise\n";
constexpr char LookupHead[] = "lookup ";
constexpr char TakenAnswer[] = "ok\n";
// What a peer still owes of a lookup's word, kept on the peer's socket.
constexpr char WordLength[] = "wordLength";
constexpr qint64 LongestRequest = 64;
constexpr int ConnectWait = 1000;  // ms
constexpr int WatchInterval = 1000;  // ms between two looks at the socket
constexpr int LockRetryInterval = 20;  // ms between two tries of a held lock
// The holder of the lock that did not let go of it in time, once one did not.
pid_t StuckHolder = 0;

// All files of one title start so: a digest of the atom name, so that any title makes a
// safe name, and titles that share the atom's part share it. Short, as a socket's whole
// path must fit in about a hundred bytes.
std::string FilePrefix(const std::string& key) {
  const QByteArray digest =
      QCryptographicHash::hash(QByteArray::fromStdString(key), QCryptographicHash::Sha256).left(8);
  return "instance-" + digest.toHex().toStdString();
}

std::string FolderPath(const std::string& key) { return RuntimeFolder() + "/" + FilePrefix(key); }

bool IsSocketFile(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

// The process that holds a lock on the file open on fd, from the system's table of
// locks; 0 when it cannot be told.
pid_t LockHolder(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return 0;
  char file[64];
  std::snprintf(file, sizeof file, " %02x:%02x:%llu ", ::major(st.st_dev), ::minor(st.st_dev),
                static_cast<unsigned long long>(st.st_ino));
  std::ifstream locks("/proc/locks");
  for (std::string line; std::getline(locks, line);) {
    // "1: FLOCK  ADVISORY  WRITE 1234 08:01:5678 0 EOF"; waiters' lines have "->".
    if (line.find(" FLOCK ") == std::string::npos || line.find("->") != std::string::npos) continue;
    const std::size_t at = line.find(file);
    if (at == std::string::npos) continue;
    const std::size_t space = line.rfind(' ', at - 1);
    if (space != std::string::npos) return static_cast<pid_t>(std::atol(line.c_str() + space + 1));
  }
  return 0;
}

// Held while a start looks for running instances and, finding none, makes its own
// socket: two starts at the same moment cannot both miss each other. The system lets go
// of it when its process dies, however it dies; a holder that is stopped holds it on, so
// the wait for it is bounded, and a start that waited in vain goes on without it.
class TGuardLock {
 public:
  explicit TGuardLock(const std::string& key) {
    const std::string path = InstanceLockFile(key);
    Fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (Fd < 0) return;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(InstanceLockWait);
    for (bool first = true;; first = false) {
      if (::flock(Fd, LOCK_EX | LOCK_NB) == 0) return;
      if (errno == EINTR) continue;
      if (errno != EWOULDBLOCK) break;
      // A holder already waited for in vain is not waited for again.
      if (first && StuckHolder != 0 && LockHolder(Fd) == StuckHolder) break;
      if (std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(LockRetryInterval));
        continue;
      }
      StuckHolder = LockHolder(Fd);
      char who[32] = "";
      if (StuckHolder != 0) std::snprintf(who, sizeof who, GuardLockHolderFormat, static_cast<int>(StuckHolder));
      std::fprintf(stderr, GuardLockHeldText, who, path.c_str());
      break;
    }
    ::close(Fd);
    Fd = -1;
  }
  ~TGuardLock() {
    if (Fd >= 0) ::close(Fd);
  }
  TGuardLock(const TGuardLock&) = delete;
  TGuardLock& operator=(const TGuardLock&) = delete;

 private:
  int Fd = -1;
};

enum class TAnswer { Ours, Nobody, Unknown };

// A connection to the socket at path, or -1 with errno set. Plain system calls, with
// time limits of their own: a start with a word uses them before the toolkit is up.
int ConnectLocal(const QString& path, int receiveWait) {
  const QByteArray name = QFile::encodeName(path);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (static_cast<std::size_t>(name.size()) >= sizeof address.sun_path) {
    errno = ENAMETOOLONG;
    return -1;
  }
  std::memcpy(address.sun_path, name.constData(), static_cast<std::size_t>(name.size()));
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  // A full queue makes connect wait; the send limit bounds that wait too.
  const timeval send{ConnectWait / 1000, (ConnectWait % 1000) * 1000};
  const timeval receive{receiveWait / 1000, (receiveWait % 1000) * 1000};
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &send, sizeof send);
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &receive, sizeof receive);
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    const int error = errno;
    ::close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

// Who answers on the socket: an instance of this user, nobody (a socket a crash left
// behind), or somebody else or nothing in time.
TAnswer Knock(const QString& path) {
  const int fd = ConnectLocal(path, ConnectWait);
  if (fd < 0) return errno == ECONNREFUSED ? TAnswer::Nobody : TAnswer::Unknown;
  const bool ours = PeerIsUs(fd);
  ::close(fd);
  return ours ? TAnswer::Ours : TAnswer::Unknown;
}

// The first socket a running instance of this user answers on. Sockets nobody answers
// on are left from instances that died without closing, and go. Called under the lock.
QString FirstRunning(const QString& title) {
  for (const QString& path : InstanceSockets(title)) {
    switch (Knock(path)) {
      case TAnswer::Ours: return path;
      case TAnswer::Nobody: ::unlink(QFile::encodeName(path).constData()); break;
      case TAnswer::Unknown: break;
    }
  }
  return {};
}

void AskToRaise(const QString& path) {
  QLocalSocket running;
  running.connectToServer(path);
  if (!running.waitForConnected(ConnectWait) || !PeerIsUs(static_cast<int>(running.socketDescriptor()))) return;
  running.write(RaiseRequest);
  running.waitForBytesWritten(ConnectWait);
  running.disconnectFromServer();
}

// The length a lookup request's head gives, or -1 for a head that is not one or asks
// for more than the bound.
qint64 LookupLength(const QByteArray& line) {
  const qsizetype head = static_cast<qsizetype>(sizeof LookupHead - 1);
  if (!line.startsWith(LookupHead) || !line.endsWith('\n')) return -1;
  const QByteArray digits = line.mid(head, line.size() - head - 1);
  if (digits.isEmpty() || digits.size() > 9) return -1;
  for (char c : digits)
    if (c < '0' || c > '9') return -1;
  const qint64 length = digits.toLongLong();
  return length <= InstanceLongestLookup ? length : -1;
}

}  // namespace

QByteArray LookupRequest(const QString& word) {
  // Cut once, at the last whole character within the bound: a selected page is hundreds
  // of kilobytes, of which no more characters than the bound's bytes can be kept.
  QString kept = word.left(InstanceLongestLookup);
  if (!kept.isEmpty() && kept.back().isHighSurrogate()) kept.chop(1);
  QByteArray bytes = kept.toUtf8();
  if (bytes.size() > InstanceLongestLookup) {
    qsizetype end = InstanceLongestLookup;
    while (end > 0 && (static_cast<unsigned char>(bytes[end]) & 0xC0) == 0x80) --end;
    bytes.truncate(end);
  }
  return LookupHead + QByteArray::number(bytes.size()) + '\n' + bytes;
}

bool SendLookup(const QString& path, const QString& word) {
  // Made before connecting: the instance gives a connection a short while only.
  const QByteArray request = LookupRequest(word);
  // The instance answers as soon as it has read the word, or after what it is doing now.
  const int fd = ConnectLocal(path, InstancePeerTimeout);
  if (fd < 0) return false;
  bool taken = false;
  if (PeerIsUs(fd)) {
    qsizetype sent = 0;
    while (sent < request.size()) {
      const ssize_t n =
          ::send(fd, request.constData() + sent, static_cast<std::size_t>(request.size() - sent), MSG_NOSIGNAL);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      sent += n;
    }
    char answer[8];
    std::size_t got = 0;
    while (sent == request.size() && got < sizeof answer) {
      const ssize_t n = ::recv(fd, answer + got, sizeof answer - got, 0);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
      if (std::memchr(answer, '\n', got)) break;
    }
    taken = std::string_view(answer, got) == TakenAnswer;
  }
  ::close(fd);
  return taken;
}

QString ApplicationTitle() { return QCoreApplication::applicationName(); }

std::string InstanceAtomName(const QString& title) {
  return (QStringLiteral("OnlyInstance") + title.left(20)).toStdString();
}

std::vector<QString> InstanceSockets(const QString& title) {
  // In the user's private folder: a shared one would let another user plant a socket.
  const std::string start = FilePrefix(InstanceAtomName(title)) + "-";
  std::vector<QString> found;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(RuntimeFolder(), ec)) {
    const std::string name = entry.path().filename().string();
    if (name.size() > start.size() + 5 && name.compare(0, start.size(), start) == 0 &&
        name.compare(name.size() - 5, 5, ".sock") == 0 && IsSocketFile(entry.path().string()))
      found.push_back(QFile::decodeName(QByteArray::fromStdString(entry.path().string())));
  }
  std::sort(found.begin(), found.end());
  return found;
}

std::string InstanceLockFile(const std::string& key) { return FolderPath(key) + ".lock"; }

bool InstanceGuardUsable() {
  // Said once: the guard looks at its folder again whenever it makes its socket.
  static bool said = false;
  const std::string folder = RuntimeFolder();
  const std::string passedOver = PassedOverRuntimeFolder();
  const bool usable = MakePrivateFolder(folder);
  if (!said && (!usable || !passedOver.empty())) {
    said = true;
    if (usable)
      std::fprintf(stderr, GuardFolderPassedOverText, passedOver.c_str(), folder.c_str());
    else
      std::fprintf(stderr, GuardFolderRefusedText, (passedOver.empty() ? folder : passedOver).c_str());
  }
  return usable;
}

bool TOnlyInstance::TerminateRequested() { return Terminating; }

void TOnlyInstance::SetStartLookup(const QString& word) { StartLookup = word; }

bool TOnlyInstance::HandOverFailed() { return HandOverMissed; }

bool TOnlyInstance::HandOverEarly() {
  if (!StartLookup || !InstanceGuardUsable()) return false;
  const QString title = ApplicationTitle();
  QString running;
  {
    TGuardLock lock(InstanceAtomName(title));
    running = FirstRunning(title);
  }
  if (running.isEmpty()) return false;
  if (!SendLookup(running, *StartLookup)) HandOverMissed = true;
  Terminating = true;
  return true;
}

TOnlyInstance::TOnlyInstance(QObject* owner) : QObject(owner) {
  CheckOtherInstance();
  if (!FServer) return;
  // Qt's server closes and removes its socket when it cannot take a connection (no
  // descriptor left); another process of the user may remove the file. Either way the
  // instance would no longer be found, so it makes its socket again.
  FWatch = new QTimer(this);
  FWatch->setInterval(WatchInterval);
  connect(FWatch, &QTimer::timeout, this, &TOnlyInstance::KeepListening);
  FWatch->start();
}

TOnlyInstance::~TOnlyInstance() {
  if (FServer) FServer->close();
}

QString TOnlyInstance::ServerName() const { return FServer ? FServer->fullServerName() : QString(); }

void TOnlyInstance::CheckOtherInstance() {
  // What counts as running is an instance that answers now: a mark a crash left behind
  // cannot stand for one.
  const QString title = ApplicationTitle();
  FKey = InstanceAtomName(title);
  // Without a private folder there is no guard: this instance runs as if it were alone.
  if (!InstanceGuardUsable()) return;
  QString running;
  {
    TGuardLock lock(FKey);
    running = FirstRunning(title);
    if (running.isEmpty()) {
      Listen();
      return;
    }
  }
  if (StartLookup) {
    // A word to look up: the running instance answers it, nothing is asked.
    if (!SendLookup(running, *StartLookup)) HandOverMissed = true;
    Terminating = true;
    QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
    return;
  }
  // From here on this instance cannot be taken for the running one.
  QCoreApplication::setApplicationName(QString::fromUtf8(DestroyMeTitle));
  auto answer = QMessageBox::question(nullptr, QString::fromUtf8(ConfirmCaption),
                                      QString::fromUtf8(AlreadyLoadedQuestion), QMessageBox::Yes | QMessageBox::No);
  if (answer == QMessageBox::No) {
    // Asked again on a new connection: the running one holds none for long.
    AskToRaise(running);
    Terminating = true;
    QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
    return;
  }
  TGuardLock lock(FKey);
  Listen();
}

void TOnlyInstance::Listen() {
  if (!FServer) {
    FServer = new QLocalServer(this);
    FServer->setSocketOptions(QLocalServer::UserAccessOption);
    connect(FServer, &QLocalServer::newConnection, this, &TOnlyInstance::TakePeers);
  }
  // A name of its own: an instance that goes on beside another is found as well.
  for (int attempt = 0; attempt < 3 && !FServer->isListening(); ++attempt) {
    const QString name = QFile::decodeName(QByteArray::fromStdString(
        FolderPath(FKey) + "-" + QByteArray::number(QRandomGenerator::system()->generate(), 16).toStdString() +
        ".sock"));
    if (!FServer->listen(name)) continue;
    struct stat st {};
    if (::lstat(QFile::encodeName(name).constData(), &st) == 0) {
      FDevice = st.st_dev;
      FInode = st.st_ino;
    }
  }
}

void TOnlyInstance::KeepListening() {
  if (FServer->isListening()) {
    struct stat st {};
    if (::lstat(QFile::encodeName(FServer->fullServerName()).constData(), &st) == 0 && st.st_dev == FDevice &&
        st.st_ino == FInode)
      return;
    // Removed or replaced: nobody finds this instance through that name any more.
    FServer->close();
  }
  if (!InstanceGuardUsable()) return;
  TGuardLock lock(FKey);
  Listen();
  if (FServer->isListening()) emit Relistened();
}

void TOnlyInstance::TakePeers() {
  while (QLocalSocket* peer = FServer->nextPendingConnection()) {
    // Requests come only from this user's own processes.
    if (!PeerIsUs(static_cast<int>(peer->socketDescriptor()))) {
      peer->abort();
      peer->deleteLater();
      continue;
    }
    // Few at a time, each for a short while: a flood of connections takes no more
    // descriptors than these. The oldest goes first, so a flood that stops leaves room.
    if (FPeers.size() >= static_cast<std::size_t>(InstancePeersHeld)) Drop(FPeers.front());
    FPeers.push_back(peer);
    // Room for a request's head and the longest word, and no more.
    peer->setReadBufferSize(LongestRequest + InstanceLongestLookup);
    connect(peer, &QLocalSocket::readyRead, this, [this, peer] { ReadRequest(peer); });
    connect(peer, &QLocalSocket::disconnected, this, [this, peer] { Drop(peer); });
    QTimer::singleShot(InstancePeerTimeout, peer, [this, peer] { Drop(peer); });
  }
}

void TOnlyInstance::ReadRequest(QLocalSocket* peer) {
  const QVariant owed = peer->property(WordLength);
  if (!owed.isValid()) {
    if (!peer->canReadLine()) {
      // A head longer than any request is not one.
      if (peer->bytesAvailable() >= LongestRequest) Drop(peer);
      return;
    }
    const QByteArray line = peer->readLine(LongestRequest);
    if (line == RaiseRequest) {
      emit RaiseRequested();
      Drop(peer);
      return;
    }
    const qint64 length = LookupLength(line);
    if (length < 0) {
      Drop(peer);
      return;
    }
    peer->setProperty(WordLength, length);
  }
  const qint64 length = peer->property(WordLength).toLongLong();
  if (peer->bytesAvailable() < length) return;  // the rest comes, or the time runs out
  const QByteArray bytes = peer->read(length);
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString word = utf8.decode(bytes);
  if (utf8.hasError()) {
    Drop(peer);
    return;
  }
  // Said before the word is looked at: the other start ends at once, and the word may
  // wait for this program to be idle.
  peer->write(TakenAnswer);
  peer->flush();
  Drop(peer);
  emit LookUpRequested(word);
}

void TOnlyInstance::Drop(QLocalSocket* peer) {
  auto it = std::find(FPeers.begin(), FPeers.end(), peer);
  if (it == FPeers.end()) return;
  FPeers.erase(it);
  peer->disconnect();
  peer->abort();
  peer->deleteLater();
}

}  // namespace tudien
