#pragma once
// The advert banner's state and timers, without widgets: the window owns one,
// shows `caption()` in its banner label, follows `enabled()`, and opens what
// pnlAddClick() and labInfoClick() return.

#include "advert/advert_list.h"
#include "advert/get_adv.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <optional>

namespace advert {

// Shown until the first rotation step.
QString initialCaption();

struct BannerTimers {
    int firstRotationMs = 3000;    // timAdd until a list has arrived
    int dailyMs = 86400000;        // timAddByDay
    int watchdogMs = 10000;        // timAddThread
    int stopWaitMs = 3000;         // how long the destructor waits for a download to end
};

class AdvertBanner final : public QObject {
    Q_OBJECT
public:
    explicit AdvertBanner(DownloadOptions options, BannerTimers timers = {}, QObject* parent = nullptr);
    // Stops a running download; it never reports to this object afterwards.
    ~AdvertBanner() override;

    // The window was shown: starts a download while no list has arrived.
    void windowShown();
    // Starts a download unless one is running; false when declined.
    bool startDownload();

    // Timer handlers (run by the timers; public so the window and tests can drive them).
    void timAddTimer();
    void timAddByDayTimer();
    void timAddThreadTimer();

    // The address a click on the banner opens, or none.
    std::optional<QUrl> pnlAddClick() const;
    // The product home page, opened from the product label.
    QUrl labInfoClick() const;

    QString caption() const { return caption_; }
    bool enabled() const { return list_.bannerEnabled; }
    const AdvertList& list() const { return list_; }
    bool downloadRunning() const;
    bool rotationActive() const { return timAdd_.isActive(); }
    int rotationPeriod() const { return timAdd_.interval(); }
    bool watchdogActive() const { return timAddThread_.isActive(); }

public Q_SLOTS:
    // Takes the result of a finished download (queued from the download thread).
    void applyDownload(const advert::DownloadResult& result);

Q_SIGNALS:
    void captionChanged(const QString& caption);
    void enabledChanged(bool enabled);
    // A download's result has been applied (also when it changed nothing).
    void downloadApplied(advert::DownloadResult::Kind kind);

private:
    DownloadOptions options_;
    BannerTimers timers_;
    AdvertList list_;
    QString caption_;
    QTimer timAdd_;
    QTimer timAddByDay_;
    QTimer timAddThread_;
    QPointer<TGetAdv> advThread_;
    bool downloadStarted_ = false;
};

} // namespace advert
