// The hand-over socket on POSIX systems: a Unix stream socket, accepted and
// read without ever blocking, with a bounded number of short-lived connections.
#include "platform/hand_over_listener.h"

#include <QFile>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <vector>
#include <cerrno>
#include <cstring>
#include <deque>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr char handOverMessage[] = "1024\n";
constexpr qsizetype handOverSize = sizeof handOverMessage - 1;
// Holds no "1024\n": an instance from before --new takes it for nothing at all.
constexpr char newMemoMessage[] = "1024 new\n";
constexpr qsizetype newMemoSize = sizeof newMemoMessage - 1;

void closeDescriptor(int fd)
{
    // On Linux the descriptor is gone even when close reports EINTR: never retry.
    ::close(fd);
}

} // namespace

struct HandOverListener::Connection {
    int fd = -1;
    QSocketNotifier* notifier = nullptr;
    QTimer* deadline = nullptr;
    QByteArray tail;   // the last bytes read, for a message split between reads
};

struct HandOverListener::State {
    Limits limits;
    QString path;
    int fd = -1;
    dev_t device = 0;
    ino_t inode = 0;
    QSocketNotifier* notifier = nullptr;
    QTimer* retry = nullptr;
    std::deque<Connection*> open;   // oldest first
    int pauses = 0;
};

HandOverListener::HandOverListener(QObject* parent) : HandOverListener(Limits{}, parent) {}

HandOverListener::HandOverListener(Limits limits, QObject* parent)
    : QObject(parent), state_(std::make_unique<State>())
{
    state_->limits = limits;
}

HandOverListener::~HandOverListener()
{
    close();
}

bool HandOverListener::isListening() const
{
    return state_->fd >= 0;
}

int HandOverListener::connections() const
{
    return static_cast<int>(state_->open.size());
}

int HandOverListener::pauses() const
{
    return state_->pauses;
}

bool HandOverListener::listen(const QString& path, QString& error)
{
    close();
    const QByteArray native = QFile::encodeName(path);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    if (native.isEmpty() || static_cast<std::size_t>(native.size()) >= sizeof address.sun_path) {
        error = QStringLiteral("the socket's path is too long: %1").arg(path);
        return false;
    }
    std::memcpy(address.sun_path, native.constData(), static_cast<std::size_t>(native.size()));

    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    // A socket left by an instance that is gone (its lock was taken over).
    ::unlink(native.constData());
    struct stat st {};
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::chmod(native.constData(), 0600) != 0 || ::listen(fd, 16) != 0 ||
        ::lstat(native.constData(), &st) != 0) {
        error = QString::fromLocal8Bit(std::strerror(errno));
        closeDescriptor(fd);
        return false;
    }
    state_->fd = fd;
    state_->path = path;
    state_->device = st.st_dev;
    state_->inode = st.st_ino;
    state_->notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    state_->retry = new QTimer(this);
    state_->retry->setSingleShot(true);
    connect(state_->retry, &QTimer::timeout, this, [this] {
        if (state_->notifier)
            state_->notifier->setEnabled(true);
    });
    connect(state_->notifier, &QSocketNotifier::activated, this, [this] { acceptWaiting(); });
    return true;
}

void HandOverListener::close()
{
    while (!state_->open.empty())
        drop(state_->open.front());
    if (state_->fd < 0)
        return;
    // Either may be the sender of the signal being handled (a handler that
    // closes the listener): they go later, and do nothing meanwhile.
    state_->notifier->setEnabled(false);
    state_->notifier->disconnect(this);
    state_->notifier->deleteLater();
    state_->notifier = nullptr;
    state_->retry->stop();
    state_->retry->disconnect(this);
    state_->retry->deleteLater();
    state_->retry = nullptr;
    closeDescriptor(state_->fd);
    state_->fd = -1;
    // Only our own socket goes: a later instance may have put its own there.
    const QByteArray native = QFile::encodeName(state_->path);
    struct stat st {};
    if (::lstat(native.constData(), &st) == 0 && st.st_dev == state_->device &&
        st.st_ino == state_->inode)
        ::unlink(native.constData());
}

void HandOverListener::acceptWaiting()
{
    while (state_->fd >= 0) {
        const int client = ::accept4(state_->fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (client >= 0) {
            adopt(client);
            continue;
        }
        switch (errno) {
        case EINTR:
        case ECONNABORTED:
        case EPROTO:
            continue;
        case EMFILE:
        case ENFILE:
        case ENOBUFS:
        case ENOMEM:
            // No descriptor now: the connection waits in the queue, and the
            // notifier, which would report it again at once, rests a moment.
            if (state_->pauses++ == 0)
                qWarning("pirupomemo: no descriptor for a hand-over connection; trying again");
            state_->notifier->setEnabled(false);
            state_->retry->start(state_->limits.retryMs);
            return;
        default:
            return;   // EAGAIN: none left waiting; anything else: next time
        }
    }
}


void HandOverListener::adopt(int fd)
{
    auto* c = new Connection;
    c->fd = fd;
    state_->open.push_back(c);
    // What was sent before the connection was accepted is there already.
    if (!readFrom(c))
        return;
    // The oldest goes, so a launch that comes after a flood is heard.
    while (static_cast<int>(state_->open.size()) > state_->limits.connections)
        drop(state_->open.front());
    if (std::find(state_->open.begin(), state_->open.end(), c) == state_->open.end())
        return;
    c->notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(c->notifier, &QSocketNotifier::activated, this, [this, c] { readFrom(c); });
    c->deadline = new QTimer(this);
    c->deadline->setSingleShot(true);
    connect(c->deadline, &QTimer::timeout, this, [this, c] { drop(c); });
    c->deadline->start(state_->limits.lifetimeMs);
}

bool HandOverListener::readFrom(Connection* c)
{
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(c->fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return true;
        if (n <= 0) {
            drop(c);   // the other end is done, or the connection failed
            return false;
        }
        // Only the bytes that could still begin a message are carried over.
        QByteArray seen = c->tail + QByteArray::fromRawData(buffer, n);
        std::vector<bool> found;   // in the order they came; true for a new memo
        qsizetype from = 0;
        for (;;) {
            const qsizetype show = seen.indexOf(handOverMessage, from);
            const qsizetype fresh = seen.indexOf(newMemoMessage, from);
            if (show < 0 && fresh < 0)
                break;
            const bool isNew = fresh >= 0 && (show < 0 || fresh < show);
            found.push_back(isNew);
            from = isNew ? fresh + newMemoSize : show + handOverSize;
        }
        c->tail = seen.mid(std::max(from, seen.size() - (newMemoSize - 1)));
        c->tail.detach();
        for (const bool isNew : found) {
            if (isNew)
                Q_EMIT newMemoRequested();
            else
                Q_EMIT handOverReceived();
            // A handler may have closed the listener, and this connection with it.
            if (std::find(state_->open.begin(), state_->open.end(), c) == state_->open.end())
                return false;
        }
    }
}

void HandOverListener::drop(Connection* c)
{
    const auto at = std::find(state_->open.begin(), state_->open.end(), c);
    if (at == state_->open.end())
        return;
    state_->open.erase(at);
    // Both may be the sender of the signal being handled: they go later, and
    // do nothing meanwhile.
    if (c->notifier) {
        c->notifier->setEnabled(false);
        c->notifier->disconnect(this);
        c->notifier->deleteLater();
    }
    if (c->deadline) {
        c->deadline->stop();
        c->deadline->disconnect(this);
        c->deadline->deleteLater();
    }
    closeDescriptor(c->fd);
    delete c;
}

} // namespace platform
