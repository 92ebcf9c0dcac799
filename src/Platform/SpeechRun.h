#pragma once

#include "Platform/AudioBuffer.h"

#include <QStringList>

/// One independent recognition run for one locale: audio goes in, in order, and the final results
/// come out in speech order. Started by SpeechService::startRun().
///
/// Threads: append() may be called from one producer thread at a time (it never blocks on
/// recognition and never drops input); finishThroughEndOfInput() and cancel() from any thread, after
/// the producer has stopped appending.
class SpeechRun
{
public:
    virtual ~SpeechRun() = default;

    /// Vocabulary hints for this run, in the caller's order. True when they will bias recognition;
    /// false from a recogniser that cannot use them, which ignores them. Throws PlatformError when
    /// refused.
    virtual bool setContextualStrings(const QStringList &strings) = 0;

    /// Queues one buffer, which must be in SpeechService::audioFormat() of the run's locale.
    virtual void append(const AudioPCMBufferPtr &buffer) = 0;

    /// Blocks the producer until at most `seconds` of appended audio still wait for recognition, or
    /// the run has ended. A producer that reads faster than speech is recognised (a file) calls it
    /// after each append() so it stays a bounded distance ahead; a live producer never does. A
    /// recogniser that does its work inside append() keeps this default.
    virtual void waitForBacklogBelow(double seconds) { (void)seconds; }

    /// Ends the input, waits until every appended buffer has been recognised, and gives the final
    /// results in speech order. Joined with no separator they make the transcript: every result but
    /// the first starts with the space that separated it from the one before. Throws PlatformError.
    /// Called at most once.
    virtual QStringList finishThroughEndOfInput() = 0;

    /// Abandons the run: queued input is dropped and nothing more is recognised. Returns promptly.
    virtual void cancel() = 0;
};
