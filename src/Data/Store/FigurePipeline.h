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

/// Measures rows while they are still being read: the reading thread hands each row over and goes
/// on stepping, and the pool measures the texts a chunk at a time. Reading a whole history and
/// measuring it take about as long as each other, so doing them side by side halves the wait.
///
/// Rows are written in place into one list with room for the expected count (a history is
/// some hundred thousand rows: moving them between lists would cost as much as reading them).
/// Labels (application names, bundle identifiers, topics) repeat across thousands of rows and are
/// shared rather than copied. Whatever is still being measured when the pipeline is destroyed is
/// waited for and dropped.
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
    explicit FigurePipeline(qsizetype expectedRows, Counting counting = Counting::figures);
    ~FigurePipeline();

    FigurePipeline(const FigurePipeline &) = delete;
    FigurePipeline &operator=(const FigurePipeline &) = delete;

    /// Copies what the row holds; its bytes may change once this returns. `cleanupApplied` is
    /// looked at only by the speech patterns.
    void add(const RecordRows::SessionRowView &row, bool cleanupApplied = false);

    /// Every row added, measured, in the order added.
    QList<SessionFigures> finish();
    /// After finish(), with Counting::figuresAndPatterns: the speech patterns of every row added,
    /// as SpeechPatterns::build() gives them for the rows in date order, equal dates in the order
    /// added.
    SpeechPatterns patterns() const;

private:
    struct Chunk
    {
        SessionFigures *figures = nullptr; ///< the chunk's rows, in place in the result
        qsizetype firstRow = 0;            ///< the place of the chunk's first row in the order added
        qsizetype rows = 0;
        std::string text;                   ///< UTF-8 of the raw and cleaned texts, back to back
        std::vector<qsizetype> textLengths; ///< raw and cleaned length of each row, in bytes
        std::vector<char> cleanupApplied;   ///< per row, when the patterns are counted
    };

    struct Hash
    {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };

    std::optional<QString> label(const std::optional<QByteArrayView> &bytes);
    void startChunk();
    void submit();
    void waitForAll();
    void measure(Chunk &chunk);
    /// The chunks handed to the pool and not measured yet, beyond which the reader measures itself.
    static int mostWaiting();

    const qsizetype m_expected;
    QList<SessionFigures> m_figures;  ///< room for the expected rows; never reallocated while tasks run
    qsizetype m_added = 0;            ///< rows placed in m_figures
    QList<SessionFigures> m_overflow; ///< rows beyond the expected count, measured at finish()
    std::vector<std::string> m_overflowText;
    std::vector<char> m_overflowCleanup;
    const Counting m_counting;
    Chunk m_chunk;
    QList<QFuture<void>> m_measured;
    std::atomic<int> m_waiting{0}; ///< chunks on the pool not yet measured
    std::unordered_map<std::string, QString, Hash, std::equal_to<>> m_labels;
    std::mutex m_mutex;                   ///< guards the two below
    std::vector<std::string> m_spareText; ///< buffers of measured chunks, for the next chunks
    SpeechPatterns::Tally m_patterns;     ///< every measured chunk's, merged as they come
};
