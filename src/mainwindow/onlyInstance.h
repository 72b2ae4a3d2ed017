// The single-instance guard: a second start asks whether to go on; declining raises the
// running instance and ends the new one before its window shows. A start with a word to
// look up asks nothing: it hands the word to the running instance and ends.
#pragma once

#include <QObject>
#include <QString>
#include <deque>
#include <string>
#include <sys/types.h>
#include <vector>

class QLocalServer;
class QLocalSocket;
class QTimer;

namespace tudien {

class TOnlyInstance : public QObject {
  Q_OBJECT
 public:
  // Runs CheckOtherInstance.
  explicit TOnlyInstance(QObject* owner);
  // Stops listening and removes this instance's socket.
  ~TOnlyInstance() override;

  // True once a declined second start asked the application to end.
  static bool TerminateRequested();
  // The socket this instance answers on; empty when it has none.
  QString ServerName() const;

  // The word this start is to look up; set before the guard is made.
  static void SetStartLookup(const QString& word);
  // Hands the start's word to a running instance of this user, when there is one; true
  // when that instance took it. Lets a start end before it builds its window.
  static bool HandOverEarly();
  // True when a running instance was found but did not take the start's word.
  static bool HandOverFailed();

 signals:
  // Another start asked this instance to come to the front.
  void RaiseRequested();
  // The socket was made again after it was lost.
  void Relistened();
  // Another start of this user asked this instance to look the word up.
  void LookUpRequested(const QString& word);

 private:
  void CheckOtherInstance();
  void Listen();
  void KeepListening();
  void TakePeers();
  void Drop(QLocalSocket* peer);
  void ReadRequest(QLocalSocket* peer);

  std::string FKey;
  QLocalServer* FServer = nullptr;
  QTimer* FWatch = nullptr;
  // The socket file as made, to see when it was removed or replaced.
  dev_t FDevice = 0;
  ino_t FInode = 0;
  std::deque<QLocalSocket*> FPeers;
};

// The application's title as the guard sees it, and the name of the atom for it.
QString ApplicationTitle();
std::string InstanceAtomName(const QString& title);
// The sockets of the instances with that title, live or left behind by a crash: each
// instance answers on one of its own in the private runtime folder.
std::vector<QString> InstanceSockets(const QString& title);
// True when the private runtime folder exists or could be made; without it there is no
// guard. A folder refused, or one passed over for another, is said once on stderr.
bool InstanceGuardUsable();
// The lock file a start holds while it looks for the instances of the atom name key.
std::string InstanceLockFile(const std::string& key);

// How many connections an instance holds at a time, and for how long.
inline constexpr int InstancePeersHeld = 4;
inline constexpr int InstancePeerTimeout = 2000;  // ms
// The longest word a lookup request may carry, in bytes of UTF-8; a longer one is refused.
inline constexpr int InstanceLongestLookup = 4096;
// The longest a start waits for the lock that another start holds.
inline constexpr int InstanceLockWait = 3000;  // ms

// The requests a start sends: "raise\n", or "lookup N\n" followed by the N bytes of the
// word in UTF-8. The instance answers a lookup it takes with "ok\n".
QByteArray LookupRequest(const QString& word);
// Sends the word to the instance answering on path; true when it took it.
bool SendLookup(const QString& path, const QString& word);

}  // namespace tudien
