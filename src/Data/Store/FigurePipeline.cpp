#include "Data/Store/FigurePipeline.h"

#include "App/Base/FreedMemory.h"

#include <QStringDecoder>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <utility>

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

/// Measures one row's texts into `f`, and counts their speech patterns into `patterns` when given.
void measureOne(SessionFigureCounter &counter, QByteArrayView raw, QByteArrayView cleaned, QString &rawBuffer,
                QString &cleanedBuffer, SessionFigures &f, SpeechPatterns::Tally *patterns, bool cleanupApplied,
                qsizetype row)
{
    const bool rawAscii = decode(raw, rawBuffer);
    const bool cleanedAscii = decode(cleaned, cleanedBuffer);
    counter.measureTexts(rawBuffer, rawAscii, cleanedBuffer, cleanedAscii, f);
    if (patterns) {
        // Date order, then the order read: the order the rows end up in.
        patterns->add({rawBuffer, cleanedBuffer, cleanedAscii, cleanupApplied, f.wordCount},
                      {f.createdAt.toMSecsSinceEpoch(), row});
    }
}

} // namespace

FigurePipeline::FigurePipeline(qsizetype expectedRows, Counting counting, QThreadPool *pool)
    : m_expected(std::max<qsizetype>(0, expectedRows))
    , m_counting(counting)
    , m_pool(pool ? *pool : measuringPool())
{
    // The rows are made on the pool while the first chunks are read: writing some hundred
    // thousand of them is a few tens of milliseconds that the reading thread would otherwise wait
    // through. Their memory is asked for in one go, as a page fault each is dear on a virtual
    // machine. It is taken here, on the reading thread: a measuring thread's heap would keep it
    // once it is freed, and there are several such heaps.
    m_figures.reserve(m_expected);
    m_overflow.firstRow = m_expected;
    m_room = QtConcurrent::run(&m_pool, [this] {
        FreedMemory::populate(m_figures.constData(), m_expected * qsizetype(sizeof(SessionFigures)));
        m_figures.resize(m_expected); // within the room reserved: the list does not move
        return m_figures.data();      // never detaches: the list is not shared
    });
    startChunk();
}

int FigurePipeline::mostWaiting() const
{
    // Enough to keep every pool thread busy while the reader fills the next chunk.
    return 2 * m_pool.maxThreadCount() + 2;
}

FigurePipeline::~FigurePipeline()
{
    waitForAll();
    m_room.waitForFinished();
}

void FigurePipeline::waitForAll()
{
    for (QFuture<void> &f : m_measured)
        f.waitForFinished();
    m_measured.clear();
}

const QString *FigurePipeline::label(const std::optional<QByteArrayView> &bytes)
{
    if (!bytes)
        return nullptr;
    const std::string_view key(bytes->data(), size_t(bytes->size()));
    auto found = m_labels.find(key);
    if (found == m_labels.end())
        found = m_labels.emplace(std::string(key), QString::fromUtf8(*bytes)).first;
    return &found->second;
}

void FigurePipeline::startChunk()
{
    // Buffers go round: a fresh one costs a page fault per 4 KiB the first time it is written.
    {
        std::lock_guard lock(m_mutex);
        if (!m_spareChunks.empty()) {
            m_chunk = std::move(m_spareChunks.back());
            m_spareChunks.pop_back();
        } else {
            m_chunk = Chunk();
        }
    }
    m_chunk.firstRow = m_added;
    m_chunk.rows.clear();
    m_chunk.textLengths.clear();
    m_chunk.cleanupApplied.clear();
    m_chunk.text.clear();
    m_chunk.rows.reserve(size_t(chunkRows));
    m_chunk.textLengths.reserve(size_t(2 * chunkRows));
    if (m_counting == Counting::figuresAndPatterns)
        m_chunk.cleanupApplied.reserve(size_t(chunkRows));
    m_chunk.text.reserve(size_t(chunkRows) * 1024); // a typical dictation's two texts, with room
}

