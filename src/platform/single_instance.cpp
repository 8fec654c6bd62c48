#include "platform/single_instance.h"
#include "platform/user_identity.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

namespace {

constexpr char handOverMessage[] = "1024\n";

QString lockFolder()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    return dir;
}

} // namespace

InstanceGuard::InstanceGuard(const QString& guardName, QObject* parent)
    : QObject(parent),
      // A full path keeps users, sessions and test runs (own runtime folder) apart.
      serverName_(lockFolder() + QStringLiteral("/_FM_%1-%2").arg(guardName, currentUserTag())),
      lockPath_(serverName_ + QStringLiteral(".lock")),
      lock_(std::make_unique<QLockFile>(lockPath_))
{
    // A lock left by a crashed instance names a dead process; QLockFile takes it over.
    lock_->setStaleLockTime(0);
    createdNew_ = lock_->tryLock(0);
    if (!createdNew_)
        return;
    QLocalServer::removeServer(serverName_);
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(serverName_))
        qWarning("pirupomemo: cannot listen for a second launch: %s",
                 qPrintable(server_->errorString()));
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                const QByteArray data = socket->readAll();
                if (data.contains(handOverMessage))
                    Q_EMIT handOverReceived();
            });
        }
    });
}

InstanceGuard::~InstanceGuard()
{
    if (server_)
        server_->close();
    if (lock_ && createdNew_)
        lock_->unlock();
}

bool InstanceGuard::sendHandOver(int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(serverName_);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(handOverMessage);
    const bool written = socket.waitForBytesWritten(timeoutMs);
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(timeoutMs);
    return written;
}
