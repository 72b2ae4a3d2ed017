// The single-instance guard: a second start asks whether to go on; declining raises the
// running instance and ends the new one before its window shows.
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

 signals:
  // Another start asked this instance to come to the front.
  void RaiseRequested();
  // The socket was made again after it was lost.
  void Relistened();

 private:
  void CheckOtherInstance();
  void Listen();
  void KeepListening();
  void TakePeers();
  void Drop(QLocalSocket* peer);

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
// True when the private runtime folder exists or could be made; without it there is no guard.
bool InstanceGuardUsable();

// How many connections an instance holds at a time, and for how long.
inline constexpr int InstancePeersHeld = 4;
inline constexpr int InstancePeerTimeout = 2000;  // ms

}  // namespace tudien
