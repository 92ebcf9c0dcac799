#pragma once

#include "Data/Insights/SessionFigures.h"
#include "Data/Insights/SpeechPatterns.h"
#include "Data/Store/RecordRows.h"

#include <QFuture>
#include <QList>
#include <QString>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class QThreadPool;

/// Measures rows while they are still being read: the reading thread hands each row over and goes
/// on stepping, and the pool makes and measures the rows a chunk at a time. Reading a whole
/// history and measuring it take about as long as each other, so doing them side by side halves
/// the wait.
///
/// The reading thread sets the pace, so it does as little as it can per row: it keeps the row's
/// numbers, a reference to each label and the bytes of its texts in the chunk. The rows are made
/// by the pool, in place in one list sized for the expected count (a history is some hundred
/// thousand rows: moving them between lists would cost as much as reading them, and writing them
/// from the reading thread nearly as much). Labels (application names, bundle identifiers,
/// topics) repeat across thousands of rows and are shared rather than copied. Whatever is still
/// being measured when the pipeline is destroyed is waited for and dropped.
///
/// The speech patterns can be counted in the same pass, each chunk's texts once: the texts then
/// never need to be held whole. Only a few chunks' texts wait at any time: when the pool falls
/// behind (a busy machine), the reading thread measures the next chunk itself instead of queueing
/// more.
class FigurePipeline
{
public:
    static constexpr qsizetype chunkRows = 512;

    enum class Counting { figures, figuresAndPatterns };

    /// `expectedRows`: how many rows the read will most likely hand over; more or fewer still work.
    /// `pool`: where the chunks are measured, by default a pool the pipelines keep for it (a test
    /// hands in one whose threads are busy, so that the reading thread measures every chunk).
    explicit FigurePipeline(qsizetype expectedRows, Counting counting = Counting::figures, QThreadPool *pool = nullptr);
    ~FigurePipeline();

    FigurePipeline(const FigurePipeline &) = delete;
    FigurePipeline &operator=(const FigurePipeline &) = delete;

    /// Copies what the row holds; its bytes may change once this returns. `cleanupApplied` is
    /// looked at only by the speech patterns.
    void add(const RecordRows::SessionRowView &row, bool cleanupApplied = false);

    /// Every row added, measured, in the order added. Called once: the pipeline is spent after it.
    QList<SessionFigures> finish();
    /// After finish(), with Counting::figuresAndPatterns: the speech patterns of every row added,
    /// as SpeechPatterns::build() gives them for the rows in date order, equal dates in the order
    /// added.
    SpeechPatterns patterns() const;

private:
    /// What the reading thread keeps of a row besides its texts.
    struct RowNumbers
    {
        QDateTime createdAt;
        qint64 wordCount = 0;
        qint64 durationMs = 0;
        double wordsPerMinute = 0;
        double changeRatio = 0;
        const QString *appBundleId = nullptr; ///< in m_labels; null when absent
        const QString *appName = nullptr;
        const QString *topic = nullptr;
    };

    struct Chunk
    {
        qsizetype firstRow = 0; ///< the place of the chunk's first row in the order added
        std::vector<RowNumbers> rows;
        std::string text;                   ///< UTF-8 of the raw and cleaned texts, back to back
        std::vector<qsizetype> textLengths; ///< raw and cleaned length of each row, in bytes
        std::vector<char> cleanupApplied;   ///< per row, when the patterns are counted
    };

    struct Hash
    {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };

    const QString *label(const std::optional<QByteArrayView> &bytes);
    void startChunk();
    void submit();
    void waitForAll();
    /// Makes and measures the chunk's rows into `figures` onwards.
    void measure(const Chunk &chunk, SessionFigures *figures);
    /// The chunks handed to the pool and not measured yet, beyond which the reader measures itself.
    int mostWaiting() const;

    const qsizetype m_expected;
    const Counting m_counting;
    QThreadPool &m_pool;
    QList<SessionFigures> m_figures;  ///< the expected rows, made on the pool; see m_room
    QFuture<SessionFigures *> m_room; ///< m_figures' first row, once they are all made
    qsizetype m_added = 0;            ///< rows handed to chunks
    Chunk m_overflow;                 ///< rows beyond the expected count, measured at finish()
    Chunk m_chunk;
    QList<QFuture<void>> m_measured;
    std::atomic<int> m_waiting{0}; ///< chunks on the pool not yet measured
    /// Never erased from while the pipeline lives: the chunks point at its values.
    std::unordered_map<std::string, QString, Hash, std::equal_to<>> m_labels;
    std::mutex m_mutex;               ///< guards the two below
    std::vector<Chunk> m_spareChunks; ///< buffers of measured chunks, for the next chunks
    SpeechPatterns::Tally m_patterns; ///< every measured chunk's, merged as they come
};
