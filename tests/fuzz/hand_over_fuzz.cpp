// Arbitrary bytes sent to a running instance's hand-over socket, as any local
// program of the user may: the instance never takes them for a hand-over unless
// they hold one, and it still answers a proper hand-over afterwards.
#include "fuzz_check.h"
#include "platform/single_instance.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QTemporaryDir>

#include <cstdint>
#include <memory>

using platform::InstanceGuard;

namespace {

constexpr char handOver[] = "1024\n";

struct Instance {
    std::unique_ptr<QCoreApplication> app;
    std::unique_ptr<QTemporaryDir> runtime;
    std::unique_ptr<InstanceGuard> guard;
    QString serverName;
    int received = 0;
};

Instance& instance()
{
    static Instance* it = [] {
        static int argc = 1;
        static char name[] = "fuzz_hand_over";
        static char* argv[] = {name, nullptr};
        auto* i = new Instance;
        i->runtime = std::make_unique<QTemporaryDir>();
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(i->runtime->path()));
        i->app = std::make_unique<QCoreApplication>(argc, argv);
        const QString guardName = QStringLiteral("fuzzguard%1").arg(QCoreApplication::applicationPid());
        i->guard = std::make_unique<InstanceGuard>(guardName);
        FUZZ_CHECK(i->guard->createdNew());
        i->serverName = i->guard->lockPath().chopped(5); // the lock is the socket + ".lock"
        QObject::connect(i->guard.get(), &InstanceGuard::handOverReceived, [i] { ++i->received; });
        return i;
    }();
    return *it;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Instance& it = instance();
    const QByteArray raw(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    // The bytes, then a proper hand-over. Every hand-over
    // found in the stream ends at a line break, and the only one after bytes
    // without one is the one sent last, which arrives whole: so exactly one.
    it.received = 0;
    QLocalSocket socket;
    socket.connectToServer(it.serverName);
    FUZZ_CHECK(socket.waitForConnected(2000));
    if (!raw.isEmpty()) {
        socket.write(raw);
        FUZZ_CHECK(socket.waitForBytesWritten(2000));
    }
    socket.write(handOver);
    FUZZ_CHECK(socket.waitForBytesWritten(2000));
    socket.disconnectFromServer();
    // Until the instance has read everything and let go of the connection.
    const QDeadlineTimer deadline(5000);
    while ((it.received == 0 || it.guard->handOverConnections() != 0) &&
           !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    FUZZ_CHECK(!deadline.hasExpired());
    FUZZ_CHECK(it.received >= 1);
    if (!raw.contains(handOver))
        FUZZ_CHECK(it.received == 1);
    return 0;
}
