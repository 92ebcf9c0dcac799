#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class SessionStore;

/// The few columns the topics page reads, straight from the store: reading whole dictations (with
/// both texts) of a long history would take far longer than the page may wait. Every read runs on
/// the caller's thread, never fails and gives an empty result when the store cannot be read.
namespace TopicRows {

/// One tagged dictation as the topics page counts it. Rows of one topic share one name.
struct Row
{
    QString topic;
    qint64 words = 0;
    QDateTime createdAt;
    /// Where the row is stored, for reading its text later without searching the table again.
    qint64 rowId = 0;

    bool operator==(const Row &) const = default;
};

/// Tagged dictations created at or after `from` (every one without it), in stored order: one pass
/// over the table.
QList<Row> tagged(SessionStore &store, const std::optional<QDateTime> &from);
/// Every topic name stored on any dictation, each once, in no particular order.
QStringList allTopics(SessionStore &store);
/// The cleaned texts of the rows at `rowIds`.
QStringList cleanedTexts(SessionStore &store, const QList<qint64> &rowIds);

} // namespace TopicRows
