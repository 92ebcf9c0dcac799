#pragma once

#include "Transcription/TranscriptionEngine.h"

#include <QList>
#include <QPromise>
#include <QStringList>

#include <exception>
#include <memory>

/// A speech engine whose transcripts a test decides. Each call answers at once with `text` (or
/// fails with `error`); with `hold` it waits until the test calls answer() or fail().
class FakeTranscriptionEngine : public TranscriptionEngine
{
public:
    QString text = QStringLiteral("Um, I think. We should wait!");
    std::exception_ptr error;
    bool hold = false;
    /// The locale of every call, in order.
    QStringList locales;

    QFuture<TranscriptionResult> transcribe(const Recording &, const QString &localeIdentifier) override
    {
        locales.append(localeIdentifier);
        auto promise = std::make_shared<QPromise<TranscriptionResult>>();
        promise->start();
        m_pending->append(promise);
        QFuture<TranscriptionResult> future = promise->future();
        if (!hold) {
            if (error)
                fail(error);
            else
                answer(text);
        }
        return future;
    }

    using Promise = std::shared_ptr<QPromise<TranscriptionResult>>;

    qsizetype pending() const { return m_pending->size(); }
    /// The waiting calls, shared so that a test can finish them after the engine is gone.
    std::shared_ptr<QList<Promise>> waiting() const { return m_pending; }

    /// Finishes the oldest waiting call with this transcript.
    void answer(const QString &transcript)
    {
        if (m_pending->isEmpty())
            return;
        auto promise = m_pending->takeFirst();
        promise->addResult(TranscriptionResult{transcript, QStringLiteral("en_US")});
        promise->finish();
    }

    /// Fails the oldest waiting call.
    void fail(std::exception_ptr failure)
    {
        if (m_pending->isEmpty())
            return;
        auto promise = m_pending->takeFirst();
        promise->setException(failure);
        promise->finish();
    }

private:
    std::shared_ptr<QList<Promise>> m_pending = std::make_shared<QList<Promise>>();
};
