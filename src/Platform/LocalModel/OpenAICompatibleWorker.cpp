/*
 * Carries out each HTTP request on a fresh socket, with one Exchange per request, each owned by
 * the worker and living on its thread. An Exchange connects, writes the prepared head and body
 * once the connection (or TLS handshake) is up, and feeds whatever arrives into an
 * HttpAnswerReader. On completion, error, timeout or the worker's destruction it calls end(),
 * which answers the caller at most once and schedules the exchange's deletion. The worker keeps
 * the set of unfinished exchanges so that its destructor can answer them.
 */
#include "Platform/LocalModel/OpenAICompatibleWorker.h"

#include "Platform/LocalModel/HttpAnswerReader.h"

#include <QHostAddress>
#include <QNetworkProxy>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>

namespace {

// What the socket may hold of an answer before this thread takes it. Once it is full the socket
// stops reading, the connection's window closes and the server has to wait. A usual answer of a
// few kilobytes still comes in one read.
constexpr qint64 kReadBufferBytes = 256 * 1024;

QByteArray requestHead(const char *method, const QUrl &url, const QByteArray *body)
{
    // An empty path becomes "/" and a query is kept; the Host header leaves out user info, so
    // credentials in the URL are never sent.
    QByteArray target = url.path(QUrl::FullyEncoded).toUtf8();
    if (target.isEmpty())
        target = "/";
    if (url.hasQuery())
        target += '?' + url.query(QUrl::FullyEncoded).toUtf8();
    // One request per connection, answered plainly: a compressed answer would have to be inflated
    // before its size could be told.
    QByteArray head = QByteArray(method) + ' ' + target + " HTTP/1.1\r\nHost: "
                      + url.adjusted(QUrl::RemoveUserInfo).authority(QUrl::FullyEncoded).toUtf8()
                      + "\r\nAccept: application/json\r\nAccept-Encoding: identity\r\nConnection: close\r\n";
    // Only POST passes a body, and Content-Length counts its bytes, so a 120-byte JSON body gives
    // "Content-Length: 120".
    if (body)
        head += "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(body->size()) + "\r\n";
    return head + "\r\n";
}

} // namespace

/// One request on a connection of its own, from the connect to the last byte of the answer.
class OpenAICompatibleWorker::Exchange : public QObject
{
public:
    Exchange(OpenAICompatibleWorker *worker, const QUrl &url, QByteArray request, qint64 maxAnswerBytes,
             std::chrono::milliseconds limit, Finish finish)
        : QObject(worker)
        , m_worker(worker)
        , m_reader(maxAnswerBytes)
        , m_finish(std::move(finish))
    {
        // Known to the worker before anything can end it.
        worker->m_inFlight.insert(this);
        const bool secure = url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
        m_socket = secure ? new QSslSocket(this) : new QTcpSocket(this);
        // Dictation text must not travel through a proxy.
        m_socket->setProxy(QNetworkProxy::NoProxy);
        m_socket->setReadBufferSize(kReadBufferBytes);
        auto *timer = new QTimer(this);
        timer->setSingleShot(true);
        // The timer is a child of the exchange and dies with it; if it fires first, the exchange
        // ends as timed out and any later socket signal finds it already ended.
        connect(timer, &QTimer::timeout, this, [this] { end(Outcome{Outcome::Kind::timedOut, 0, {}, {}}); });
        timer->start(limit);

        // The request is moved into the lambda and written only once connected, or for https once
        // encrypted, so nothing is sent before the handshake completes.
        const auto send = [this, request = std::move(request)] { m_socket->write(request); };
        connect(m_socket, &QAbstractSocket::readyRead, this, [this] { takeAnswer(); });
        connect(m_socket, &QAbstractSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
            // A server closing the connection is how an unframed answer ends, so the answer is
            // read to its end instead of being treated as an error.
            if (error == QAbstractSocket::RemoteHostClosedError)
                connectionEnded();
            else
                failed();
        });
        connect(m_socket, &QAbstractSocket::disconnected, this, [this] { connectionEnded(); });
        const quint16 port = quint16(url.port(secure ? 443 : 80));
        if (auto *ssl = qobject_cast<QSslSocket *>(m_socket)) {
            connect(ssl, &QSslSocket::encrypted, this, send);
            ssl->connectToHostEncrypted(url.host(), port);
        } else {
            connect(m_socket, &QAbstractSocket::connected, this, send);
            // QHostAddress needs the host to be an address literal, which endpoint() ensures, so
            // the plain socket connects without a name lookup.
            m_socket->connectToHost(QHostAddress(url.host()), port);
        }
    }

    /// Answers the caller with `outcome`, unless it has been answered; the exchange then goes.
    void end(const Outcome &outcome)
    {
        if (m_ended)
            return;
        m_ended = true;
        m_worker->m_inFlight.remove(this);
        // Disconnecting first keeps abort() from re-entering this exchange through disconnected or
        // errorOccurred.
        m_socket->disconnect(this);
        m_socket->abort();
        // finish is moved out and called last; deleteLater only defers the deletion, so the
        // exchange is still alive while finish runs.
        const Finish finish = std::move(m_finish);
        deleteLater();
        finish(outcome);
    }

