#pragma once
// TGetAdv: the worker thread that downloads the advert list and turns it into a
// DownloadResult. It shares nothing with other threads: the finished result is
// handed over by the queued signal `downloaded`, and nothing else leaves it.

#include "advert/advert_list.h"

#include <QSslConfiguration>
#include <QThread>
#include <QUrl>

#include <atomic>
#include <optional>

namespace advert {

struct DownloadOptions {
    QUrl base;   // scheme, host and port of the server
    // Trust settings for the TLS connection; unset means the system's
    // certificate store. Peer verification is never switched off here.
    std::optional<QSslConfiguration> tls;
    qint64 maxBytes = 1 << 20;    // bytes read at most; the rest is never read
    int timeLimitMs = 60000;      // the whole transfer, connection included

    static DownloadOptions fromEnvironment();
};

// Whether a download's name lookup may still be waiting for its answer in
// Qt's lookup pool (a download stopped before its server answered). The
// application's end waits for that pool.
bool lookupMayStillRun();

class TGetAdv final : public QThread {
    Q_OBJECT
public:
    explicit TGetAdv(DownloadOptions options, QObject* parent = nullptr);
    // Requests a stop and waits for the body to end (an abort is quick).
    ~TGetAdv() override;

    // Safe from any thread. A stopped download ends without a result.
    void requestStop();

Q_SIGNALS:
    // Emitted once from the worker thread when the download ends without a stop
    // request; connected receivers in other threads get it queued.
    void downloaded(const advert::DownloadResult& result);

protected:
    void run() override;

private:
    DownloadOptions options_;
    std::atomic<bool> stop_{false};
};

} // namespace advert
