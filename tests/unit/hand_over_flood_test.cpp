// Connections to the running instance's hand-over socket from other processes
// of the user: however many come and whatever they do, the instance holds few
// of them for a short time, keeps listening when no descriptor can be had, and
// still hears a launch that comes afterwards.
#include "platform/hand_over_listener.h"
#include "platform/single_instance.h"
#include "support/temp_home.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

using platform::HandOverListener;
using platform::InstanceGuard;

namespace {

QCoreApplication& app()
{
    static int argc = 1;
    static char name[] = "unit_hand_over";
    static char* argv[] = {name, nullptr};
    static auto* a = new QCoreApplication(argc, argv);
    return *a;
}

int openDescriptors()
{
    return static_cast<int>(QDir("/proc/self/fd").entryList(QDir::Files | QDir::System).size());
}

template <typename Done>
bool pumpUntil(Done done, int ms)
{
    const QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// Bytes sent on `fd` that the other end has not read yet.
int unread(int fd)
{
    int queued = 0;
    return ::ioctl(fd, SIOCOUTQ, &queued) == 0 ? queued : -1;
}

// A client socket, not yet connected.
int clientSocket()
{
    return ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
}

// Connects `fd` to the socket at `path`; false while the queue is full.
bool connectTo(int fd, const QString& path)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(path);
    std::memcpy(address.sun_path, native.constData(), static_cast<std::size_t>(native.size()));
    return ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

// Many connections that say nothing, as a hostile or broken program opens them.
class Flood {
public:
    Flood(const QString& path, int count, int ms = 10000)
    {
        const QDeadlineTimer deadline(ms);
        while (static_cast<int>(fds_.size()) < count && !deadline.hasExpired()) {
            const int fd = clientSocket();
            if (fd < 0)
                break;
            // The instance empties its queue from its event loop.
            while (!connectTo(fd, path) && (errno == EAGAIN || errno == EINTR) &&
                   !deadline.hasExpired())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            fds_.push_back(fd);
        }
    }
    ~Flood()
    {
        for (int fd : fds_)
            ::close(fd);
    }
    Flood(const Flood&) = delete;
    Flood& operator=(const Flood&) = delete;
    int size() const { return static_cast<int>(fds_.size()); }
    // How many of them the instance has closed (the client reads their end).
    int closedByTheInstance() const
    {
        int closed = 0;
        for (int fd : fds_) {
            char byte;
            const ssize_t n = ::recv(fd, &byte, 1, MSG_DONTWAIT);
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK))
                ++closed;
        }
        return closed;
    }

private:
    std::vector<int> fds_;
};

class HandOverFlood : public testing::Test {
protected:
    HandOverFlood() { app(); }
    TempHome home;
    // The guard's socket: its lock's path without ".lock".
    static QString socketOf(const InstanceGuard& guard) { return guard.lockPath().chopped(5); }
};

TEST_F(HandOverFlood, HoldsFewConnectionsAndClosesThemSoon)
{
    InstanceGuard first("floodtest");
    ASSERT_TRUE(first.createdNew());
    const int before = openDescriptors();
    Flood flood(socketOf(first), 300);
    ASSERT_EQ(flood.size(), 300);
    // Until the instance has taken all of them from its queue: all but the
    // few it holds are closed at once.
    EXPECT_TRUE(pumpUntil([&] { return flood.closedByTheInstance() >= flood.size() - 8; }, 5000))
        << flood.closedByTheInstance() << " of " << flood.size() << " closed";
    // Ours are the 300 client ends; the instance's ends are few.
    EXPECT_LE(openDescriptors() - before - flood.size(), 10);
    EXPECT_LE(first.handOverConnections(), 8);
    // The ones still open go once their short time is up.
    EXPECT_TRUE(pumpUntil([&] { return flood.closedByTheInstance() == flood.size(); }, 5000))
        << flood.closedByTheInstance() << " of " << flood.size() << " closed";
    EXPECT_EQ(first.handOverConnections(), 0);
}

