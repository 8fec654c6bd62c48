#include "net/https_test_server.h"

#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QSslConfiguration>

TestCertificate TestCertificate::make()
{
    TestCertificate made;
    // The temporary folder and both PEM files are removed when make() returns, so their contents
    // are read into memory first.
    QTemporaryDir dir;
    const QString key = dir.filePath(QStringLiteral("key.pem"));
    const QString cert = dir.filePath(QStringLiteral("cert.pem"));
    QProcess openssl;
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.start(QStringLiteral("openssl"),
                  {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                   "-keyout", key, "-out", cert, "-days", "1", "-subj", "/CN=127.0.0.1",
                   "-addext", "subjectAltName=IP:127.0.0.1"});
    // A start failure, a timeout, a crash or a non-zero exit all leave certificate and key empty.
    // error then carries Qt's reason and openssl's merged output.
    if (!openssl.waitForFinished(60000) || openssl.exitStatus() != QProcess::NormalExit || openssl.exitCode() != 0) {
        made.error = QStringLiteral("openssl failed: ") + openssl.errorString() + ' '
                     + QString::fromLocal8Bit(openssl.readAll());
        return made;
    }
    QFile certFile(cert), keyFile(key);
    if (!certFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly)) {
        made.error = QStringLiteral("cannot read the certificate files");
        return made;
    }
    made.certificate = QSslCertificate(certFile.readAll(), QSsl::Pem);
    // The key must be read as EC because that is the key type requested above.
    made.key = QSslKey(keyFile.readAll(), QSsl::Ec, QSsl::Pem);
    // An empty or malformed PEM gives a null certificate or key. That is reported through error,
    // like the other failures.
    if (made.certificate.isNull() || made.key.isNull())
        made.error = QStringLiteral("openssl output not understood");
    return made;
}

HttpsTestServer::HttpsTestServer(const TestCertificate& certificate, Responder responder)
    : responder_(std::move(responder))
{
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setLocalCertificate(certificate.certificate);
    config.setPrivateKey(certificate.key);
    // VerifyNone only stops the server from asking the client for a certificate. The client still
    // verifies the server.
    config.setPeerVerifyMode(QSslSocket::VerifyNone);   // the server does not ask for a client certificate
    server_.setSslConfiguration(config);
    // Connected before listen() so no incoming connection is missed.
    connect(&server_, &QTcpServer::pendingConnectionAvailable, this, &HttpsTestServer::accept);
    // Port 0 lets the system pick a free port, which base() later reads back.
    server_.listen(QHostAddress::LocalHost, 0);
}

QUrl HttpsTestServer::base() const
{
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(server_.serverPort());
    return url;
}

void HttpsTestServer::accept()
{
    // Drains every connection queued since the signal, because one signal can stand for several
    // connections.
    while (server_.hasPendingConnections()) {
        auto* socket = qobject_cast<QSslSocket*>(server_.nextPendingConnection());
        if (!socket)
            continue;
        // The request buffer and the answered flag are shared by both lambdas of this socket, and
        // each socket gets its own pair.
        auto request = std::make_shared<QByteArray>();
        auto answered = std::make_shared<bool>(false);
        connect(socket, &QIODevice::readyRead, this, [this, socket, request, answered] {
            *request += socket->readAll();
            // The responder runs once, when the first CRLFCRLF arrives. Bytes that come in after
            // that are appended but start nothing.
            if (*answered || !request->contains("\r\n\r\n"))
                return;
            *answered = true;
            requests_.append(*request);
            Q_EMIT requestReceived();
            responder_(*this, socket);
        });
        // The socket is deleted later on any disconnect. clientGone is only reported for
        // connections that sent a complete request header.
        connect(socket, &QAbstractSocket::disconnected, this, [this, socket, answered] {
            if (*answered)
                Q_EMIT clientGone();
            socket->deleteLater();
        });
    }
}

void HttpsTestServer::reply(QSslSocket* socket, const QByteArray& status, const QByteArray& body, int pieceSize)
{
    socket->write("HTTP/1.1 " + status + "\r\nContent-Type: text/plain\r\nContent-Length: "
                  + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n");
    // pieceSize 0 or less writes the whole body in one piece. For example, a 250-byte body with
    // pieceSize 100 is written as 100, 100 and 50 bytes, each flushed separately.
    const int step = pieceSize > 0 ? pieceSize : int(qMax<qsizetype>(body.size(), 1));
    for (qsizetype at = 0; at < body.size(); at += step) {
        socket->write(body.mid(at, step));
        socket->flush();
    }
    bodyBytesWritten_ += body.size();
    // disconnectFromHost lets already written data go out before the connection closes, and the
    // close tells the client the response has ended.
    socket->disconnectFromHost();
}

void HttpsTestServer::replyHeadersThenStall(QSslSocket* socket, const QByteArray& bodyStart)
{
    // There is no Content-Length and no close, so the client cannot tell the body is over. Only
    // its own limits end the wait.
    socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n\r\n" + bodyStart);
    bodyBytesWritten_ += bodyStart.size();
    socket->flush();
}

void HttpsTestServer::replyEndlessly(QSslSocket* socket, const QByteArray& bodyStart)
{
    // The signal is connected after the first write. The direct feedEndless call below starts the
    // filler without waiting for a write to complete.
    replyHeadersThenStall(socket, bodyStart);
    // Queued: the signal can come from inside flush().
    connect(socket, &QSslSocket::encryptedBytesWritten, this, [this, socket] { feedEndless(socket); },
            Qt::QueuedConnection);
    feedEndless(socket);
}

void HttpsTestServer::feedEndless(QSslSocket* socket)
{
    // Each call writes at most 8 pieces of 16 KiB, 128 KiB in all. It stops early once the socket
    // is no longer connected or 256 KiB is still waiting to be sent, so the filler grows only as
    // fast as the client reads.
    static const QByteArray filler(16 * 1024, 'x');
    // A few pieces per call, more as the client reads them.
    for (int piece = 0; piece < 8 && socket->state() == QAbstractSocket::ConnectedState
                        && socket->encryptedBytesToWrite() + socket->bytesToWrite() < 256 * 1024;
         ++piece) {
        socket->write(filler);
        bodyBytesWritten_ += filler.size();
        socket->flush();
    }
}
