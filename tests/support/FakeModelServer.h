#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

class QTcpServer;
class QTcpSocket;

/// A tiny OpenAI-compatible chat server on 127.0.0.1, standing in for the local language model. It
/// answers `GET <base>/models` and `POST <base>/chat/completions` with whatever `handler` decides, and
/// records every request. Runs on the thread that creates it: wait with QTest::qWaitFor.
class FakeModelServer : public QObject
{
    Q_OBJECT
public:
    struct Request
    {
        QByteArray method;
        QString path;
        QJsonObject body;
    };

    /// Answers that never fit: sent piece by piece as the client reads, so the server itself stays small.
    enum class Flood {
        none,
        body,          ///< a body of `floodBytes`, announced by Content-Length
        endlessChunks, ///< a chunked body that never ends
        endlessBody,   ///< a body with no declared length, ended by the connection's end, which never comes
        headers,       ///< header lines without end
    };

    /// How a body's end is told.
    enum class Framing {
        length,     ///< Content-Length
        chunked,    ///< in chunks of a few bytes, then the last chunk
        untilClose, ///< no length: the connection's end ends it
        cutShort,   ///< Content-Length, but the connection ends halfway through the body
    };

    struct Response
    {
        int status = 200;
        QByteArray body;
        Framing framing = Framing::length;
        bool hang = false; ///< never answer (the connection stays open)
        Flood flood = Flood::none;
        qint64 floodBytes = 0;
        QByteArray raw = QByteArray(); ///< when not empty, sent as it is in place of an HTTP answer,
        bool rawEnds = true;           ///< after which the connection ends, or stays open
    };

    explicit FakeModelServer(QObject *parent = nullptr);

    /// http://127.0.0.1:<port>/v1
    QUrl baseUrl() const;
    quint16 port() const;

    /// Decides the answer to each request; by default the models list and an empty chat answer.
    std::function<Response(const Request &)> handler;
    QList<Request> requests;
    /// The chat requests among `requests`.
    QList<Request> chatRequests() const;

    static Response models();
    static Response chatAnswer(const QString &text);
    static Response status(int code);
    static Response malformed();
    static Response hanging();
    /// `bytes` in place of an HTTP answer (another kind of server on the port).
    static Response notHttp(const QByteArray &bytes, bool connectionEnds);
    static Response flooding(Flood flood, qint64 bytes = 0);
    static Response framed(Response response, Framing framing);
    /// Models listed; every chat request answered by `chat`.
    static std::function<Response(const Request &)> chat(std::function<Response(const Request &)> chat);

private:
    void serve(QTcpSocket *socket);
    void flood(QTcpSocket *socket, const Response &response);

    QTcpServer *m_server = nullptr;
};
