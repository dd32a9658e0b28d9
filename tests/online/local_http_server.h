#pragma once
// A real HTTP/1.1 server on 127.0.0.1 for the tests: it keeps every request byte for byte and
// answers as the test says, or not at all (a site that hangs). Loopback only, bounded requests.
#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <memory>
#include <vector>

struct HttpRequest {
    QByteArray method;
    QByteArray target; // path and query as sent
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;

    QByteArray header(const QByteArray& name) const {
        for (const auto& [key, value] : headers)
            if (key.compare(name, Qt::CaseInsensitive) == 0)
                return value;
        return {};
    }
};

struct HttpResponse {
    int status = 200;
    QByteArray reason = "OK";
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body = "ok";
    bool hang = false; // never answer
    // Answers at once, then sends its body a byte every trickleMs milliseconds (a site that
    // keeps a request alive for ever): never finishes.
    int trickleMs = 0;
    // The length a trickling answer declares.
    qint64 trickleLength = 1000000000;
    // No Content-Length: the body ends when the server closes the connection.
    bool closeDelimited = false;
};

class LocalHttpServer : public QObject {
public:
    static constexpr qsizetype MaxRequestBytes = 16 * 1024 * 1024;

    std::function<HttpResponse(const HttpRequest&)> respond = [](const HttpRequest&) {
        return HttpResponse{};
    };
    std::vector<HttpRequest> requests;
    // The first bytes each connection brought, in order ("\x16\x03" is a TLS greeting).
    QList<QByteArray> openings;

    LocalHttpServer() {
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                auto buffer = std::make_shared<QByteArray>();
                const qsizetype connection = openings.size();
                openings.append(QByteArray());
                QObject::connect(socket, &QTcpSocket::readyRead, this,
                                 [this, socket, buffer, connection] {
                                     if (openings[connection].isEmpty())
                                         openings[connection] = socket->peek(16);
                                     serve(socket, *buffer);
                                 });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    bool listen() { return m_server.listen(QHostAddress::LocalHost); }
    // The address of the site; after close() nothing listens there any more (refused).
    QUrl address() const {
        return QUrl(
            QStringLiteral("http://127.0.0.1:%1").arg(m_port ? m_port : m_server.serverPort()));
    }
    void close() {
        m_port = m_server.serverPort();
        m_server.close();
    }
    const HttpRequest* find(const QByteArray& method) const {
        for (const HttpRequest& r : requests)
            if (r.method == method)
                return &r;
        return nullptr;
    }

private:
    void serve(QTcpSocket* socket, QByteArray& buffer) {
        buffer += socket->readAll();
        for (;;) {
            if (buffer.size() > MaxRequestBytes) {
                socket->abort();
                return;
            }
            const qsizetype end = buffer.indexOf("\r\n\r\n");
            if (end < 0)
                return;
            HttpRequest request;
            const QList<QByteArray> lines = buffer.left(end).split('\n');
            const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
            request.method = first.value(0);
            request.target = first.value(1);
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const qsizetype colon = lines[i].indexOf(':');
                if (colon > 0)
                    request.headers.append(
                        {lines[i].left(colon).trimmed(), lines[i].mid(colon + 1).trimmed()});
            }
            const qsizetype length = request.header("Content-Length").toLongLong();
            if (buffer.size() < end + 4 + length)
                return; // the body is still coming
            request.body = buffer.mid(end + 4, length);
            buffer.remove(0, end + 4 + length);
            requests.push_back(request);
            const HttpResponse response = respond(request);
            if (response.hang)
                return;
            QByteArray out =
                "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + response.reason + "\r\n";
            for (const auto& [key, value] : response.headers)
                out += key + ": " + value + "\r\n";
            if (response.trickleMs > 0) {
                socket->write(out + "Content-Length: " +
                              QByteArray::number(response.trickleLength) + "\r\n\r\n");
                auto* drip = new QTimer(socket);
                QObject::connect(drip, &QTimer::timeout, socket, [socket] { socket->write("."); });
                drip->start(response.trickleMs);
                return;
            }
            if (response.closeDelimited) {
                socket->write(out + "Connection: close\r\n\r\n" + response.body);
                socket->disconnectFromHost();
                return;
            }
            out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n\r\n";
            socket->write(out + response.body);
        }
    }

    QTcpServer m_server;
    quint16 m_port = 0;
};
