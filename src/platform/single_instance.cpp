#include "platform/single_instance.h"
#include "platform/hand_over_listener.h"
#include "platform/private_folder.h"
#include "platform/user_identity.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>

namespace platform {

namespace {

constexpr char handOverMessage[] = "1024\n";
// Holds no "1024\n": an instance from before --new takes it for nothing at all
// rather than for a plain hand-over.
constexpr char newMemoMessage[] = "1024 new\n";

bool serverAnswers(const QString& serverName)
{
    QLocalSocket socket;
    socket.connectToServer(serverName);
    const bool connected = socket.waitForConnected(500);
    socket.abort();
    return connected;
}

// A lock that names no process: empty, garbage, a folder, unreadable.
bool lockNamesAProcess(const QLockFile& lock)
{
    qint64 pid = 0;
    QString host, app;
    return lock.getLockInfo(&pid, &host, &app) && pid > 0;
}

bool removeLockPath(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return true;
    if (info.isDir() && !info.isSymLink())
        return QDir(path).removeRecursively();
    return QFile::remove(path);
}

} // namespace

InstanceGuard::InstanceGuard(const QString& guardName, QObject* parent, int answerTimeoutMs)
    : QObject(parent)
{
    const QString folder = privateRuntimeFolder();
    if (folder.isEmpty()) {
        failure_ = Failure::NoPrivateFolder;
        return;
    }
    // A full path keeps users, sessions and test runs (own runtime folder) apart.
    serverName_ = folder + QStringLiteral("/_FM_%1-%2").arg(guardName, currentUserTag());
    lockPath_ = serverName_ + QStringLiteral(".lock");
    lock_ = std::make_unique<QLockFile>(lockPath_);
    // No age limit: a long-running instance keeps its lock. QLockFile still
    // takes over a lock whose process is gone or is another program.
    lock_->setStaleLockTime(0);
    acquire(answerTimeoutMs);
    if (createdNew_)
        listen();
}

void InstanceGuard::acquire(int answerTimeoutMs)
{
    QDeadlineTimer deadline(answerTimeoutMs);
    bool clearedOnce = false;
    for (;;) {
        if (lock_->tryLock(0)) {
            createdNew_ = true;
            return;
        }
        if (serverAnswers(serverName_))
            return; // a running instance: hand over
        if (lock_->error() == QLockFile::LockFailedError && !lockNamesAProcess(*lock_)) {
            // Nothing names a live holder and nobody answers: a broken lock.
            if (clearedOnce || !clearUnreadableLock()) {
                failure_ = Failure::LockUnavailable;
                return;
            }
            clearedOnce = true;
            continue;
        }
        if (lock_->error() != QLockFile::LockFailedError) {
            failure_ = Failure::LockUnavailable;
            return;
        }
        // A live instance that is still starting answers within moments.
        if (deadline.hasExpired()) {
            failure_ = Failure::NotAnswering;
            return;
        }
        if (lock_->tryLock(100)) {
            createdNew_ = true;
            return;
        }
    }
}

bool InstanceGuard::clearUnreadableLock()
{
    // Two launches clearing at once: the second must not remove the lock the
    // first has just taken, so the decision is made again under this one.
    QLockFile clearing(lockPath_ + QStringLiteral(".rmlock"));
    if (!clearing.tryLock(1000))
        return false;
    if (lockNamesAProcess(*lock_) || serverAnswers(serverName_))
        return true; // someone took it meanwhile; the next round decides
    return removeLockPath(lockPath_);
}

void InstanceGuard::listen()
{
    // Not QLocalServer: it keeps every connection until the other end goes,
    // and when no descriptor is left it closes itself and removes its socket.
    listener_ = new HandOverListener(this);
    QString error;
    if (!listener_->listen(serverName_, error))
        qWarning("pirupomemo: cannot listen for a second launch: %s", qPrintable(error));
    connect(listener_, &HandOverListener::handOverReceived, this,
            &InstanceGuard::handOverReceived);
    connect(listener_, &HandOverListener::newMemoRequested, this,
            &InstanceGuard::newMemoRequested);
}

int InstanceGuard::handOverConnections() const
{
    return listener_ ? listener_->connections() : 0;
}

int InstanceGuard::handOverPauses() const
{
    return listener_ ? listener_->pauses() : 0;
}

InstanceGuard::~InstanceGuard()
{
    if (listener_)
        listener_->close();
    if (lock_ && createdNew_)
        lock_->unlock();
}

bool InstanceGuard::sendHandOver(HandOver what, int timeoutMs)
{
    if (serverName_.isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(serverName_);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(what == HandOver::NewMemo ? newMemoMessage : handOverMessage);
    const bool written = socket.waitForBytesWritten(timeoutMs);
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(timeoutMs);
    return written;
}

} // namespace platform