TEST_F(HandOverFlood, ALaunchAfterAFloodIsHeard)
{
    InstanceGuard first("floodtest");
    ASSERT_TRUE(first.createdNew());
    QSignalSpy handedOver(&first, &InstanceGuard::handOverReceived);
    Flood flood(socketOf(first), 200);
    ASSERT_EQ(flood.size(), 200);
    InstanceGuard second("floodtest");
    EXPECT_FALSE(second.createdNew());
    EXPECT_TRUE(second.sendHandOver());
    EXPECT_TRUE(pumpUntil([&] { return handedOver.size() == 1; }, 5000));
    EXPECT_TRUE(QFileInfo::exists(socketOf(first)));
}

// While no descriptor can be had, the waiting connection stays in the queue;
// once one can, it is accepted and heard, and the socket never went away.
TEST_F(HandOverFlood, WithoutAFreeDescriptorAcceptingOnlyWaits)
{
    InstanceGuard first("floodtest");
    ASSERT_TRUE(first.createdNew());
    QSignalSpy handedOver(&first, &InstanceGuard::handOverReceived);
    const QString path = socketOf(first);
    const int client = clientSocket();
    ASSERT_GE(client, 0);

    rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &old), 0);
    rlimit low = old;
    low.rlim_cur = static_cast<rlim_t>(openDescriptors() + 32);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    std::vector<int> taken;
    for (int fd; (fd = ::dup(client)) >= 0;)
        taken.push_back(fd);
    const int exhausted = errno;

    const bool connected = connectTo(client, path);
    const bool written = ::write(client, "1024\n", 5) == 5;
    // The instance tries to accept it and cannot.
    pumpUntil([&] { return first.handOverPauses() > 0; }, 3000);
    const int paused = first.handOverPauses();
    const bool stillThere = QFileInfo::exists(path);

    for (int fd : taken)
        ::close(fd);
    ::setrlimit(RLIMIT_NOFILE, &old);
    ASSERT_EQ(exhausted, EMFILE);
    ASSERT_TRUE(connected);
    ASSERT_TRUE(written);
    EXPECT_GT(paused, 0) << "accepting never ran short of descriptors";
    EXPECT_TRUE(stillThere) << "the socket went away while no descriptor could be had";
    EXPECT_TRUE(pumpUntil([&] { return handedOver.size() == 1; }, 3000));
    ::close(client);

    InstanceGuard second("floodtest");
    EXPECT_FALSE(second.createdNew());
    EXPECT_TRUE(second.sendHandOver());
    EXPECT_TRUE(pumpUntil([&] { return handedOver.size() == 2; }, 3000));
}

// A message cut between two writes is still one hand-over, and one that is
// not there is none.
TEST_F(HandOverFlood, AMessageSplitBetweenWritesIsHeardOnce)
{
    HandOverListener listener(HandOverListener::Limits{8, 2000, 200}, nullptr);
    QString error;
    const QString path = home.runtime() + "/split";
    ASSERT_TRUE(listener.listen(path, error)) << error.toStdString();
    QSignalSpy heard(&listener, &HandOverListener::handOverReceived);
    const int fd = clientSocket();
    ASSERT_TRUE(connectTo(fd, path));
    // Each part is read before the next is sent.
    const auto readByTheListener = [&] { return pumpUntil([&] { return unread(fd) == 0; }, 3000); };
    ASSERT_EQ(::write(fd, "xx10", 4), 4);
    ASSERT_TRUE(readByTheListener());
    ASSERT_EQ(::write(fd, "24\n1024", 7), 7);
    ASSERT_TRUE(readByTheListener());
    ::close(fd);
    EXPECT_TRUE(pumpUntil([&] { return listener.connections() == 0; }, 2000));
    EXPECT_EQ(heard.size(), 1);
    listener.close();
    EXPECT_FALSE(QFileInfo::exists(path)) << "the socket was left behind";
}

} // namespace
