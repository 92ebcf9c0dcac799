/*
 * Runs one recognition: the caller's thread queues audio with append, and a worker thread started
 * in the constructor converts it and feeds the decoder. finishThroughEndOfInput waits for the
 * worker to drain the queue. One mutex guards the shared state, and three condition variables
 * connect the threads: m_wake wakes the worker, m_taken wakes callers held back by backlog, and
 * m_done wakes the finisher. The worker alone gives the decoder back to the model, once, before it
 * sets m_finished.
 */
#include "Platform/Linux/PocketSphinxSpeechRun.h"

#include "Platform/Linux/PocketSphinxModel.h"
#include "Platform/PlatformError.h"

#include <pocketsphinx.h>

#include <algorithm>
#include <cmath>

PocketSphinxSpeechRun::PocketSphinxSpeechRun(std::shared_ptr<PocketSphinxModel> model, ps_decoder_t *decoder)
    : m_model(std::move(model))
    , m_decoder(decoder)
{
    // m_worker is the last member declared, so every other member is initialised before the thread
    // runs decode.
    m_worker = std::thread([this] { decode(); });
}

PocketSphinxSpeechRun::~PocketSphinxSpeechRun()
{
    // Cancelling makes the worker leave its loop even when finish was never called, so join
    // returns. After the run has finished, cancel does nothing.
    cancel();
    if (m_worker.joinable())
        m_worker.join();
}

bool PocketSphinxSpeechRun::setContextualStrings(const QStringList &)
{
    // The n-gram model cannot be biased towards a few phrases at run time.
    return false;
}

void PocketSphinxSpeechRun::append(const AudioPCMBufferPtr &buffer)
{
    if (!buffer || buffer->samples.empty())
        return;
    {
        std::lock_guard lock(m_mutex);
        if (m_inputEnded || m_cancelled)
            return;
        m_queue.push_back(buffer);
        m_queuedSeconds += buffer->duration();
    }
    m_wake.notify_one();
}

void PocketSphinxSpeechRun::waitForBacklogBelow(double seconds)
{
    std::unique_lock lock(m_mutex);
    // The wait also ends once the run has finished or been cancelled, so a caller never waits on a
    // worker that no longer takes buffers.
    m_taken.wait(lock, [this, seconds] { return m_finished || m_cancelled || m_queuedSeconds <= seconds; });
}

QStringList PocketSphinxSpeechRun::finishThroughEndOfInput()
{
    std::unique_lock lock(m_mutex);
    if (m_finishCalled)
        throw PlatformError(QStringLiteral("The recognition run was already finished."));
    m_finishCalled = true;
    m_inputEnded = true;
    m_wake.notify_one();
    // m_results and m_error are read only after m_finished, when the worker no longer writes them.
    m_done.wait(lock, [this] { return m_finished; });
    // Cancellation is reported in preference to any error.
    if (m_cancelled)
        throw PlatformError(QStringLiteral("The recognition run was cancelled."));
    if (m_error)
        throw PlatformError(*m_error);
    return m_results;
}

void PocketSphinxSpeechRun::cancel()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_finished)
            return;
        m_cancelled = true;
        // Queued buffers are dropped undecoded, and the worker sees m_cancelled and leaves its
        // loop.
        m_queue.clear();
        m_queuedSeconds = 0;
    }
    m_wake.notify_one();
    m_taken.notify_all();
}

bool PocketSphinxSpeechRun::endUtterance(bool keep)
{
    if (ps_end_utt(m_decoder) < 0)
        return false;
    if (!keep)
        return true;
    const char *hypothesis = ps_get_hyp(m_decoder, nullptr);
    const QString text = QString::fromUtf8(hypothesis ? hypothesis : "").simplified();
    if (!text.isEmpty()) {
        std::lock_guard lock(m_mutex);
        // Each utterance is one list entry, and every entry after the first starts with a space.
        // For example, "hello there" and then "how are you" give ["hello there", " how are you"],
        // which joined with an empty separator read as one sentence.
        m_results.append(m_results.isEmpty() ? text : QLatin1Char(' ') + text);
    }
    return true;
}

void PocketSphinxSpeechRun::decode()
{
    std::optional<QString> error;
    bool started = ps_start_utt(m_decoder) >= 0;
    if (!started)
        error = QStringLiteral("The recogniser could not start.");
    bool inSpeech = false;
    std::vector<int16> pcm;
    while (started) {
        AudioPCMBufferPtr buffer;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_cancelled || m_inputEnded || !m_queue.empty(); });
            // Once input has ended, the worker still drains the queue and stops only when it is
            // empty or the run is cancelled.
            if (m_cancelled || m_queue.empty())
                break;
            buffer = std::move(m_queue.front());
            m_queue.pop_front();
            // The total is reset to exactly 0 when the queue empties, so subtraction leaves no
            // residue, and max keeps it from going negative.
            m_queuedSeconds = m_queue.empty() ? 0 : std::max(0.0, m_queuedSeconds - buffer->duration());
        }
        m_taken.notify_all();
        // The run's format is mono; take the first channel of anything else.
        const int channels = std::max(1, buffer->format.channelCount);
        const size_t frames = buffer->samples.size() / size_t(channels);
        pcm.resize(frames);
        for (size_t i = 0; i < frames; ++i) {
            const float s = std::clamp(buffer->samples[i * size_t(channels)], -1.0f, 1.0f);
            // Samples are scaled to 16-bit: 0.5 gives lround(16383.5) = 16384, and -1.0 gives
            // -32767.
            pcm[i] = int16(std::lround(s * 32767.0f));
        }
        if (ps_process_raw(m_decoder, pcm.data(), frames, FALSE, FALSE) < 0) {
            error = QStringLiteral("The recogniser failed while decoding.");
            break;
        }
        const bool nowInSpeech = ps_get_in_speech(m_decoder) != 0;
        // Only a change from speech to silence ends an utterance; silence that follows silence
        // does not.
        if (inSpeech && !nowInSpeech) {
            // Speech stopped: this utterance is final. Start the next one at once.
            if (!endUtterance(true) || ps_start_utt(m_decoder) < 0) {
                error = QStringLiteral("The recogniser failed between utterances.");
                // No utterance is open now, so the loop stops and the final endUtterance is
                // skipped.
                started = false;
            }
        }
        inSpeech = nowInSpeech;
    }
    bool cancelled;
    {
        std::lock_guard lock(m_mutex);
        cancelled = m_cancelled;
    }
    // After a cancel or an error, the last utterance is still ended but its hypothesis is dropped.
    // A failure here is recorded only when no earlier error is.
    if (started && !endUtterance(!cancelled && !error) && !error)
        error = QStringLiteral("The recogniser failed at the end of speech.");
    // The decoder is freed after an error, and the model keeps the cepstral mean only from a run
    // that was neither cancelled nor failed.
    m_model->release(m_decoder, !error, !cancelled);
    {
        std::lock_guard lock(m_mutex);
        m_error = error;
        m_finished = true;
        m_queue.clear();
        m_queuedSeconds = 0;
    }
    m_done.notify_all();
    m_taken.notify_all();
}
