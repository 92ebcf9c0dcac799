/*
 * Parses an HTTP/1.1 answer incrementally as a state machine. take() counts each piece against the
 * byte budget and then feeds it to the current phase, which either gathers a line in m_line until
 * its line feed or copies body bytes into m_body. Each complete line goes through onLine to the
 * status, header, chunk-size or trailer handler, and that handler advances m_phase; startBody
 * chooses how the body is framed once the headers end. fail() stops everything and drops whatever
 * was gathered, and once the state leaves reading, every later take() or end() just returns it.
 */
#include "Platform/LocalModel/HttpAnswerReader.h"

#include <QList>

#include <algorithm>

namespace {

QByteArrayView trimmed(QByteArrayView text)
{
    while (!text.isEmpty() && (text.front() == ' ' || text.front() == '\t'))
        text = text.sliced(1);
    // Only the back loses a carriage return, so a line that ended in CR LF comes out without it:
    // "Content-Length: 5\r" becomes "Content-Length: 5".
    while (!text.isEmpty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.chop(1);
    return text;
}

/// A whole number of digits in `base`, without sign or spaces; -1 when it is not one or passes `most`.
qint64 number(QByteArrayView digits, int base, qint64 most)
{
    if (digits.isEmpty())
        return -1;
    qint64 value = 0;
    for (const char c : digits) {
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        if (digit < 0)
            return -1;
        // The check runs before the multiplication, so the value never passes `most`; when it
        // would, the function returns most + 1, which callers treat as too large. With most 100,
        // "100" gives 100, but "150" stops at 15 and gives 101.
        if (value > (most - digit) / base)
            return most + 1;
        value = value * base + digit;
    }
    return value;
}

/// Whether `line`, the start of a line not yet ended, can still become a status line as
/// onStatusLine() reads one ("HTTP/1.1 200 OK").
bool canBeStatusLine(QByteArrayView line)
{
    static constexpr char version[] = "HTTP/1.";
    // Only the first 13 characters are checked: positions 0 to 6 against "HTTP/1.", 8 and 12 as
    // spaces, and 9 to 11 as digits. A shorter prefix that matches so far, even an empty one, can
    // still become a status line.
    for (qsizetype i = 0; i < line.size() && i < 13; ++i) {
        const char c = line[i];
        if (i < 7 && c != version[i])
            return false;
        if ((i == 8 || i == 12) && c != ' ')
            return false;
        if (i >= 9 && i <= 11 && (c < '0' || c > '9'))
            return false;
    }
    return true;
}

} // namespace

HttpAnswerReader::HttpAnswerReader(qint64 maxBytes)
    : m_maxBytes(maxBytes)
{
}

HttpAnswerReader::State HttpAnswerReader::take(QByteArrayView bytes)
{
    if (m_state != State::reading)
        return m_state;
    // The whole piece is refused before any of it is parsed when it would pass the budget: with
    // maxBytes 100 and 90 already taken, a piece of 11 bytes fails while one of 10 is accepted.
    if (bytes.size() > m_maxBytes - m_taken) {
        fail(State::tooLarge);
        return m_state;
    }
    m_taken += bytes.size();
    // Each turn uses up part of the piece; bytes after the answer's end are dropped, because the
    // state is then complete and the loop stops.
    while (!bytes.isEmpty() && m_state == State::reading) {
        switch (m_phase) {
        case Phase::chunkData: takeBody(bytes, m_left); break;
        case Phase::sized: takeBody(bytes, m_left); break;
        case Phase::toEnd: takeBody(bytes, bytes.size()); break;
        case Phase::done: return m_state;
        default:
            if (takeLine(bytes)) {
                onLine(trimmed(m_line));
            } else if (m_phase == Phase::statusLine && !canBeStatusLine(trimmed(m_line))) {
                // Told at once: a server that is not HTTP may never send a line feed, nor end.
                fail(State::broken, QStringLiteral("was not HTTP"));
            }
            break;
        }
        // Chunk data must be followed by an empty line before the next size line, and chunkEnd
        // waits for it.
        if (m_phase == Phase::chunkData && m_left == 0)
            m_phase = Phase::chunkEnd;
        if (m_phase == Phase::sized && m_left == 0)
            m_phase = Phase::done;
        if (m_phase == Phase::done)
            m_state = State::complete;
    }
    return m_state;
}

HttpAnswerReader::State HttpAnswerReader::end()
{
    if (m_state != State::reading)
        return m_state;
    // Only a body with no framing can end together with the connection.
    if (m_phase == Phase::toEnd) {
        m_phase = Phase::done;
        m_state = State::complete;
    } else {
        fail(State::broken, m_taken == 0 ? QStringLiteral("never came") : QStringLiteral("broke off before its end"));
    }
    return m_state;
}

bool HttpAnswerReader::takeLine(QByteArrayView &bytes)
{
    const qsizetype feed = bytes.indexOf('\n');
    if (feed < 0) {
        // An unfinished line stays in m_line across calls; it cannot grow past maxBytes, since
        // take() counted every byte first.
        m_line += bytes;
        bytes = {};
        return false;
    }
    m_line += bytes.first(feed);
    bytes = bytes.sliced(feed + 1);
    return true;
}

void HttpAnswerReader::onLine(QByteArrayView line)
{
    switch (m_phase) {
    case Phase::statusLine: onStatusLine(line); break;
    case Phase::headers:
        if (line.isEmpty())
            startBody();
        else
            onHeader(line);
        break;
    case Phase::chunkSize: onChunkSize(line); break;
    case Phase::chunkEnd:
        if (line.isEmpty())
            m_phase = Phase::chunkSize;
        else
            fail(State::broken, QStringLiteral("had a chunk longer than it declared"));
        break;
    case Phase::trailers:
        // Trailer lines are read and ignored; only the empty line that closes them matters.
        if (line.isEmpty())
            m_phase = Phase::done;
        break;
    default: break;
    }
    m_line.clear();
}

void HttpAnswerReader::onStatusLine(QByteArrayView line)
{
    // "HTTP/1.1 200 OK": the reason may be empty, the code may not.
    const bool http =
        line.startsWith("HTTP/1.") && line.size() >= 12 && line[8] == ' ' && (line.size() == 12 || line[12] == ' ');
    const qint64 code = http ? number(line.sliced(9, 3), 10, 999) : -1;
    if (code < 100 || code > 599) {
        fail(State::broken, QStringLiteral("was not HTTP"));
        return;
    }
    m_status = int(code);
    // These fields are reset on every status line, so the headers of an interim 1xx answer do not
    // carry over to the final answer.
    m_chunked = false;
    m_otherCoding = false;
    m_declaredLength = -1;
    m_phase = Phase::headers;
}

void HttpAnswerReader::onHeader(QByteArrayView line)
{
    const qsizetype colon = line.indexOf(':');
    if (colon <= 0) {
        fail(State::broken, QStringLiteral("had a malformed header"));
        return;
    }
    const QByteArray name = line.first(colon).toByteArray().toLower();
    const QByteArrayView value = trimmed(line.sliced(colon + 1));
    if (name == "content-length") {
        const qint64 length = number(value, 10, m_maxBytes);
        // A repeated Content-Length must repeat the same value: 5 and 5 pass, but 5 and 6 break
        // the answer. A value past maxBytes comes back as maxBytes + 1, and startBody refuses it
        // as too large.
        if (length < 0 || (m_declaredLength >= 0 && m_declaredLength != length)) {
            fail(State::broken, QStringLiteral("declared its length wrongly"));
            return;
        }
        m_declaredLength = length;
    } else if (name == "transfer-encoding") {
        // Chunked, when it comes, is the last coding; anything else runs to the connection's end.
        const QList<QByteArray> codings = value.toByteArray().toLower().split(',');
        // Only the last coding decides: "gzip, chunked" is chunked, while "chunked, gzip" runs to
        // the connection's end; a later Transfer-Encoding header overrides an earlier one.
        m_chunked = trimmed(codings.last()) == "chunked";
        m_otherCoding = !m_chunked;
    }
}

void HttpAnswerReader::startBody()
{
    if (m_status < 200) {
        // An interim answer ("100 Continue"): the real one follows.
        m_phase = Phase::statusLine;
        return;
    }
    // Chunked framing wins over Content-Length. A missing length (-1) can never exceed the
    // remaining budget, which is never negative, so it falls through to toEnd. With 4 MiB allowed
    // and 200 header bytes taken, a declared 5 MiB fails before any body byte arrives.
    if (m_status == 204 || m_status == 304) {
        m_phase = Phase::done;
    } else if (m_chunked) {
        m_phase = Phase::chunkSize;
    } else if (m_otherCoding) {
        m_phase = Phase::toEnd;
    } else if (m_declaredLength > m_maxBytes - m_taken) {
        fail(State::tooLarge);
    } else if (m_declaredLength >= 0) {
        m_left = m_declaredLength;
        m_phase = m_left == 0 ? Phase::done : Phase::sized;
    } else {
        m_phase = Phase::toEnd;
    }
}

void HttpAnswerReader::onChunkSize(QByteArrayView line)
{
    const qsizetype extension = line.indexOf(';');
    // Anything after ';' is a chunk extension and is ignored, so "1a;x=y" gives 26.
    const qint64 size = number(trimmed(extension < 0 ? line : line.first(extension)), 16, m_maxBytes);
    if (size < 0) {
        fail(State::broken, QStringLiteral("had a malformed chunk"));
    } else if (size > m_maxBytes - m_taken) {
        fail(State::tooLarge);
    } else if (size == 0) {
        m_phase = Phase::trailers;
    } else {
        m_left = size;
        m_phase = Phase::chunkData;
    }
}

void HttpAnswerReader::takeBody(QByteArrayView &bytes, qint64 most)
{
    const qsizetype n = qsizetype(std::min<qint64>(most, bytes.size()));
    m_body += bytes.first(n);
    bytes = bytes.sliced(n);
    // A body that runs to the connection's end has no remaining count to keep.
    if (m_phase != Phase::toEnd)
        m_left -= n;
}

void HttpAnswerReader::fail(State state, const QString &problem)
{
    m_state = state;
    m_problem = problem;
    // A failed answer exposes no partial body, and a tooLarge failure leaves problem() empty.
    m_body.clear();
    m_line.clear();
}
