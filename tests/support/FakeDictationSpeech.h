/*
 * Fakes the speech engine and the live streams it opens. Each stream gets its final text from
 * `streamTexts` by locale, or "hello world" when the locale is absent, and every opened stream is
 * kept in `streams` so a test can reach it afterwards. A stream's `finish` and the engine's batch
 * `transcribe` each answer in one of three ways: at once with a text, with an exception, or never.
 * With `holdStreams`, each opening is parked with its promise in `m_held` until `releaseStreams()`
 * resolves it.
 */
#pragma once

#include "Capture/Dictation/DictationSpeech.h"

#include <QFutureInterface>
#include <QHash>
#include <QList>
#include <QPromise>
#include <QStringList>

#include <exception>

/// A live stream whose final text (or failure, or silence forever) a test decides.
class FakeDictationStream : public DictationStream
{
public:
    explicit FakeDictationStream(QString locale)
        : m_locale(std::move(locale))
    {
    }

    QString finalText;
    std::exception_ptr finishError;
    // When true, `finish` returns the future of `m_pending`, which only `cancel()` ends.
    bool finishNeverAnswers = false;
    int buffers = 0;
    int finishes = 0;
    int cancels = 0;

    QString localeIdentifier() const override { return m_locale; }
    void feed(const AudioPCMBufferPtr &) override { ++buffers; }
    QFuture<QString> finish() override
    {
        ++finishes;
        if (finishNeverAnswers) {
            m_pending.start();
            return m_pending.future();
        }
        // This is checked after `finishNeverAnswers`, so a hanging pass wins over a set error, and
        // an error wins over `finalText`.
        if (finishError)
            return QtFuture::makeExceptionalFuture<QString>(finishError);
        return QtFuture::makeReadyFuture(finalText);
    }
    /// Ends a final pass that never answered, as a real stream's cancel ends its run.
    void cancel() override
    {
        ++cancels;
        // `cancel` acts only on a pass that was started and is still open; otherwise it just
        // counts. The future is cancelled before it is finished, so a waiter sees a cancellation
        // rather than a missing result.
        if (m_pending.future().isStarted() && !m_pending.future().isFinished()) {
            m_pending.future().cancel();
            m_pending.finish();
        }
    }

private:
    QString m_locale;
    QPromise<QString> m_pending; // finished only by cancel()
};

/// A speech engine handing out fake streams. A locale listed in `failingLocales` cannot open a
/// stream; with `holdStreams` the openings wait until `releaseStreams()`.
class FakeDictationSpeech : public DictationSpeech
{
public:
    // A locale listed here makes `beginStream` fail with a `runtime_error` naming that locale. No
    // stream is created or added to `streams`.
    QStringList failingLocales;
    bool holdStreams = false;
    /// The text each opened stream will give, by locale ("" for silence).
    QHash<QString, QString> streamTexts;
    /// The batch result, or its failure.
    QString batchText = QStringLiteral("batch words");
    std::exception_ptr batchError;
    bool batchNeverAnswers = false;
    QStringList prepared;
    QStringList batchLocales;
    QList<std::shared_ptr<FakeDictationStream>> streams;

    QFuture<bool> needsDownload(const QString &) override { return QtFuture::makeReadyFuture(false); }
    QFuture<void> prepare(const QString &locale) override
    {
        prepared << locale;
        return QtFuture::makeReadyFuture();
    }
    QFuture<std::shared_ptr<DictationStream>> beginStream(const QString &locale, const QStringList &terms) override
    {
        // The terms are recorded before the locale is checked, so they are recorded even for a
        // failing locale.
        lastTerms = terms;
        if (failingLocales.contains(locale))
            return QtFuture::makeExceptionalFuture<std::shared_ptr<DictationStream>>(
                std::make_exception_ptr(std::runtime_error("no model for " + locale.toStdString())));
        auto stream = std::make_shared<FakeDictationStream>(locale);
        // A locale mapped to "" gives an empty final text. A locale missing from the table gives
        // "hello world".
        stream->finalText = streamTexts.value(locale, QStringLiteral("hello world"));
        // The stream is listed at once, even while its opening is held, so a test can change its
        // fields before releasing it.
        streams << stream;
        if (!holdStreams)
            return QtFuture::makeReadyFuture<std::shared_ptr<DictationStream>>(stream);
        // `QPromise` cannot be copied, so it is shared through a pointer to store it in `m_held`.
        auto promise = std::make_shared<QPromise<std::shared_ptr<DictationStream>>>();
        promise->start();
        m_held << std::make_pair(promise, std::shared_ptr<DictationStream>(stream));
        return promise->future();
    }
    // Resolves the held openings in the order they were opened, then forgets them. Openings made
    // later wait for the next call if `holdStreams` is still set.
    void releaseStreams()
    {
        for (auto &[promise, stream] : m_held) {
            promise->addResult(stream);
            promise->finish();
        }
        m_held.clear();
    }
    QFuture<TranscriptionResult> transcribe(const Recording &, const QString &locale) override
    {
        batchLocales << locale;
        // This takes precedence over `batchError`. A set error in turn takes precedence over
        // `batchText`.
        if (batchNeverAnswers) {
            m_batchPending.start();
            return m_batchPending.future();
        }
        if (batchError)
            return QtFuture::makeExceptionalFuture<TranscriptionResult>(batchError);
        // The result echoes the requested locale as its language.
        return QtFuture::makeReadyFuture(TranscriptionResult{batchText, locale});
    }

    QStringList lastTerms;

private:
    QList<std::pair<std::shared_ptr<QPromise<std::shared_ptr<DictationStream>>>, std::shared_ptr<DictationStream>>>
        m_held;
    QPromise<TranscriptionResult> m_batchPending;
};
