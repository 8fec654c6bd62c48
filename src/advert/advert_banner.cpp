/*
 * Drives the banner without widgets, using three QTimers. One rotates the caption through the
 * downloaded list, one starts a download daily, and one is a watchdog that asks a running download
 * to stop. A download runs on a TGetAdv thread parented to this object and tracked by a QPointer.
 * Its downloaded signal lands in applyDownload, which updates the list through applyResult and
 * emits the signals the window follows.
 */
#include "advert/advert_banner.h"

#include "advert/advert_source.h"

namespace advert {

QString initialCaption()
{
    return QStringLiteral("ぴるぽメモ Ⅲ");
}

AdvertBanner::AdvertBanner(DownloadOptions options, BannerTimers timers, QObject* parent)
    : QObject(parent), options_(std::move(options)), timers_(timers), caption_(initialCaption())
{
    timAdd_.setObjectName(QStringLiteral("timAdd"));
    timAddByDay_.setObjectName(QStringLiteral("timAddByDay"));
    timAddThread_.setObjectName(QStringLiteral("timAddThread"));
    connect(&timAdd_, &QTimer::timeout, this, &AdvertBanner::timAddTimer);
    connect(&timAddByDay_, &QTimer::timeout, this, &AdvertBanner::timAddByDayTimer);
    connect(&timAddThread_, &QTimer::timeout, this, &AdvertBanner::timAddThreadTimer);
    // All three timers run from construction; the watchdog is armed even before any download.
    timAdd_.start(timers_.firstRotationMs);
    timAddByDay_.start(timers_.dailyMs);
    timAddThread_.start(timers_.watchdogMs);
}

AdvertBanner::~AdvertBanner()
{
    TGetAdv* thread = advThread_.data();
    if (!thread)
        return;
    // Disconnecting first keeps a late result from reaching this object while it is being
    // destroyed.
    thread->disconnect(this);
    thread->requestStop();
    if (thread->wait(QDeadlineTimer(timers_.stopWaitMs))) {
        delete thread;
        return;
    }
    // Still busy: it frees itself when its body ends (deleteLater on finished)
    // and its result reaches no one.
    thread->setParent(nullptr);
}

bool AdvertBanner::downloadRunning() const
{
    return advThread_ && !advThread_->isFinished();
}

void AdvertBanner::windowShown()
{
    if (!list_.ready)
        startDownload();
}

bool AdvertBanner::startDownload()
{
    // One download at a time, so two never race to fill the list. A finished
    // one may still wait for its deletion; it no longer counts.
    if (downloadRunning())
        return false;
    // The thread is parented to this, so a finished thread not yet deleted is freed with the
    // banner. The QPointer becomes null once deleteLater has run.
    auto* thread = new TGetAdv(options_, this);
    connect(thread, &TGetAdv::downloaded, this, &AdvertBanner::applyDownload);
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    advThread_ = thread;
    downloadStarted_ = true;
    thread->start();
    return true;
}

void AdvertBanner::timAddTimer()
{
    // Rotation waits for a full list; until then timAdd keeps the first-rotation period and the
    // caption stays initialCaption().
    if (!list_.ready)
        return;
    caption_ = rotate(list_).text;
    Q_EMIT captionChanged(caption_);
    // A list interval of zero or less ends rotation; otherwise the list's interval replaces the
    // current period.
    if (list_.interval <= 0)
        timAdd_.stop();
    else if (timAdd_.interval() != list_.interval)
        timAdd_.setInterval(list_.interval);
}

void AdvertBanner::timAddByDayTimer()
{
    // The watchdog stops itself after acting, so each daily download re-arms it.
    if (!timAddThread_.isActive())
        timAddThread_.start(timers_.watchdogMs);
    startDownload();
}

void AdvertBanner::timAddThreadTimer()
{
    // Before the first download the watchdog only keeps ticking; afterwards it requests a stop
    // once and stops itself.
    if (!downloadStarted_)
        return;
    if (advThread_)
        advThread_->requestStop();
    timAddThread_.stop();
}

std::optional<QUrl> AdvertBanner::pnlAddClick() const
{
    if (!list_.bannerEnabled)
        return std::nullopt;
    return urlToOpen(list_.current().url);
}

QUrl AdvertBanner::labInfoClick() const
{
    return homePageUrl(options_.base);
}

void AdvertBanner::applyDownload(const DownloadResult& result)
{
    const bool wasEnabled = list_.bannerEnabled;
    applyResult(list_, result);
    // In applyResult only a Fallback result changes bannerEnabled, by clearing it.
    if (wasEnabled != list_.bannerEnabled)
        Q_EMIT enabledChanged(list_.bannerEnabled);
    Q_EMIT downloadApplied(result.kind);
}

} // namespace advert
