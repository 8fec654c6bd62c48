#pragma once
// The session's end as the system announces it to a process (on POSIX:
// SIGTERM at log-off and shutdown, SIGHUP when the terminal goes, SIGINT).

#include <QObject>

namespace platform {

class ShutdownSignals final : public QObject {
    Q_OBJECT
public:
    // Installs the handlers; one object per process.
    explicit ShutdownSignals(QObject* parent = nullptr);
    ~ShutdownSignals() override;

Q_SIGNALS:
    // On the user-interface thread, for every request (a second SIGTERM
    // while the first is being handled is reported again).
    void shutdownRequested();

private:
    struct State;
    State* state_;
};

} // namespace platform
