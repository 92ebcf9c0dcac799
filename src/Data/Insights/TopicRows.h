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

/// One tagged dictation as the topics page counts it.
struct Row
{
    QString topic;
    qint64 words = 0;
    QDateTime createdAt;

    bool operator==(const Row &) const = default;
};

/// Tagged dictations created at or after `from` (every one without it), oldest first.
QList<Row> tagged(SessionStore &store, const std::optional<QDateTime> &from);
/// Every topic name stored on any dictation, each once, in no particular order.
QStringList allTopics(SessionStore &store);
/// The cleaned texts of the dictations tagged exactly `topic` created at or after `from`.
QStringList cleanedTexts(SessionStore &store, const QString &topic, const std::optional<QDateTime> &from);

} // namespace TopicRows
