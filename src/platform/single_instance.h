#pragma once
// One running instance per user. The first instance holds a lock file and
// listens on a local socket named after the guard; a later launch sends the
// hand-over and ends.

#include <QLockFile>
#include <QObject>
#include <QString>
#include <memory>

class QLocalServer;

class InstanceGuard final : public QObject {
    Q_OBJECT
public:
    // `guardName` is "zomemo"; tests pass their own to stay apart.
    explicit InstanceGuard(const QString& guardName, QObject* parent = nullptr);
    ~InstanceGuard() override;

    // True when this process is the first instance (it then listens).
    bool createdNew() const { return createdNew_; }

    // Second instance: tells the first to come to the front. False when the
    // first could not be reached (it is still starting); the caller ends anyway.
    bool sendHandOver(int timeoutMs = 2000);

Q_SIGNALS:
    // A second launch asked for the window.
    void handOverReceived();

private:
    QString serverName_;
    QString lockPath_;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer* server_ = nullptr;
    bool createdNew_ = false;
};
