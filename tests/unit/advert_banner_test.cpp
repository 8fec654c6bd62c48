/*
 * Drives AdvertBanner by hand and never touches the network. Tests hand DownloadResult values to
 * applyDownload, call timAddTimer to take one rotation step, and then read caption,
 * rotationPeriod, enabled and the address pnlAddClick would open. QSignalSpy counts
 * captionChanged, enabledChanged and downloadApplied and records their values. Only the last test
 * lets the real rotation timer fire, by waiting on the event loop.
 */
#include "advert/advert_banner.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace advert;

namespace {

// QCoreApplication needs argc and argv to stay valid for its whole life, so both are static. The
// application is built on the first call only and never deleted, so every later test in the
// process shares it.
void ensureApp()
{
    static int argc = 1;
    static char name[] = "unit_advert";
    static char* argv[] = {name, nullptr};
    static auto* app = new QCoreApplication(argc, argv);
    (void)app;
}

// The count always equals the number of pairs, so the result looks like a complete list: two pairs
// give count 2 and two entries.
DownloadResult listResult(int interval, std::vector<std::pair<QString, QString>> entries)
{
    DownloadResult r;
    r.kind = DownloadResult::Kind::List;
    r.interval = interval;
    r.count = int(entries.size());
    for (auto& [text, url] : entries)
        r.entries.push_back({text, url});
    return r;
}

const DownloadResult twoAdverts = listResult(5000, {{"first text", "https://a.test/1"},
                                                    {"second text", "https://a.test/2"}});

class Banner : public testing::Test {
protected:
    // Runs before make, so the banner's signals and timers have an application object.
    void SetUp() override { ensureApp(); }

