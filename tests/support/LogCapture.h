#pragma once

#include <QString>
#include <QStringList>

/// The debug-log lines written after a point in a test: construct it, act, then read `lines()`.
/// Timestamps are cut off, so each entry is the message alone.
class LogCapture
{
public:
    LogCapture();
    /// Waits until the log has written everything appended so far.
    QStringList lines() const;

private:
    qint64 m_start = 0;
};