private:
    void takeAnswer()
    {
        // Reading stops as soon as the reader ends the exchange, and any bytes still buffered go
        // away with the socket.
        while (!m_ended && m_socket->bytesAvailable() > 0) {
            const QByteArray piece = m_socket->read(kReadBufferBytes);
            settle(m_reader.take(piece));
        }
    }

    void connectionEnded()
    {
        takeAnswer();
        // disconnected and errorOccurred can both report the same close; the reader's end() never
        // returns reading, so the first call ends the exchange and the second finds m_ended set.
        if (!m_ended)
            settle(m_reader.end());
    }

    void failed()
    {
        // Buffered bytes are read first, so an answer that completed before the error still counts
        // as answered.
        takeAnswer();
        if (m_ended)
            return;
        // Whether any byte arrived decides between a broken answer and an unreachable server.
        if (m_reader.started())
            end(Outcome{Outcome::Kind::broken,
                        0,
                        {},
                        QStringLiteral("broke off before its end (") + m_socket->errorString() + QLatin1Char(')')});
        else
            end(Outcome{Outcome::Kind::unreachable, 0, {}, m_socket->errorString()});
    }

    void settle(HttpAnswerReader::State state)
    {
        switch (state) {
        case HttpAnswerReader::State::reading: return;
        case HttpAnswerReader::State::complete:
            end(Outcome{Outcome::Kind::answered, m_reader.status(), m_reader.body(), {}});
            return;
        case HttpAnswerReader::State::tooLarge: end(Outcome{Outcome::Kind::tooLarge, 0, {}, {}}); return;
        case HttpAnswerReader::State::broken: end(Outcome{Outcome::Kind::broken, 0, {}, m_reader.problem()}); return;
        }
    }

    OpenAICompatibleWorker *m_worker;
    QAbstractSocket *m_socket = nullptr;
    HttpAnswerReader m_reader;
    Finish m_finish;
    bool m_ended = false;
};

OpenAICompatibleWorker::OpenAICompatibleWorker(qint64 maxAnswerBytes, QObject *parent)
    : QObject(parent)
    , m_maxAnswerBytes(maxAnswerBytes)
{
}

OpenAICompatibleWorker::~OpenAICompatibleWorker()
{
    // The set is copied because each end() removes its exchange from m_inFlight.
    const QSet<Exchange *> inFlight = m_inFlight;
    for (Exchange *exchange : inFlight)
        exchange->end(Outcome{Outcome::Kind::unreachable, 0, {}, QStringLiteral("the request was cancelled")});
}

void OpenAICompatibleWorker::get(const QUrl &url, std::chrono::milliseconds limit, Finish finish)
{
    start(url, requestHead("GET", url, nullptr), {}, limit, std::move(finish));
}

void OpenAICompatibleWorker::post(const QUrl &url, const QByteArray &json, std::chrono::milliseconds limit,
                                  Finish finish)
{
    start(url, requestHead("POST", url, &json), json, limit, std::move(finish));
}

void OpenAICompatibleWorker::start(const QUrl &url, const QByteArray &head, const QByteArray &body,
                                   std::chrono::milliseconds limit, Finish finish)
{
    // The worker is the exchange's parent, and the exchange deletes itself in end().
    new Exchange(this, url, head + body, m_maxAnswerBytes, limit, std::move(finish));
}
