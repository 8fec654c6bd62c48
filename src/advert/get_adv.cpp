#include "advert/get_adv.h"

#include "advert/advert_source.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <memory>

namespace advert {

namespace {

constexpr qint64 replyBufferBytes = 64 * 1024;

bool headersArrived(const QNetworkReply& reply)
{
    return reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
}

// Downloads whose name lookup may not have had its answer yet.
std::atomic<int> unansweredLookups{0};

// Counts one download's lookup among them from when it may begin until
// something shows it is over: the server answered, or the reply ended by
// itself (a failed lookup ends it too). A download stopped before that stays
// counted: its lookup goes on in Qt's lookup pool, which nothing can stop.
class LookupWatch {
public:
    void begin(const QUrl& url)
    {
        // An address needs no lookup.
        if (!counted_ && QHostAddress(url.host()).isNull()) {
            ++unansweredLookups;
            counted_ = true;
        }
    }
    void answered()
    {
        if (counted_) {
            --unansweredLookups;
            counted_ = false;
        }
    }

private:
    bool counted_ = false;
};

} // namespace

bool lookupMayStillRun()
{
    return unansweredLookups.load() > 0;
}

DownloadOptions DownloadOptions::fromEnvironment()
{
    DownloadOptions options;
    options.base = serverBase();
    return options;
}

TGetAdv::TGetAdv(DownloadOptions options, QObject* parent)
    : QThread(parent), options_(std::move(options))
{
    qRegisterMetaType<DownloadResult>();
}

TGetAdv::~TGetAdv()
{
    requestStop();
    wait();
}

void TGetAdv::requestStop()
{
    stop_.store(true);
    // Ends the body's event loop, also when it has not been entered yet.
    quit();
}

void TGetAdv::run()
{
    if (stop_.load())
        return;

    QNetworkAccessManager manager;
    manager.setProxy(QNetworkProxy::NoProxy);
    QNetworkRequest request(listUrl(options_.base));
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArrayLiteral("pirupomemo_add"));
    if (options_.tls)
        request.setSslConfiguration(*options_.tls);

    LookupWatch lookup;
    lookup.begin(request.url());
    std::unique_ptr<QNetworkReply> reply(manager.get(request));
    reply->setReadBufferSize(replyBufferBytes);
    QByteArray raw;
    bool opened = false;

    // Reads what has arrived, up to the byte limit; reaching it ends the
    // transfer like the end of the data.
    auto readAvailable = [&] {
        opened = opened || headersArrived(*reply);
        if (opened)
            lookup.answered();
        while (reply->bytesAvailable() > 0 && raw.size() < options_.maxBytes)
            raw += reply->read(std::min(reply->bytesAvailable(), options_.maxBytes - raw.size()));
    };
    auto drain = [&] {
        readAvailable();
        if (raw.size() >= options_.maxBytes)
            quit();
    };
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, reply.get(), drain);
    QObject::connect(reply.get(), &QNetworkReply::readyRead, reply.get(), drain);
    QObject::connect(reply.get(), &QNetworkReply::finished, reply.get(), [&] {
        lookup.answered();
        readAvailable();
        quit();
    });
    QObject::connect(reply.get(), &QNetworkReply::encrypted, reply.get(),
                     [&] { lookup.answered(); });
    // A redirect to another host looks that one up.
    QObject::connect(reply.get(), &QNetworkReply::redirected, reply.get(),
                     [&](const QUrl& to) { lookup.begin(to); });
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &deadline, [this] { quit(); });
    deadline.start(options_.timeLimitMs);

    exec();

    deadline.stop();
    QObject::disconnect(reply.get(), nullptr, reply.get(), nullptr);   // our handlers only
    if (!stop_.load())
        readAvailable();
    reply->abort();
    if (stop_.load())
        return;
    // Any body is parsed, whatever the status; no response at all means the
    // server could not be reached.
    const DownloadResult result = opened ? parseAdvertList(receivedText(raw))
                                         : fallbackResult(fallbackPageUrl(options_.base));
    Q_EMIT downloaded(result);
}

} // namespace advert
