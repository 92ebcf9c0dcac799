#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

/// Reads one HTTP/1.1 answer as it comes off a connection, in pieces of any size: the status, and
/// the body, whether its length is declared, sent in chunks or ended by the connection's end.
/// Everything the server sends counts towards `maxBytes`; past it the answer is refused at once, so
/// that what it keeps never grows past that.
class HttpAnswerReader
{
public:
    enum class State {
        reading,  ///< more is to come
        complete, ///< the whole answer has arrived; anything after it is ignored
        tooLarge, ///< the answer passed `maxBytes` or declared that it would
        broken,   ///< not an HTTP answer, or one that ended early; problem() says which
    };

    explicit HttpAnswerReader(qint64 maxBytes);

    /// The next bytes of the connection.
    State take(QByteArrayView bytes);
    /// The connection ended: completes a body that runs to the end, breaks any other unfinished.
    State end();

    State state() const { return m_state; }
    /// The final status code, once the headers are read; 0 before.
    int status() const { return m_status; }
    /// The body as far as it arrived (with chunked framing taken off).
    const QByteArray &body() const { return m_body; }
    /// Why the answer is broken, readable after "the model server's answer ".
    QString problem() const { return m_problem; }
    /// Whether any byte arrived.
    bool started() const { return m_taken > 0; }

private:
    enum class Phase { statusLine, headers, chunkSize, chunkData, chunkEnd, trailers, sized, toEnd, done };

    /// Takes bytes into the current line; true when it has ended (its line feed is consumed).
    bool takeLine(QByteArrayView &bytes);
    void onLine(QByteArrayView line);
    void onStatusLine(QByteArrayView line);
    void onHeader(QByteArrayView line);
    void startBody();
    void onChunkSize(QByteArrayView line);
    void takeBody(QByteArrayView &bytes, qint64 most);
    void fail(State state, const QString &problem = {});

    const qint64 m_maxBytes;
    State m_state = State::reading;
    Phase m_phase = Phase::statusLine;
    qint64 m_taken = 0;
    QByteArray m_line;
    int m_status = 0;
    bool m_chunked = false;
    bool m_otherCoding = false;
    qint64 m_declaredLength = -1;
    qint64 m_left = 0; ///< of the declared body or of the current chunk
    QByteArray m_body;
    QString m_problem;
};
