// The single-instance guard: a second start asks whether to go on; declining raises the
// running instance and ends the new one before its window shows.
#pragma once

#include <QObject>
#include <QString>
#include <string>

class QLocalServer;

namespace tudien {

class TOnlyInstance : public QObject {
  Q_OBJECT
 public:
  // Runs CheckOtherInstance.
  explicit TOnlyInstance(QObject* owner);
  // Removes this instance's reference to the atom.
  ~TOnlyInstance() override;

  // True once a declined second start asked the application to end.
  static bool TerminateRequested();

 signals:
  // Another start asked this instance to come to the front.
  void RaiseRequested();

 private:
  void CheckOtherInstance();
  void Listen();

  QLocalServer* FServer = nullptr;
};

// The application's title as the guard sees it, and the name of the atom for it.
QString ApplicationTitle();
std::string InstanceAtomName(const QString& title);
// Where an instance with that title can be reached: a socket in the private runtime folder.
QString InstanceServerName(const QString& title);
// True when the private runtime folder exists or could be made; without it there is no guard.
bool InstanceGuardUsable();

}  // namespace tudien
