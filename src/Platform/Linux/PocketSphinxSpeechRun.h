#pragma once

#include "Platform/SpeechRun.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

class PocketSphinxModel;
typedef struct ps_decoder_s ps_decoder_t;

/// One recognition run on a decoder lent by a PocketSphinxModel. A worker thread decodes the queued
/// audio as it arrives, so finishing costs only the audio still queued and the end of the last
/// utterance. Speech is cut into utterances where the decoder's voice detection hears it stop; each
/// utterance's hypothesis is one final result.
class PocketSphinxSpeechRun : public SpeechRun
{
public:
    PocketSphinxSpeechRun(std::shared_ptr<PocketSphinxModel> model, ps_decoder_t *decoder);
    ~PocketSphinxSpeechRun() override;

    bool setContextualStrings(const QStringList &strings) override;
    void append(const AudioPCMBufferPtr &buffer) override;
    void waitForBacklogBelow(double seconds) override;
    QStringList finishThroughEndOfInput() override;
    void cancel() override;

private:
    void decode();
    bool endUtterance(bool keep);

    const std::shared_ptr<PocketSphinxModel> m_model;
    ps_decoder_t *const m_decoder;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    std::condition_variable m_taken; // the worker took a buffer from the queue
    std::deque<AudioPCMBufferPtr> m_queue;
    double m_queuedSeconds = 0;
    bool m_inputEnded = false;
    bool m_cancelled = false;
    bool m_finished = false;
    bool m_finishCalled = false;
    QStringList m_results;          // written by the worker only until m_finished
    std::optional<QString> m_error; // likewise
    std::thread m_worker;
};
