#include "advert/advert_banner.h"
#include "advert/get_adv.h"
#include "net/https_test_server.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <gtest/gtest.h>

using namespace advert;

namespace {

// Creates the QCoreApplication on the first call and never deletes it. Event loops,
// QSignalSpy::wait and the sockets need it, and every later test reuses it.
void ensureApp()
{
    // argc and argv are static because QCoreApplication keeps references to them for its whole
    // lifetime.
    static int argc = 1;
    static char name[] = "net_advert";
    static char* argv[] = {name, nullptr};
    static auto* app = new QCoreApplication(argc, argv);
    (void)app;
}

QByteArray listOf(int count, const char* interval = "5000")
{
    QByteArray text = "<itv>" + QByteArray(interval) + "</itv>\r\n<num>" + QByteArray::number(count) + "</num>\r\n";
    for (int i = 1; i <= count; ++i)
        text += "<add>advert " + QByteArray::number(i) + "</add>\r\n";
    for (int i = 1; i <= count; ++i)
        text += "<url>https://example.test/" + QByteArray::number(i) + "</url>\r\n";
    return text;
}

// A port on 127.0.0.1 that nothing listens on.
quint16 closedPort()
{
    // Port 0 asks the system for a free port. Closing at once leaves that port with no listener,
    // so a connection to it is refused.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

class Download : public testing::Test {
protected:
    // The certificate comes from running openssl, so it is made once per suite rather than once
    // per test.
    static void SetUpTestSuite()
    {
        ensureApp();
        certificate_ = new TestCertificate(TestCertificate::make());
    }
    static void TearDownTestSuite()
    {
        delete certificate_;
        certificate_ = nullptr;
    }
    // A failed certificate fails each test here with openssl's message instead of a confusing TLS
    // error later.
    void SetUp() override { ASSERT_TRUE(certificate_->error.isEmpty()) << certificate_->error.toStdString(); }

    static const TestCertificate& certificate() { return *certificate_; }

    // Each server gets a fresh free port and the one shared certificate. The responder decides how
    // it answers.
    std::unique_ptr<HttpsTestServer> serve(HttpsTestServer::Responder responder)
    {
        return std::make_unique<HttpsTestServer>(certificate(), std::move(responder));
    }

    // Trusts the test certificate in addition to nothing else; verification stays on.
    static DownloadOptions trusting(const QUrl& base)
    {
        DownloadOptions options;
        options.base = base;
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        // Replacing the CA list means only the test certificate can pass verification.
        tls.setCaCertificates({certificate().certificate});
        options.tls = tls;
        return options;
    }

    // Shows the window and waits for the download's result to be applied.
    static DownloadResult::Kind showAndWait(AdvertBanner& banner)
    {
        // The spy is connected before windowShown so an emission during the call is not missed.
        QSignalSpy applied(&banner, &AdvertBanner::downloadApplied);
        banner.windowShown();
        EXPECT_TRUE(banner.downloadRunning());
        // A timeout also returns Nothing. The first emission's first argument is the result kind.
        if (!applied.wait(20000))
            return DownloadResult::Kind::Nothing;
        return applied.at(0).at(0).value<DownloadResult::Kind>();
    }

    static TestCertificate* certificate_;
};

TestCertificate* Download::certificate_ = nullptr;

TEST_F(Download, ListIsFetchedInPiecesAndTheBannerRotates)
{
    // A body longer than three read blocks, sent in 100-byte pieces, makes the client put the list
    // together across many reads.
    const QByteArray body = listOf(60);
    ASSERT_GT(body.size(), 3 * readBlockSize);
    auto server = serve([&](HttpsTestServer& s, QSslSocket* socket) { s.reply(socket, "200 OK", body, 100); });
    AdvertBanner banner(trusting(server->base()));

    ASSERT_EQ(showAndWait(banner), DownloadResult::Kind::List);
    EXPECT_TRUE(banner.list().ready);
    EXPECT_EQ(banner.list().interval, 5000);
    ASSERT_EQ(banner.list().count, 60);
    // Entries are numbered from 1, so entries[60] is the last of the 60.
    EXPECT_EQ(banner.list().entries[60].text, QStringLiteral("advert 60"));
    EXPECT_TRUE(server->lastRequest().startsWith("GET /pirupomemo/pirupomemoadd/pirupo.add HTTP/1.1\r\n"))
        << server->lastRequest().toStdString();
    EXPECT_TRUE(server->lastRequest().contains("\r\nUser-Agent: pirupomemo_add\r\n"));

    // One tick of the rotation timer moves from the first entry to the second, and the click URL
    // follows the caption.
    banner.timAddTimer();
    EXPECT_EQ(banner.caption(), QStringLiteral("advert 2"));
    EXPECT_EQ(banner.pnlAddClick(), QUrl(QStringLiteral("https://example.test/2")));
    EXPECT_TRUE(banner.enabled());
}

TEST_F(Download, ZeroByteOnTheWireDropsTheRestOfItsBlockWhateverTheReadSizes)
{
    // A NUL byte is put straight after "kept". Everything after it up to the end of that read
    // block must be ignored, including the complete-looking "<add>lost</add>".
    QByteArray body = "<itv>5000</itv>\r\n<num>2</num>\r\n<add>kept";
    body += '\0';
    body += "<add>lost</add>\r\n";
    // The filler pads the body so far to exactly readBlockSize bytes. The next block then starts
    // with "</add>", which closes the "kept" entry.
    body += QByteArray(readBlockSize - int(body.size()), 'x');
    body += "</add>\r\n<add>second</add>\r\n<url>https://a.test/1</url>\r\n<url>https://a.test/2</url>\r\n";
    // 333-byte pieces do not line up with the read block, so the result must not depend on how the
    // bytes arrive.
    auto server = serve([&](HttpsTestServer& s, QSslSocket* socket) { s.reply(socket, "200 OK", body, 333); });
    AdvertBanner banner(trusting(server->base()));
    ASSERT_EQ(showAndWait(banner), DownloadResult::Kind::List);
    EXPECT_EQ(banner.list().entries[1].text, QStringLiteral("kept"));
    EXPECT_EQ(banner.list().entries[2].text, QStringLiteral("second"));
}

TEST_F(Download, UntrustedCertificateFallsBack)
{
    auto server = serve([&](HttpsTestServer& s, QSslSocket* socket) { s.reply(socket, "200 OK", listOf(2)); });
    // Left unset, tls uses the system's CA store. The handshake fails before any request is sent,
    // which is why requestCount stays 0.
    DownloadOptions systemTrust;   // the system's store does not know the test certificate
    systemTrust.base = server->base();
    AdvertBanner banner(systemTrust);
    QSignalSpy enabled(&banner, &AdvertBanner::enabledChanged);

    ASSERT_EQ(showAndWait(banner), DownloadResult::Kind::Fallback);
    EXPECT_EQ(server->requestCount(), 0);
    EXPECT_FALSE(banner.list().ready);
    EXPECT_EQ(banner.list().interval, 3600000);
    // The fallback entry points at a fixed path under the configured base rather than at anything
    // downloaded.
    EXPECT_EQ(banner.list().entries[1].url, server->base().toString() + QStringLiteral("/pirupomemo/"));
    EXPECT_FALSE(banner.enabled());
    // A fallback disables the banner, emits enabledChanged exactly once and restores the initial
    // caption.
    EXPECT_EQ(enabled.count(), 1);
    EXPECT_EQ(banner.caption(), initialCaption());
}

TEST_F(Download, CertificateOfAnotherAuthorityFallsBack)
{
    // A second, independently made certificate is trusted in place of the server's, so the chain
    // does not verify even though verification is configured.
    const TestCertificate other = TestCertificate::make();
    ASSERT_TRUE(other.error.isEmpty()) << other.error.toStdString();
    auto server = serve([&](HttpsTestServer& s, QSslSocket* socket) { s.reply(socket, "200 OK", listOf(2)); });
    DownloadOptions options = trusting(server->base());
    QSslConfiguration tls = *options.tls;
    tls.setCaCertificates({other.certificate});
    options.tls = tls;
    AdvertBanner banner(options);
    ASSERT_EQ(showAndWait(banner), DownloadResult::Kind::Fallback);
    EXPECT_EQ(server->requestCount(), 0);
}

TEST_F(Download, NoServerFallsBack)
{
    // An https URL on a port with no listener gives a connection error rather than a TLS error.
    // This still ends in Fallback.
    QUrl base(QStringLiteral("https://127.0.0.1"));
    base.setPort(closedPort());
    AdvertBanner banner(trusting(base));
    ASSERT_EQ(showAndWait(banner), DownloadResult::Kind::Fallback);
    EXPECT_FALSE(banner.enabled());
    EXPECT_EQ(banner.list().count, 0);
}

struct StatusCase {
    const char* status;
    QByteArray body;
    DownloadResult::Kind kind;
};

// Lets gtest name each case in its output by its status line.
void PrintTo(const StatusCase& c, std::ostream* os) { *os << c.status; }

class DownloadStatus : public Download, public testing::WithParamInterface<StatusCase> {};

// The body decides, not the status: an error page holds no interval.
TEST_P(DownloadStatus, BodyIsParsedWhateverTheStatus)
{
    // Unlike a fallback, the banner stays enabled for every status. Only a body holding the list
    // tags yields List, as the 503 case shows.
    const StatusCase c = GetParam();
    auto server = serve([&](HttpsTestServer& s, QSslSocket* socket) { s.reply(socket, c.status, c.body); });
    AdvertBanner banner(trusting(server->base()));
    ASSERT_EQ(showAndWait(banner), c.kind);
    EXPECT_EQ(banner.list().ready, c.kind == DownloadResult::Kind::List);
    EXPECT_TRUE(banner.enabled());
    if (c.kind == DownloadResult::Kind::Nothing) {
        EXPECT_EQ(banner.list().interval, initialInterval);
        EXPECT_EQ(banner.list().count, 0);
    }
}

// 404 with an HTML page and 500 with an empty body both give Nothing. 503 with a valid list still
// gives List.
INSTANTIATE_TEST_SUITE_P(
    Table, DownloadStatus,
    testing::Values(StatusCase{"404 Not Found", "<html><body><h1>Not Found</h1></body></html>\r\n",
                               DownloadResult::Kind::Nothing},
                    StatusCase{"500 Internal Server Error", "", DownloadResult::Kind::Nothing},
                    StatusCase{"503 Service Unavailable", listOf(2), DownloadResult::Kind::List}));

TEST_F(Download, OwnerDestroyedDuringASlowDownloadStopsItAndGetsNothing)
{
    // The responder ignores the request, so the download is still waiting on the connection when
    // the banner is destroyed.
    auto server = serve([](HttpsTestServer&, QSslSocket*) {});   // never answers
    QSignalSpy request(server.get(), &HttpsTestServer::requestReceived);
    QSignalSpy gone(server.get(), &HttpsTestServer::clientGone);
    auto banner = std::make_unique<AdvertBanner>(trusting(server->base()));
    int applied = 0;
    QObject observer;
    // The observer is the connection's context, so the lambda only runs through the event loop
    // while the observer lives.
    QObject::connect(banner.get(), &AdvertBanner::downloadApplied, &observer, [&] { ++applied; });
    banner->windowShown();
    ASSERT_TRUE(request.wait(20000));

    banner.reset();
    // clientGone is only emitted for connections that got as far as a request. It proves the
    // destruction closed the socket.
    ASSERT_TRUE(gone.count() > 0 || gone.wait(20000));   // the connection was dropped, not left waiting
    // Delivers any queued downloadApplied left over from the destroyed banner before the count is
    // checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(applied, 0);
}

TEST_F(Download, ThreadDeletedWhileRunningDeliversNothing)
{
    auto server = serve([](HttpsTestServer&, QSslSocket*) {});
    QSignalSpy request(server.get(), &HttpsTestServer::requestReceived);
    QSignalSpy gone(server.get(), &HttpsTestServer::clientGone);
    // The thread is used directly here, without a banner, to check that deleting it mid-download
    // closes the connection and emits no downloaded.
    auto* thread = new TGetAdv(trusting(server->base()));
    QObject receiver;
    int results = 0;
    QObject::connect(thread, &TGetAdv::downloaded, &receiver, [&] { ++results; });
    thread->start();
    ASSERT_TRUE(request.wait(20000));

    delete thread;
    ASSERT_TRUE(gone.count() > 0 || gone.wait(20000));
    QCoreApplication::processEvents();
    EXPECT_EQ(results, 0);
}

TEST_F(Download, EndlessResponseIsCutAtTheByteLimitAndParsed)
{
    auto server = serve([&](HttpsTestServer& s, QSslSocket* socket) { s.replyEndlessly(socket, listOf(2)); });
    QSignalSpy gone(server.get(), &HttpsTestServer::clientGone);
    DownloadOptions options = trusting(server->base());
    // The default byte limit is 1 << 20, that is 1048576 bytes.
    ASSERT_EQ(options.maxBytes, 1 << 20);
    AdvertBanner banner(options);

    ASSERT_EQ(showAndWait(banner), DownloadResult::Kind::List);
    EXPECT_EQ(banner.list().count, 2);
    EXPECT_EQ(banner.list().entries[2].url, QStringLiteral("https://example.test/2"));
    ASSERT_TRUE(gone.count() > 0 || gone.wait(20000));
    // The server has written at least the limit's worth of body bytes. The client therefore did
    // not stop reading before reaching the limit.
    EXPECT_GE(server->bodyBytesWritten(), options.maxBytes);
}

struct StallCase {
    const char* name;
    bool sendsHeaders;
    DownloadResult::Kind kind;
    int count;
};

void PrintTo(const StallCase& c, std::ostream* os) { *os << c.name; }

class DownloadTimeLimit : public Download, public testing::WithParamInterface<StallCase> {};

// A server that stops sending is given up after the time limit: before any
// answer that is an unreachable server, inside the body a cut-off transfer.
TEST_P(DownloadTimeLimit, StalledServerIsGivenUp)
{
    const StallCase c = GetParam();
    // The partial body promises three entries. It completes two texts and breaks off inside the
    // first URL.
    const QByteArray partial = "<itv>4000</itv>\r\n<num>3</num>\r\n<add>a</add>\r\n<add>b</add>\r\n<url>u";
    auto server = serve([&](HttpsTestServer& s, QSslSocket* socket) {
        if (c.sendsHeaders)
            s.replyHeadersThenStall(socket, partial);
    });
    DownloadOptions options = trusting(server->base());
    // A 500 ms limit keeps the stall cases short.
    options.timeLimitMs = 500;
    AdvertBanner banner(options);
    ASSERT_EQ(showAndWait(banner), c.kind);
    EXPECT_EQ(banner.list().count, c.count);
    if (c.kind == DownloadResult::Kind::List) {
        // The cut-off "<url>u" has no closing tag, so the first entry's URL stays empty while the
        // completed texts are kept.
        EXPECT_EQ(banner.list().entries[2].text, QStringLiteral("b"));
        EXPECT_TRUE(banner.list().entries[1].url.isEmpty());
    }
}

// no_answer must fall back with no entries. body_stalls must parse the three-entry list from what
// arrived before the stall.
INSTANTIATE_TEST_SUITE_P(Table, DownloadTimeLimit,
                         testing::Values(StallCase{"no_answer", false, DownloadResult::Kind::Fallback, 0},
                                         StallCase{"body_stalls", true, DownloadResult::Kind::List, 3}),
                         [](const testing::TestParamInfo<StallCase>& p) { return std::string(p.param.name); });

TEST_F(Download, SecondDownloadIsDeclinedWhileOneRuns)
{
    auto server = serve([](HttpsTestServer&, QSslSocket*) {});
    QSignalSpy request(server.get(), &HttpsTestServer::requestReceived);
    QSignalSpy gone(server.get(), &HttpsTestServer::clientGone);
    auto banner = std::make_unique<AdvertBanner>(trusting(server->base()));
    // The first call starts a download and the second is refused. Neither windowShown nor the
    // daily timer may start another one, so the server sees a single request.
    EXPECT_TRUE(banner->startDownload());
    EXPECT_FALSE(banner->startDownload());
    banner->windowShown();
    banner->timAddByDayTimer();
    ASSERT_TRUE(request.wait(20000));

    banner.reset();
    ASSERT_TRUE(gone.count() > 0 || gone.wait(20000));
    QCoreApplication::processEvents();
    EXPECT_EQ(server->requestCount(), 1);
}

TEST_F(Download, WatchdogStopsARunningDownloadAndSwitchesItselfOff)
{
    auto server = serve([](HttpsTestServer&, QSslSocket*) {});
    QSignalSpy request(server.get(), &HttpsTestServer::requestReceived);
    QSignalSpy gone(server.get(), &HttpsTestServer::clientGone);
    AdvertBanner banner(trusting(server->base()));
    QSignalSpy applied(&banner, &AdvertBanner::downloadApplied);
    banner.windowShown();
    ASSERT_TRUE(request.wait(20000));

    // The watchdog tick stops the running download. The server sees the connection drop, and the
    // watchdog turns itself off.
    banner.timAddThreadTimer();
    ASSERT_TRUE(gone.count() > 0 || gone.wait(20000));
    EXPECT_FALSE(banner.watchdogActive());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !banner.downloadRunning(); }, 20000));
    EXPECT_EQ(applied.count(), 0);
    // A download stopped this way applies nothing. The interval keeps its initial value and the
    // banner stays enabled, unlike a fallback.
    EXPECT_EQ(banner.list().interval, initialInterval);
    EXPECT_TRUE(banner.enabled());

    // No list yet: the next showing tries again.
    banner.windowShown();
    ASSERT_TRUE(request.wait(20000));
    EXPECT_EQ(server->requestCount(), 2);
}

