#pragma once

#include <QString>
#include <QUuid>

/// One measured practice attempt. Identified by `id`, made when the attempt is measured.
struct AttemptResult
{
    QUuid id;
    /// The recognised text, trimmed of white space and line breaks at both ends.
    QString transcript;
    int words = 0;
    int fillers = 0;
    int sentences = 0;
    /// Seconds from the start to the stop of the recording.
    double durationSec = 0;

    /// Measures one transcript: white-space words, filler matches, sentences (pieces between ".",
    /// "!" and "?" that hold more than spaces and tabs; at least 1 for a non-empty text).
    static AttemptResult measure(const QString &transcript, double duration);

    bool operator==(const AttemptResult &) const = default;
};
