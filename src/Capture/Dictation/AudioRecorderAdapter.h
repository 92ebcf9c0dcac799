/*
 * Adapts AudioRecorder to the DictationRecorder interface the controller uses. It builds the
 * recorder from the given hardware and settings, and forwards start, sink attachment and stop to
 * it unchanged.
 */
#pragma once

#include "Capture/Audio/AudioRecorder.h"
#include "Capture/Dictation/DictationRecorder.h"

/// The dictation controller's recorder: the real microphone recorder.
class AudioRecorderAdapter : public DictationRecorder
{
public:
    AudioRecorderAdapter(std::shared_ptr<const AudioHardware> hardware, const Settings &settings)
        : m_recorder(std::move(hardware), settings)
    {
    }

    bool start(QString *error) override { return m_recorder.start(error); }
    void attachSink(Sink sink) override { m_recorder.attachSink(std::move(sink)); }
    std::optional<Recording> stop() override { return m_recorder.stop(); }

private:
    AudioRecorder m_recorder;
};
