#include "mainwindow/onlyInstance.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMessageBox>
#include <QTimer>

#include "mainwindow/MainTexts.h"
#include "platform/GlobalAtom.h"

namespace tudien {
namespace {

bool Terminating = false;
std::string InstanceAtom;

constexpr char RaiseRequest[] = "raise\n";

}  // namespace

QString ApplicationTitle() { return QCoreApplication::applicationName(); }

std::string InstanceAtomName(const QString& title) {
  return (QStringLiteral("OnlyInstance") + title.left(20)).toStdString();
}

QString InstanceServerName(const QString& title) {
  // Per user, and named by the title's bytes so that any title makes a safe name.
  return QStringLiteral("tudien-%1-%2").arg(::getuid()).arg(QString::fromLatin1(title.toUtf8().toHex()));
}

bool TOnlyInstance::TerminateRequested() { return Terminating; }

TOnlyInstance::TOnlyInstance(QObject* owner) : QObject(owner) {
  CheckOtherInstance();
  Listen();
}

TOnlyInstance::~TOnlyInstance() {
  if (GlobalFindAtom(InstanceAtom)) GlobalDeleteAtom(InstanceAtom);
}

void TOnlyInstance::CheckOtherInstance() {
  InstanceAtom = InstanceAtomName(ApplicationTitle());
  if (GlobalFindAtom(InstanceAtom)) {
    const QString runningTitle = ApplicationTitle();
    // From here on this instance cannot be taken for the running one.
    QCoreApplication::setApplicationName(QString::fromUtf8(DestroyMeTitle));
    QLocalSocket running;
    running.connectToServer(InstanceServerName(runningTitle));
    if (running.waitForConnected(1000)) {
      auto answer = QMessageBox::question(nullptr, QString::fromUtf8(ConfirmCaption),
                                          QString::fromUtf8(AlreadyLoadedQuestion), QMessageBox::Yes | QMessageBox::No);
      if (answer == QMessageBox::No) {
        running.write(RaiseRequest);
        running.waitForBytesWritten(1000);
        running.disconnectFromServer();
        Terminating = true;
        QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
      }
    }
  }
  GlobalAddAtom(InstanceAtom);
}

void TOnlyInstance::Listen() {
  if (Terminating) return;
  FServer = new QLocalServer(this);
  FServer->setSocketOptions(QLocalServer::UserAccessOption);
  const QString name = InstanceServerName(ApplicationTitle());
  if (!FServer->listen(name)) {
    // Only a socket that nobody answers on is taken for one left behind by a crash.
    QLocalSocket probe;
    probe.connectToServer(name);
    if (!probe.waitForConnected(500)) {
      QLocalServer::removeServer(name);
      FServer->listen(name);
    }
  }
  connect(FServer, &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* peer = FServer->nextPendingConnection()) {
      connect(peer, &QLocalSocket::readyRead, this, [this, peer] {
        if (peer->readAll().contains(RaiseRequest)) emit RaiseRequested();
      });
      connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
    }
  });
}

}  // namespace tudien