TEST_F(Download, DailyRefreshDownloadsAgainAndRearmsTheWatchdog)
{
    // The first request gets two entries at interval 5000. Every later request gets three entries
    // at interval 7000, so the test can tell whether the second download was applied.
    int served = 0;
    auto server = serve([&](HttpsTestServer& s, QSslSocket* socket) {
        ++served;
        s.reply(socket, "200 OK", served == 1 ? listOf(2) : listOf(3, "7000"));
    });
    AdvertBanner banner(trusting(server->base()));
    ASSERT_EQ(showAndWait(banner), DownloadResult::Kind::List);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !banner.downloadRunning(); }, 20000));
    // A watchdog tick after a finished download only switches the watchdog off.
    banner.timAddThreadTimer();
    EXPECT_FALSE(banner.watchdogActive());

    // A list is already held, so showing the window does not download.
    banner.windowShown();   // a list is there: no download
    EXPECT_FALSE(banner.downloadRunning());

    QSignalSpy applied(&banner, &AdvertBanner::downloadApplied);
    // The daily timer downloads even though a list exists, and switches the watchdog back on.
    banner.timAddByDayTimer();
    EXPECT_TRUE(banner.watchdogActive());
    ASSERT_TRUE(applied.wait(20000));
    EXPECT_EQ(server->requestCount(), 2);
    EXPECT_EQ(banner.list().count, 3);
    EXPECT_EQ(banner.list().interval, 7000);
}

} // namespace
