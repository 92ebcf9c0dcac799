#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

/// One stored dictation: a row of table `sessions`, fields in column order.
struct DictationSession
{
    /// The `engine` of every dictation the on-device engine (AppleSpeechEngine, PocketSphinx on this
    /// desktop) transcribed. The text stays "apple", as in every history and backup written so far.
    static inline const QString onDeviceEngine = QStringLiteral("apple");

    QString id;
    QDateTime createdAt;
    std::optional<QString> appBundleId;
    std::optional<QString> appName;
    std::optional<QString> windowTitle;
    QString rawText;
    QString cleanedText;
    bool cleanupApplied = false;
    double changeRatio = 0;
    qint64 durationMs = 0;
    qint64 wordCount = 0;
    double wordsPerMinute = 0;
    QString language;
    bool insertionSucceeded = false;
    QString engine;
    std::optional<QString> topic;
    bool starred = false;

    bool operator==(const DictationSession &) const = default;
};
