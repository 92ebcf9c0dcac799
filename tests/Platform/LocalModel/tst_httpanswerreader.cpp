// The HTTP answer reader over whole answers, each also fed in two pieces split at every byte, as a
// socket may hand them over: the outcome must not depend on where a read ended.

#include "Platform/LocalModel/HttpAnswerReader.h"

#include <QTest>

// Needed so State can be a QTest data column in answers_data.
Q_DECLARE_METATYPE(HttpAnswerReader::State)

namespace {

// Every byte the server sends counts against this, head and framing included, as limitIsInclusive
// shows: 19 bytes of head plus 181 of body is exactly 200 and still complete.
constexpr qint64 kLimit = 200;

struct Seen
{
    HttpAnswerReader::State state;
    // Compared only in the complete and reading rows; in the others the expected 0 goes unchecked.
    int status;
    QByteArray body;
    QString problem;
};

/// Feeds `pieces` in order, then ends the connection when `closes`.
Seen read(const QList<QByteArray> &pieces, bool closes)
{
    HttpAnswerReader reader(kLimit);
    for (const QByteArray &piece : pieces)
        reader.take(piece);
    if (closes)
        reader.end();
    // State, status, body and problem are read once, after all pieces and the optional end.
    return {reader.state(), reader.status(), reader.body(), reader.problem()};
}

} // namespace