void FigurePipeline::add(const RecordRows::SessionRowView &row, bool cleanupApplied)
{
    // More rows than expected are kept aside and measured at the end.
    Chunk &chunk = m_added == m_expected ? m_overflow : m_chunk;
    chunk.rows.push_back({row.createdAt, row.wordCount, row.durationMs, row.wordsPerMinute, row.changeRatio,
                          label(row.appBundleId), label(row.appName), label(row.topic)});
    chunk.text.append(row.rawText.data(), size_t(row.rawText.size()));
    chunk.text.append(row.cleanedText.data(), size_t(row.cleanedText.size()));
    chunk.textLengths.push_back(row.rawText.size());
    chunk.textLengths.push_back(row.cleanedText.size());
    if (m_counting == Counting::figuresAndPatterns)
        chunk.cleanupApplied.push_back(cleanupApplied);
    if (&chunk == &m_overflow)
        return;
    ++m_added;
    if (qsizetype(m_chunk.rows.size()) >= chunkRows)
        submit();
}

void FigurePipeline::submit()
{
    if (m_chunk.rows.empty())
        return;
    if (m_waiting.load() >= mostWaiting()) {
        // The pool is behind: queueing more would hold ever more texts.
        measure(m_chunk, m_room.result() + m_chunk.firstRow);
        {
            std::lock_guard lock(m_mutex);
            m_spareChunks.push_back(std::move(m_chunk));
        }
        startChunk();
        return;
    }
    ++m_waiting;
    // The pipeline outlives its tasks: finish() and the destructor wait for every one.
    m_measured.append(QtConcurrent::run(&m_pool, [this, chunk = std::move(m_chunk)]() mutable {
        measure(chunk, m_room.result() + chunk.firstRow);
        --m_waiting;
        std::lock_guard lock(m_mutex);
        m_spareChunks.push_back(std::move(chunk));
    }));
    startChunk();
}

void FigurePipeline::measure(const Chunk &chunk, SessionFigures *figures)
{
    SessionFigureCounter &counter = SessionFigureCounter::forThisThread();
    std::optional<SpeechPatterns::Tally> patterns;
    if (m_counting == Counting::figuresAndPatterns)
        patterns.emplace();
    // Each chunk shares copies of its own: the pool's threads taking turns at one label's count
    // of references would wait on each other at every row.
    std::unordered_map<const QString *, QString> labels;
    const auto copy = [&labels](const QString *label) -> std::optional<QString> {
        if (!label)
            return std::nullopt;
        auto found = labels.find(label);
        if (found == labels.end())
            found = labels.emplace(label, QString(label->constData(), label->size())).first;
        return found->second;
    };
    QString raw;
    QString cleaned;
    qsizetype at = 0;
    for (size_t i = 0; i < chunk.rows.size(); ++i) {
        const RowNumbers &row = chunk.rows[i];
        SessionFigures &f = figures[i];
        f.createdAt = row.createdAt;
        f.setNumbers(row.wordCount, row.durationMs, row.wordsPerMinute, row.changeRatio);
        f.appBundleId = copy(row.appBundleId);
        f.appName = copy(row.appName);
        f.topic = copy(row.topic);
        const qsizetype rawLength = chunk.textLengths[2 * i];
        const qsizetype cleanedLength = chunk.textLengths[2 * i + 1];
        const QByteArrayView text(chunk.text.data() + at, rawLength + cleanedLength);
        at += rawLength + cleanedLength;
        measureOne(counter, text.first(rawLength), text.sliced(rawLength), raw, cleaned, f,
                   patterns ? &*patterns : nullptr, patterns && chunk.cleanupApplied[i], chunk.firstRow + qsizetype(i));
    }
    if (patterns) {
        std::lock_guard lock(m_mutex);
        m_patterns.merge(std::move(*patterns));
    }
}

QList<SessionFigures> FigurePipeline::finish()
{
    submit();
    waitForAll();
    m_room.waitForFinished();
    // Fewer rows than expected leave made rows unused at the end.
    m_figures.resize(m_added);
    if (!m_overflow.rows.empty()) {
        m_figures.resize(m_added + qsizetype(m_overflow.rows.size()));
        measure(m_overflow, m_figures.data() + m_added);
    }
    return std::exchange(m_figures, {});
}

SpeechPatterns FigurePipeline::patterns() const
{
    return m_patterns.result();
}
