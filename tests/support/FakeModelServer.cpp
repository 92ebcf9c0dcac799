/*
 * Serves HTTP on localhost for tests. Each readyRead on a connection calls `serve`, which gathers
 * bytes until the headers and the body announced by Content-Length have arrived. It then parses
 * the method, path and JSON body, records the request and asks `handler` for a `Response`.
 * Depending on that response, the server stays silent, writes raw bytes, floods, or writes a
 * framed answer and closes. `flood` writes in bounded amounts and refills on each `bytesWritten`,
 * so huge answers never sit whole in memory. The static functions build the usual `Response`
 * values.
 */
#include "support/FakeModelServer.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpServer>
#include <QTcpSocket>

#include <algorithm>
#include <memory>

FakeModelServer::FakeModelServer(QObject *parent)
    : QObject(parent)
    , m_server(new QTcpServer(this))
{
    // By default, GET requests to a path ending in "/models" get the models list, and everything
    // else gets an empty chat answer.
    handler = chat([](const Request &) { return chatAnswer(QString()); });
    // No port is given, so the system picks a free one; `port()` reports it.
    m_server->listen(QHostAddress::LocalHost);
    connect(m_server, &QTcpServer::newConnection, this, [this] {
        // One `newConnection` signal can stand for several connections, so all pending ones are
        // taken.
        while (QTcpSocket *socket = m_server->nextPendingConnection())
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
    });
}

quint16 FakeModelServer::port() const
{
    return m_server->serverPort();
}

QUrl FakeModelServer::baseUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/v1").arg(port()));
}

QList<FakeModelServer::Request> FakeModelServer::chatRequests() const
{
    QList<Request> out;
    for (const Request &r : requests) {
        if (r.path.endsWith(QLatin1String("/chat/completions")))
            out.append(r);
    }
    return out;
}

void FakeModelServer::serve(QTcpSocket *socket)
{
    // Wait for the whole request: headers, then Content-Length bytes of body.
    QByteArray buffered = socket->property("buffered").toByteArray() + socket->readAll();
    // Partial reads are kept as a property of the socket itself, so each connection gathers its
    // own bytes across readyRead calls.
    socket->setProperty("buffered", buffered);
    const qsizetype headerEnd = buffered.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return;
    const QList<QByteArray> lines = buffered.left(headerEnd).split('\n');
    qsizetype length = 0;
    for (const QByteArray &line : lines) {
        // The header name is compared without regard to case, and 15 is the length of
        // "content-length:". With no such header the body is empty. For example, "Content-Length:
        // 42" gives 42.
        if (line.toLower().startsWith("content-length:"))
            length = line.mid(15).trimmed().toLongLong();
    }
    // For example, with the headers ending at byte 100 and a length of 42, the request is complete
    // only after 146 bytes. Until then it waits for more.
    if (buffered.size() < headerEnd + 4 + length)
        return;
    // Any bytes past the body are dropped with the buffer.
    socket->setProperty("buffered", QByteArray());

    // For example, "POST /v1/chat/completions HTTP/1.1" gives the method "POST" and the path
    // "/v1/chat/completions". Missing parts come out empty.
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    Request request{first.value(0), QString::fromUtf8(first.value(1)),
                    QJsonDocument::fromJson(buffered.mid(headerEnd + 4, length)).object()};
    requests.append(request);
    const Response response = handler(request);
    // Nothing is written and the connection stays open.
    if (response.hang)
        return;
    if (!response.raw.isEmpty()) {
        socket->write(response.raw);
        if (response.rawEnds)
            socket->disconnectFromHost();
        return;
    }
    if (response.flood != Flood::none) {
        flood(socket, response);
        return;
    }
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + " Fake\r\nContent-Type: application/json\r\n";
    QByteArray body = response.body;
    switch (response.framing) {
    case Framing::length: head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n"; break;
    case Framing::cutShort:
        head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
        // The full length is announced but only half is sent. For example, 10 bytes are declared
        // and 5 are written before the close.
        body.truncate(body.size() / 2);
        break;
    case Framing::chunked: {
        head += "Transfer-Encoding: chunked\r\n";
        QByteArray chunks;
        // The body is split into chunks of up to 7 bytes, each preceded by its size in hex. A
        // 16-byte body gives chunks of 7, 7 and 2, then the final "0" chunk.
        for (qsizetype at = 0; at < body.size(); at += 7)
            chunks +=
                QByteArray::number(std::min<qsizetype>(7, body.size() - at), 16) + "\r\n" + body.mid(at, 7) + "\r\n";
        body = chunks + "0\r\n\r\n";
        break;
    }
    // No length is given, so the disconnect below marks the body's end.
    case Framing::untilClose: break;
    }
    socket->write(head + "Connection: close\r\n\r\n" + body);
    socket->disconnectFromHost();
}

