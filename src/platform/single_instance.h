#pragma once
// One running instance per user. The first instance holds a lock file and
// listens on a local socket named after the guard, both in a folder only the
// user can enter; a later launch sends the hand-over and ends.

#include <QLockFile>
#include <QObject>
#include <QString>
#include <memory>

namespace platform {

class HandOverListener;

class InstanceGuard final : public QObject {
    Q_OBJECT
public:
    enum class Failure {
        None,
        NoPrivateFolder, // no folder only this user can enter for the lock
        LockUnavailable, // the lock can neither be taken nor cleared away
        NotAnswering,    // a running instance holds the lock but does not answer
    };

    // `guardName` is "zomemo"; tests pass their own to stay apart. Waits at
    // most `answerTimeoutMs` for an instance that holds the lock to answer.
    explicit InstanceGuard(const QString& guardName, QObject* parent = nullptr,
                           int answerTimeoutMs = 3000);
    ~InstanceGuard() override;

    // True when this process is the first instance (it then listens).
    bool createdNew() const { return createdNew_; }

    // Why this launch can neither run nor hand over; None for the first
    // instance and for a second one that found the first answering.
    Failure failure() const { return failure_; }

    // The lock file (empty when no private folder could be had).
    QString lockPath() const { return lockPath_; }

    enum class HandOver {
        Show,    // come to the front
        NewMemo, // come to the front on the blank sheet, ready for a new memo
    };

    // Second instance: tells the first what this launch asks for. False when
    // the first could not be reached.
    bool sendHandOver(HandOver what = HandOver::Show, int timeoutMs = 2000);

    // First instance: hand-over connections open now (few, and short-lived,
    // whatever other processes of the user do).
    int handOverConnections() const;
    // First instance: how often accepting them paused for want of a descriptor.
    int handOverPauses() const;

Q_SIGNALS:
    // A second launch asked for the window.
    void handOverReceived();
    // A second launch (pirupomemo --new) asked for the blank sheet, to type a new memo.
    void newMemoRequested();

private:
    void acquire(int answerTimeoutMs);
    bool clearUnreadableLock();
    void listen();

    QString serverName_;
    QString lockPath_;
    std::unique_ptr<QLockFile> lock_;
    HandOverListener* listener_ = nullptr;
    bool createdNew_ = false;
    Failure failure_ = Failure::None;
};

} // namespace platform