    // The server is never contacted by these tests.
    std::unique_ptr<AdvertBanner> make(BannerTimers timers = {})
    {
        DownloadOptions options;
        // The home-page address checked in ProductLabelOpensTheHomePage is derived from this base.
        options.base = QUrl(QStringLiteral("https://maker.test"));
        return std::make_unique<AdvertBanner>(options, timers);
    }
};

// With no list yet, the default 3000 ms period applies, and a step neither emits captionChanged
// nor yields an address to open.
TEST_F(Banner, BeforeAnyListItKeepsItsCaptionAndOpensNothing)
{
    auto banner = make();
    QSignalSpy captions(banner.get(), &AdvertBanner::captionChanged);
    EXPECT_EQ(banner->caption(), initialCaption());
    EXPECT_TRUE(banner->enabled());
    EXPECT_TRUE(banner->rotationActive());
    EXPECT_EQ(banner->rotationPeriod(), 3000);

    banner->timAddTimer();
    EXPECT_EQ(captions.count(), 0);
    EXPECT_EQ(banner->caption(), initialCaption());
    EXPECT_EQ(banner->rotationPeriod(), 3000);
    EXPECT_FALSE(banner->pnlAddClick().has_value());
}

// The first step shows the second advert and switches to the list's 5000 ms period. The third step
// wraps back to it, so three emissions arrive in the order second, first, second.
TEST_F(Banner, TwoAdvertsRotateFromTheSecondAndAClickOpensTheOneOnShow)
{
    auto banner = make();
    QSignalSpy captions(banner.get(), &AdvertBanner::captionChanged);
    banner->applyDownload(twoAdverts);
    EXPECT_EQ(banner->caption(), initialCaption());   // only a rotation step changes it

    banner->timAddTimer();
    EXPECT_EQ(banner->caption(), QStringLiteral("second text"));
    EXPECT_EQ(banner->rotationPeriod(), 5000);
    EXPECT_EQ(banner->pnlAddClick(), QUrl(QStringLiteral("https://a.test/2")));

    banner->timAddTimer();
    EXPECT_EQ(banner->caption(), QStringLiteral("first text"));
    EXPECT_EQ(banner->pnlAddClick(), QUrl(QStringLiteral("https://a.test/1")));
    banner->timAddTimer();

    ASSERT_EQ(captions.count(), 3);
    EXPECT_EQ(captions.at(0).at(0).toString(), QStringLiteral("second text"));
    EXPECT_EQ(captions.at(1).at(0).toString(), QStringLiteral("first text"));
    EXPECT_EQ(captions.at(2).at(0).toString(), QStringLiteral("second text"));
}

// Neither address uses http or https, so no step leaves anything to open; the caption in the
// failure message tells which entry was on show.
TEST_F(Banner, AClickOnAnAdvertWithoutAWebAddressOpensNothing)
{
    auto banner = make();
    banner->applyDownload(listResult(5000, {{"a", "javascript:alert(1)"}, {"b", "file:///etc/passwd"}}));
    for (int i = 0; i < 2; ++i) {
        banner->timAddTimer();
        EXPECT_FALSE(banner->pnlAddClick().has_value()) << banner->caption().toStdString();
    }
}

TEST_F(Banner, ZeroOrNegativePeriodStopsTheRotationForTheRestOfTheRun)
{
    // A period of 0 or below still lets a manual step show "b" but switches rotation off, and a
    // later valid list does not switch it back on.
    for (int interval : {0, -5}) {
        auto banner = make();
        banner->applyDownload(listResult(interval, {{"a", ""}, {"b", ""}}));
        banner->timAddTimer();
        EXPECT_EQ(banner->caption(), QStringLiteral("b"));
        EXPECT_FALSE(banner->rotationActive()) << interval;
        banner->applyDownload(twoAdverts);
        EXPECT_FALSE(banner->rotationActive()) << interval;
    }
}

// With a single entry, every step shows that entry again.
TEST_F(Banner, OneAdvertIsShownAtEveryStep)
{
    auto banner = make();
    banner->applyDownload(listResult(5000, {{"only", "https://a.test/"}}));
    for (int i = 0; i < 3; ++i) {
        banner->timAddTimer();
        EXPECT_EQ(banner->caption(), QStringLiteral("only"));
    }
}

// A fallback result fires enabledChanged(false) exactly once, and downloadApplied once with
// Kind::Fallback.
TEST_F(Banner, FailedDownloadDisablesTheBannerAndItsClicks)
{
    auto banner = make();
    QSignalSpy enabled(banner.get(), &AdvertBanner::enabledChanged);
    QSignalSpy applied(banner.get(), &AdvertBanner::downloadApplied);
    banner->applyDownload(fallbackResult(QUrl(QStringLiteral("https://maker.test/pirupomemo/"))));
    ASSERT_EQ(enabled.count(), 1);
    EXPECT_FALSE(enabled.at(0).at(0).toBool());
    EXPECT_FALSE(banner->enabled());
    EXPECT_FALSE(banner->pnlAddClick().has_value());
    ASSERT_EQ(applied.count(), 1);
    EXPECT_EQ(applied.at(0).at(0).value<DownloadResult::Kind>(), DownloadResult::Kind::Fallback);

    // A later list rotates, but the banner stays disabled.
    banner->applyDownload(twoAdverts);
    banner->timAddTimer();
    EXPECT_EQ(banner->caption(), QStringLiteral("second text"));
    EXPECT_FALSE(banner->enabled());
    EXPECT_EQ(enabled.count(), 1);
}

// The fallback leaves count 0 with an empty first entry, so the step shows an empty caption and
// the period becomes one hour, 3600000 ms.
TEST_F(Banner, FailedDownloadAfterAListShowsAnEmptyFirstEntryHourly)
{
    auto banner = make();
    banner->applyDownload(twoAdverts);
    banner->timAddTimer();
    banner->applyDownload(fallbackResult(QUrl(QStringLiteral("https://maker.test/pirupomemo/"))));
    banner->timAddTimer();
    EXPECT_EQ(banner->caption(), QString());
    EXPECT_EQ(banner->rotationPeriod(), 3600000);
}

TEST_F(Banner, ProductLabelOpensTheHomePage)
{
    auto banner = make();
    EXPECT_EQ(banner->labInfoClick(), QUrl(QStringLiteral("https://maker.test/pirupomemo")));
}

// Once a list has been applied, showing the window does not start a download.
TEST_F(Banner, ShowingTheWindowAfterAListStartsNoDownload)
{
    auto banner = make();
    banner->applyDownload(twoAdverts);
    banner->windowShown();
    EXPECT_FALSE(banner->downloadRunning());
}

// Without a running download, a watchdog tick leaves the watchdog timer active.
TEST_F(Banner, WatchdogWithoutADownloadKeepsTicking)
{
    auto banner = make();
    EXPECT_TRUE(banner->watchdogActive());
    banner->timAddThreadTimer();
    EXPECT_TRUE(banner->watchdogActive());
}

TEST_F(Banner, RotationTimerRunsAtTheListPeriod)
{
    // Here the list's 20 ms period drives the captions. Each wait runs the event loop for up to 5
    // s until the next captionChanged, and the loop ends once three have arrived.
    auto banner = make(BannerTimers{10, 86400000, 10000, 3000});
    QSignalSpy captions(banner.get(), &AdvertBanner::captionChanged);
    banner->applyDownload(listResult(20, {{"a", ""}, {"b", ""}}));
    while (captions.count() < 3)
        ASSERT_TRUE(captions.wait(5000));
    EXPECT_EQ(captions.at(0).at(0).toString(), QStringLiteral("b"));
    EXPECT_EQ(captions.at(1).at(0).toString(), QStringLiteral("a"));
    EXPECT_EQ(captions.at(2).at(0).toString(), QStringLiteral("b"));
    EXPECT_EQ(banner->rotationPeriod(), 20);
}

} // namespace
