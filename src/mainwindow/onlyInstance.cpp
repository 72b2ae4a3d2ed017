#include "mainwindow/onlyInstance.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMessageBox>
#include <QTimer>

#include "mainwindow/MainTexts.h"
#include "platform/GlobalAtom.h"
#include "platform/PeerCredentials.h"
#include "platform/PrivateFolder.h"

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
  // A full path in the user's private folder: a bare name would put the socket in the
  // shared temporary folder, where another user could plant one. Named by a digest of
  // the title, so that any title makes a safe name that fits a socket address.
  const QByteArray digest = QCryptographicHash::hash(title.toUtf8(), QCryptographicHash::Sha256).left(16);
  return QFile::decodeName(QByteArray::fromStdString(RuntimeFolder())) + "/instance-" +
         QString::fromLatin1(digest.toHex()) + ".sock";
}

bool InstanceGuardUsable() { return MakePrivateFolder(RuntimeFolder()); }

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
  // Without a private folder there is no guard: this instance runs as if it were alone.
  if (!InstanceGuardUsable()) return;
  if (GlobalFindAtom(InstanceAtom)) {
    const QString runningTitle = ApplicationTitle();
    // From here on this instance cannot be taken for the running one.
    QCoreApplication::setApplicationName(QString::fromUtf8(DestroyMeTitle));
    QLocalSocket running;
    running.connectToServer(InstanceServerName(runningTitle));
    // Only an instance of this user is asked: a socket answered by anybody else is not ours.
    if (running.waitForConnected(1000) && PeerIsUs(static_cast<int>(running.socketDescriptor()))) {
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
  if (Terminating || !InstanceGuardUsable()) return;
  FServer = new QLocalServer(this);
  FServer->setSocketOptions(QLocalServer::UserAccessOption);
  const QString name = InstanceServerName(ApplicationTitle());
  if (!FServer->listen(name)) {
    // Only a socket that nobody of this user answers on is taken for one left behind by a
    // crash.
    QLocalSocket probe;
    probe.connectToServer(name);
    if (!probe.waitForConnected(500) || !PeerIsUs(static_cast<int>(probe.socketDescriptor()))) {
      QLocalServer::removeServer(name);
      FServer->listen(name);
    }
  }
  connect(FServer, &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* peer = FServer->nextPendingConnection()) {
      // Requests come only from this user's own processes.
      if (!PeerIsUs(static_cast<int>(peer->socketDescriptor()))) {
        peer->abort();
        peer->deleteLater();
        continue;
      }
      connect(peer, &QLocalSocket::readyRead, this, [this, peer] {
        if (peer->readAll().contains(RaiseRequest)) emit RaiseRequested();
      });
      connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
    }
  });
}

}  // namespace tudien
