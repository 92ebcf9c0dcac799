#pragma once

#include "Data/Insights/SessionFigures.h"
#include "Data/Store/RecordRows.h"

#include <QFuture>
#include <QList>
#include <QString>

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
/// Rows are written in place into one list sized up front from the expected count (a history is
/// some hundred thousand rows: moving them between lists would cost as much as reading them).
/// Labels (application names, bundle identifiers, topics) repeat across thousands of rows and are
/// shared rather than copied. Whatever is still being measured when the pipeline is destroyed is
/// waited for and dropped.
class FigurePipeline
{
public:
    static constexpr qsizetype chunkRows = 512;

    /// `expectedRows`: how many rows the read will most likely hand over; more or fewer still work.
    explicit FigurePipeline(qsizetype expectedRows);
    ~FigurePipeline();

    FigurePipeline(const FigurePipeline &) = delete;
    FigurePipeline &operator=(const FigurePipeline &) = delete;

    /// Copies what the row holds; its bytes may change once this returns.
    void add(const RecordRows::SessionRowView &row);

    /// Every row added, measured, in the order added.
    QList<SessionFigures> finish();

private:
    struct Chunk
    {
        SessionFigures *figures = nullptr; ///< the chunk's rows, in place in the result
        qsizetype rows = 0;
        std::string text;                   ///< UTF-8 of the raw and cleaned texts, back to back
        std::vector<qsizetype> textLengths; ///< raw and cleaned length of each row, in bytes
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
    static void measure(Chunk &chunk);

    QList<SessionFigures> m_figures;  ///< sized up front; never reallocated while tasks run
    qsizetype m_added = 0;            ///< rows placed in m_figures
    QList<SessionFigures> m_overflow; ///< rows beyond the expected count, measured at finish()
    std::vector<std::string> m_overflowText;
    Chunk m_chunk;
    QList<QFuture<void>> m_measured;
    std::unordered_map<std::string, QString, Hash, std::equal_to<>> m_labels;
    std::mutex m_spareMutex;
    std::vector<std::string> m_spareText; ///< buffers of measured chunks, for the next chunks
};
