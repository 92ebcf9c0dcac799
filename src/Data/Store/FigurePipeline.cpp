#include "Data/Store/FigurePipeline.h"

#include <QStringDecoder>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace {

/// Measuring has a pool of its own: a dashboard read on a pool thread waits for its chunks, and
/// waiting on the pool that runs the waiter could leave every thread waiting.
QThreadPool &measuringPool()
{
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool;
        // One core is left to the thread that reads the rows: it sets the pace.
        p->setMaxThreadCount(std::max(1, QThread::idealThreadCount() - 1));
        p->setExpiryTimeout(10'000);
        return p;
    }();
    return *pool;
}

/// Decodes `utf8` into `buffer`, reusing its storage; says whether the text was pure ASCII.
bool decode(QByteArrayView utf8, QString &buffer)
{
    buffer.resize(utf8.size()); // UTF-16 never needs more units than UTF-8 has bytes
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QChar *end = decoder.appendToBuffer(buffer.data(), utf8);
    const qsizetype length = end - buffer.constData();
    buffer.truncate(length);
    // One unit per byte means one-byte characters only, unless a broken byte was replaced.
    return length == utf8.size() && !decoder.hasError();
}

void measureOne(SessionFigureCounter &counter, QByteArrayView raw, QByteArrayView cleaned, QString &rawBuffer,
                QString &cleanedBuffer, SessionFigures &f)
{
    const bool rawAscii = decode(raw, rawBuffer);
    const bool cleanedAscii = decode(cleaned, cleanedBuffer);
    counter.measureTexts(rawBuffer, rawAscii, cleanedBuffer, cleanedAscii, f);
}

} // namespace

FigurePipeline::FigurePipeline(qsizetype expectedRows)
    : m_figures(std::max<qsizetype>(0, expectedRows))
{
    startChunk();
}

FigurePipeline::~FigurePipeline()
{
    waitForAll();
}

void FigurePipeline::waitForAll()
{
    for (QFuture<void> &f : m_measured)
        f.waitForFinished();
    m_measured.clear();
}

std::optional<QString> FigurePipeline::label(const std::optional<QByteArrayView> &bytes)
{
    if (!bytes)
        return std::nullopt;
    const std::string_view key(bytes->data(), size_t(bytes->size()));
    auto found = m_labels.find(key);
    if (found == m_labels.end())
        found = m_labels.emplace(std::string(key), QString::fromUtf8(*bytes)).first;
    return found->second;
}

void FigurePipeline::startChunk()
{
    m_chunk = Chunk();
    m_chunk.figures = m_figures.data() + m_added; // never detaches: the list is not shared
    m_chunk.textLengths.reserve(size_t(2 * chunkRows));
    // Text buffers go round: a fresh one costs a page fault per 4 KiB the first time it is written.
    {
        std::lock_guard lock(m_spareMutex);
        if (!m_spareText.empty()) {
            m_chunk.text = std::move(m_spareText.back());
            m_spareText.pop_back();
        }
    }
    m_chunk.text.clear();
    m_chunk.text.reserve(size_t(chunkRows) * 1024); // a typical dictation's two texts, with room
}

void FigurePipeline::add(const RecordRows::SessionRowView &row)
{
    SessionFigures f;
    f.createdAt = row.createdAt;
    f.setNumbers(row.wordCount, row.durationMs, row.wordsPerMinute, row.changeRatio);
    f.appBundleId = label(row.appBundleId);
    f.appName = label(row.appName);
    f.topic = label(row.topic);

    if (m_added == m_figures.size()) {
        // More rows than expected: kept aside and measured at the end.
        m_overflow.append(std::move(f));
        m_overflowText.emplace_back(row.rawText.data(), size_t(row.rawText.size()));
        m_overflowText.emplace_back(row.cleanedText.data(), size_t(row.cleanedText.size()));
        return;
    }
    m_chunk.figures[m_chunk.rows++] = std::move(f);
    ++m_added;
    m_chunk.text.append(row.rawText.data(), size_t(row.rawText.size()));
    m_chunk.text.append(row.cleanedText.data(), size_t(row.cleanedText.size()));
    m_chunk.textLengths.push_back(row.rawText.size());
    m_chunk.textLengths.push_back(row.cleanedText.size());
    if (m_chunk.rows >= chunkRows)
        submit();
}

void FigurePipeline::submit()
{
    if (m_chunk.rows == 0)
        return;
    // The pipeline outlives its tasks: finish() and the destructor wait for every one.
    m_measured.append(QtConcurrent::run(&measuringPool(), [this, chunk = std::move(m_chunk)]() mutable {
        measure(chunk);
        std::lock_guard lock(m_spareMutex);
        m_spareText.push_back(std::move(chunk.text));
    }));
    startChunk();
}

void FigurePipeline::measure(Chunk &chunk)
{
    SessionFigureCounter &counter = SessionFigureCounter::forThisThread();
    QString raw;
    QString cleaned;
    qsizetype at = 0;
    for (qsizetype i = 0; i < chunk.rows; ++i) {
        const qsizetype rawLength = chunk.textLengths[size_t(2 * i)];
        const qsizetype cleanedLength = chunk.textLengths[size_t(2 * i + 1)];
        const QByteArrayView text(chunk.text.data() + at, rawLength + cleanedLength);
        at += rawLength + cleanedLength;
        measureOne(counter, text.first(rawLength), text.sliced(rawLength), raw, cleaned, chunk.figures[i]);
    }
}

QList<SessionFigures> FigurePipeline::finish()
{
    submit();
    waitForAll();
    m_figures.resize(m_added); // fewer rows than expected
    if (!m_overflow.isEmpty()) {
        SessionFigureCounter &counter = SessionFigureCounter::forThisThread();
        QString raw;
        QString cleaned;
        for (qsizetype i = 0; i < m_overflow.size(); ++i) {
            measureOne(counter, m_overflowText[size_t(2 * i)], m_overflowText[size_t(2 * i + 1)], raw, cleaned,
                       m_overflow[i]);
        }
        m_figures.append(std::move(m_overflow));
        m_overflow.clear();
        m_overflowText.clear();
    }
    QList<SessionFigures> result = std::move(m_figures);
    m_figures.clear();
    m_added = 0;
    return result;
}
