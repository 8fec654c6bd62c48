#pragma once
// The running instance's end of the hand-over: a local stream socket that any
// process of the user can connect to. Whatever connects, the instance keeps
// running: connections are few at once, each is closed a short time after it
// came whatever it said, and a moment without a free descriptor only pauses
// accepting (QLocalServer closes itself and removes its socket then).

#include <QObject>
#include <QString>

#include <memory>

namespace platform {

class HandOverListener final : public QObject {
    Q_OBJECT
public:
    struct Limits {
        // Open at once; a new connection beyond them closes the oldest, so a
        // flood leaves room for a launch that comes after it.
        int connections = 8;
        // A connection is closed this long after it came, said or not.
        int lifetimeMs = 2000;
        // How long accepting pauses when no descriptor can be had.
        int retryMs = 200;
    };

    explicit HandOverListener(QObject* parent = nullptr);
    HandOverListener(Limits limits, QObject* parent);
    ~HandOverListener() override;

    // Listens at `path`, replacing a socket left there. False, with `error`
    // set, when it cannot.
    bool listen(const QString& path, QString& error);
    // Stops listening, closes every connection and removes the socket.
    void close();

    bool isListening() const;
    // Connections open now.
    int connections() const;
    // How often accepting had to pause for want of a descriptor.
    int pauses() const;

Q_SIGNALS:
    // "1024\n" arrived on a connection (once for each time it arrived).
    void handOverReceived();
    // "1024 new\n" arrived: a launch asked for the blank sheet.
    void newMemoRequested();

private:
    struct State;
    struct Connection;
    void acceptWaiting();
    void adopt(int fd);
    // Reads what has arrived; false when the connection is gone now.
    bool readFrom(Connection* c);
    void drop(Connection* c);

    std::unique_ptr<State> state_;
};

} // namespace platform