void FakeModelServer::flood(QTcpSocket *socket, const Response &response)
{
    QByteArray head = "HTTP/1.1 200 Fake\r\nContent-Type: application/json\r\n";
    // The `headers` kind adds nothing here, so the header block never gets its closing blank line.
    if (response.flood == Flood::body)
        head += "Content-Length: " + QByteArray::number(response.floodBytes) + "\r\n\r\n";
    else if (response.flood == Flood::endlessChunks)
        head += "Transfer-Encoding: chunked\r\n\r\n";
    else if (response.flood == Flood::endlessBody)
        head += "Connection: close\r\n\r\n";
    socket->write(head);
    const QByteArray piece(64 * 1024, 'a');
    const QByteArray chunk = QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n";
    QByteArray headerLines;
    // Each padding line carries 1000 bytes of filler, and lines are added until the block reaches
    // at least 64 KiB.
    for (int i = 0; headerLines.size() < piece.size(); ++i)
        headerLines += "X-Padding-" + QByteArray::number(i) + ": " + piece.left(1000) + "\r\n";
    // The count is shared, so every call of `feed` draws down the same budget.
    auto left = std::make_shared<qint64>(response.floodBytes);
    const Flood kind = response.flood;
    // Keep about a megabyte on its way; more follows as the client takes it.
    const auto feed = [socket, left, kind, piece, chunk, headerLines] {
        // The loop refills until about 1 MiB waits unsent or the client is gone.
        while (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() < 1024 * 1024) {
            if (kind == Flood::body) {
                // For example, with 100000 bytes the loop sends 65536 and then 34464, and stops
                // there.
                if (*left <= 0)
                    return;
                const QByteArray part = piece.left(int(std::min<qint64>(*left, piece.size())));
                *left -= part.size();
                socket->write(part);
            } else if (kind == Flood::endlessChunks) {
                socket->write(chunk);
            } else if (kind == Flood::endlessBody) {
                socket->write(piece);
            } else {
                socket->write(headerLines);
            }
        }
    };
    // The socket is the context, so the refilling stops with the connection.
    connect(socket, &QTcpSocket::bytesWritten, socket, feed);
    feed();
}

FakeModelServer::Response FakeModelServer::flooding(Flood flood, qint64 bytes)
{
    Response response;
    response.flood = flood;
    response.floodBytes = bytes;
    return response;
}

FakeModelServer::Response FakeModelServer::framed(Response response, Framing framing)
{
    response.framing = framing;
    return response;
}

FakeModelServer::Response FakeModelServer::models()
{
    return {200, QByteArrayLiteral(R"({"object":"list","data":[{"id":"fake","object":"model"}]})")};
}

FakeModelServer::Response FakeModelServer::chatAnswer(const QString &text)
{
    const QJsonObject message{{QLatin1String("role"), QLatin1String("assistant")}, {QLatin1String("content"), text}};
    const QJsonObject body{{QLatin1String("object"), QLatin1String("chat.completion")},
                           {QLatin1String("choices"),
                            QJsonArray{QJsonObject{{QLatin1String("index"), 0}, {QLatin1String("message"), message}}}}};
    // The answer has one choice at index 0, whose assistant message content is `text`.
    return {200, QJsonDocument(body).toJson(QJsonDocument::Compact)};
}

FakeModelServer::Response FakeModelServer::status(int code)
{
    return {code, QByteArrayLiteral(R"({"error":{"message":"failed"}})")};
}

FakeModelServer::Response FakeModelServer::malformed()
{
    // The status is 200, but the JSON stops mid-object, so it cannot be parsed.
    return {200, QByteArrayLiteral(R"({"choices":[{"message":{"content":)")};
}

FakeModelServer::Response FakeModelServer::hanging()
{
    Response response;
    response.hang = true;
    return response;
}

FakeModelServer::Response FakeModelServer::notHttp(const QByteArray &bytes, bool connectionEnds)
{
    Response response;
    response.raw = bytes;
    response.rawEnds = connectionEnds;
    return response;
}

std::function<FakeModelServer::Response(const FakeModelServer::Request &)>
FakeModelServer::chat(std::function<Response(const Request &)> chat)
{
    // The wrapper answers GET requests to "/models" itself and passes every other request on to
    // `chat`.
    return [chat](const Request &request) {
        if (request.method == "GET" && request.path.endsWith(QLatin1String("/models")))
            return models();
        return chat(request);
    };
}
