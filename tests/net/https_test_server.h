#pragma once
// A small HTTPS server on 127.0.0.1 for download tests, with a self-signed
// certificate made by openssl when the test runs.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

#include <functional>

struct TestCertificate {
    QSslCertificate certificate;
    QSslKey key;
    QString error;   // empty when made

    // A certificate for 127.0.0.1, valid for a day.
    static TestCertificate make();
};

class HttpsTestServer final : public QObject {
    Q_OBJECT
public:
    // Called once per connection when the request's header is complete.
    using Responder = std::function<void(HttpsTestServer&, QSslSocket*)>;

    HttpsTestServer(const TestCertificate& certificate, Responder responder);

    QUrl base() const;   // https://127.0.0.1:port
    int requestCount() const { return requests_.size(); }
    QByteArray lastRequest() const { return requests_.isEmpty() ? QByteArray() : requests_.last(); }
    qint64 bodyBytesWritten() const { return bodyBytesWritten_; }

    // Responders.
    void reply(QSslSocket* socket, const QByteArray& status, const QByteArray& body, int pieceSize = 0);
    void replyHeadersThenStall(QSslSocket* socket, const QByteArray& bodyStart);
    // Headers, `bodyStart`, then filler for as long as the client reads.
    void replyEndlessly(QSslSocket* socket, const QByteArray& bodyStart);

Q_SIGNALS:
    void requestReceived();
    void clientGone();   // a connection that sent a request was closed

private:
    void accept();
    void feedEndless(QSslSocket* socket);

    QSslServer server_;
    Responder responder_;
    QList<QByteArray> requests_;
    qint64 bodyBytesWritten_ = 0;
};