class TestHttpAnswerReader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void answers_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<HttpAnswerReader::State>("state");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("problem");
        using S = HttpAnswerReader::State;

        QTest::newRow("declared length, more after it ignored")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhelloEXTRA") << false << S::complete << 200
            << QByteArray("hello") << QString();
        // Five of six declared bytes have come and the connection is open, so the reader keeps
        // waiting with the body so far.
        QTest::newRow("declared length, not yet all there")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\nhello") << false << S::reading << 200
            << QByteArray("hello") << QString();
        // When the connection ends short of the declared length the partial body is dropped:
        // broken answers report an empty body.
        QTest::newRow("declared length, connection ends early")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\nhello") << true << S::broken << 0 << QByteArray()
            << QStringLiteral("broke off before its end");
        // The chunk extension is skipped, the header name matches in any case, the size "A" is
        // hexadecimal ten, and the trailer after the last chunk is read and dropped.
        QTest::newRow("chunks with an extension and a trailer")
            << QByteArray("HTTP/1.1 200 OK\r\ntransfer-encoding: Chunked\r\n\r\n"
                          "5;name=x\r\nhello\r\nA\r\n, world!!!\r\n0\r\nX-Trailer: 1\r\n\r\n")
            << false << S::complete << 200 << QByteArray("hello, world!!!") << QString();
        QTest::newRow("chunks, the last one missing")
            << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n") << true << S::broken
            << 0 << QByteArray() << QStringLiteral("broke off before its end");
        // The chunk declares 3 bytes but "hello" runs on before its line end.
        QTest::newRow("chunk longer than declared")
            << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nhello\r\n0\r\n\r\n") << false
            << S::broken << 0 << QByteArray() << QStringLiteral("had a chunk longer than it declared");
        QTest::newRow("chunk size not a number")
            << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nhello\r\n") << false << S::broken
            << 0 << QByteArray() << QStringLiteral("had a malformed chunk");
        QTest::newRow("no length: the connection's end ends it")
            << QByteArray("HTTP/1.0 200 OK\r\n\r\n{\"a\":1}") << true << S::complete << 200 << QByteArray("{\"a\":1}")
            << QString();
        QTest::newRow("no length, connection still open") << QByteArray("HTTP/1.0 200 OK\r\n\r\n{\"a\":1}") << false
                                                          << S::reading << 200 << QByteArray("{\"a\":1}") << QString();
        // The 100 answer is skipped, and status and body come from the 503 after it.
        QTest::newRow("interim answer before the real one")
            << QByteArray("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 503 Busy\r\nContent-Length: 2\r\n\r\nno") << false
            << S::complete << 503 << QByteArray("no") << QString();
        QTest::newRow("no content") << QByteArray("HTTP/1.1 204 No Content\r\n\r\n") << false << S::complete << 204
                                    << QByteArray() << QString();
        // Bare line feeds are accepted as line ends, and a status line with no reason phrase is
        // still valid.
        QTest::newRow("bare line feeds, no reason") << QByteArray("HTTP/1.1 200\nContent-Length: 2\n\nok") << false
                                                    << S::complete << 200 << QByteArray("ok") << QString();

        // The head declares 500 bytes, so the reader refuses before any body arrives rather than
        // waiting for it.
        QTest::newRow("declared length past the limit, refused before the body")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 500\r\n\r\n") << false << S::tooLarge << 0 << QByteArray()
            << QString();
        // A length too big for any integer counts as too large, not as malformed.
        QTest::newRow("declared length past any number")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999999\r\n\r\n") << false << S::tooLarge
            << 0 << QByteArray() << QString();
        // FFFF is 65535 bytes, so the chunk size alone is refused before its data comes.
        QTest::newRow("one chunk past the limit")
            << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nFFFF\r\nab") << false << S::tooLarge
            << 0 << QByteArray() << QString();
        // The body is only 40 bytes, but the 47 bytes of head and 240 of chunk framing total 287,
        // past the 200 limit.
        QTest::newRow("small chunks past the limit")
            << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n")
                   + QByteArray("1\r\na\r\n").repeated(40)
            << false << S::tooLarge << 0 << QByteArray() << QString();
        // 300 body bytes pass the limit even though the connection's end would otherwise complete
        // the answer.
        QTest::newRow("body without length past the limit")
            << QByteArray("HTTP/1.1 200 OK\r\n\r\n") + QByteArray(300, 'a') << true << S::tooLarge << 0 << QByteArray()
            << QString();
        // Ten 33-byte headers after the 17-byte status line make 347 bytes with no blank line yet,
        // so the head alone is refused.
        QTest::newRow("headers past the limit")
            << QByteArray("HTTP/1.1 200 OK\r\n") + QByteArray("X-Padding: aaaaaaaaaaaaaaaaaaaa\r\n").repeated(10)
            << false << S::tooLarge << 0 << QByteArray() << QString();

        // The first bytes already differ from an HTTP status line, so the reader refuses without
        // waiting for a line feed.
        QTest::newRow("not HTTP") << QByteArray("SSH-2.0-OpenSSH_9.2\r\n") << false << S::broken << 0 << QByteArray()
                                  << QStringLiteral("was not HTTP");
        // Without a status line the answer is not HTTP, as soon as its first bytes show it: no
        // need to wait for a line feed or the connection's end that may never come.
        QTest::newRow("text without a status line, then the end")
            << QByteArray("Bad request") << true << S::broken << 0 << QByteArray() << QStringLiteral("was not HTTP");
        QTest::newRow("a page without a status line, connection still open")
            << QByteArray("<html><body>busy</body></html>") << false << S::broken << 0 << QByteArray()
            << QStringLiteral("was not HTTP");
        QTest::newRow("another protocol's line, no line feed")
            << QByteArray("HTTP/2 200") << false << S::broken << 0 << QByteArray() << QStringLiteral("was not HTTP");
        QTest::newRow("a line feed alone")
            << QByteArray("\n") << true << S::broken << 0 << QByteArray() << QStringLiteral("was not HTTP");
        // A status line that had begun and stopped is an answer cut short.
        QTest::newRow("status line cut short") << QByteArray("HTTP/1.1 20") << true << S::broken << 0 << QByteArray()
                                               << QStringLiteral("broke off before its end");
        // The carriage return arrives without its line feed before the end, so the answer counts
        // as cut short, not as foreign.
        QTest::newRow("status line without its line feed")
            << QByteArray("HTTP/1.1 200 OK\r") << true << S::broken << 0 << QByteArray()
            << QStringLiteral("broke off before its end");
        // Only an interim answer came before the end, so no real answer exists.
        QTest::newRow("interim answer, then the end")
            << QByteArray("HTTP/1.1 100 Continue\r\n\r\n") << true << S::broken << 0 << QByteArray()
            << QStringLiteral("broke off before its end");
        // A status that is not three digits makes the line not HTTP at all, rather than a
        // cut-short answer.
        QTest::newRow("status not a number") << QByteArray("HTTP/1.1 2x0 OK\r\n\r\n") << false << S::broken << 0
                                             << QByteArray() << QStringLiteral("was not HTTP");
        QTest::newRow("header without a colon") << QByteArray("HTTP/1.1 200 OK\r\nbroken\r\n\r\n") << false << S::broken
                                                << 0 << QByteArray() << QStringLiteral("had a malformed header");
        // Two Content-Length headers with different values are refused even though the three bytes
        // sent could fit either.
        QTest::newRow("two lengths that disagree")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nContent-Length: 3\r\n\r\nabc") << false << S::broken
            << 0 << QByteArray() << QStringLiteral("declared its length wrongly");
        QTest::newRow("signed length") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n") << false
                                       << S::broken << 0 << QByteArray()
                                       << QStringLiteral("declared its length wrongly");
        // An end with no bytes at all is reported separately from a cut-short answer.
        QTest::newRow("nothing at all") << QByteArray() << true << S::broken << 0 << QByteArray()
                                        << QStringLiteral("never came");
    }

    void answers()
    {
        QFETCH(QByteArray, answer);
        QFETCH(bool, closes);
        QFETCH(HttpAnswerReader::State, state);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, problem);
        // The split runs from 0 to the full size, so one of the two pieces is empty at either end;
        // the state must come out the same wherever a read ended.
        for (qsizetype split = 0; split <= answer.size(); ++split) {
            const Seen seen = read({answer.left(split), answer.mid(split)}, closes);
            const QByteArray whereText = "split at " + QByteArray::number(split);
            const char *where = whereText.constData();
            QVERIFY2(seen.state == state, where);
            // Status is checked only where an answer was accepted; refused readers may report any
            // status.
            if (state == HttpAnswerReader::State::complete || state == HttpAnswerReader::State::reading)
                QVERIFY2(seen.status == status, where);
            QVERIFY2(seen.body == body, where);
            QVERIFY2(seen.problem == problem, where);
        }
        // And one byte at a time.
        QList<QByteArray> bytes;
        // One byte per take is the worst split; only body and state are compared here.
        for (const char c : answer)
            bytes << QByteArray(1, c);
        QCOMPARE(read(bytes, closes).body, body);
        QCOMPARE(read(bytes, closes).state, state);
    }

    // The limit holds for everything the server sends, up to the byte.
    void limitIsInclusive()
    {
        const QByteArray head = "HTTP/1.1 200 OK\r\n\r\n";
        const QByteArray atLimit = head + QByteArray(kLimit - head.size(), 'a');
        QCOMPARE(read({atLimit}, true).state, HttpAnswerReader::State::complete);
        // The one byte past the limit arrives as its own piece, so the refusal does not depend on
        // it coming in the same read.
        QCOMPARE(read({atLimit, QByteArray("a")}, true).state, HttpAnswerReader::State::tooLarge);
    }
};

QTEST_APPLESS_MAIN(TestHttpAnswerReader)
#include "tst_httpanswerreader.moc"
