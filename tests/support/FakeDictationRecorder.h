#pragma once

#include "Capture/Dictation/DictationRecorder.h"

#include <QList>

/// A recorder whose start and captured audio a test decides. The sink gets the captured buffers
/// when it is attached (as the real recorder replays them) and the rest at stop.
class FakeDictationRecorder : public DictationRecorder
{
public:
    bool startSucceeds = true;
    QString startError = QStringLiteral("no input device");
    /// What stop() gives; nothing models an empty capture.
    std::optional<Recording> recording = oneSecond();
    int starts = 0;
    int stops = 0;
    int sinksAttached = 0;
    qsizetype buffersFed = 0;

    static Recording oneSecond()
    {
        auto buffer = std::make_shared<AudioPCMBuffer>();
        buffer->format = AudioFormat{16000, 1};
        buffer->samples.assign(16000, 0.1f);
        Recording r;
        r.buffers = {buffer};
        r.format = buffer->format;
        r.duration = 1.0;
        return r;
    }

    bool start(QString *error) override
    {
        ++starts;
        if (!startSucceeds && error)
            *error = startError;
        m_sink = nullptr;
        return startSucceeds;
    }
    void attachSink(Sink sink) override
    {
        ++sinksAttached;
        m_sink = std::move(sink);
        feedRemaining();
    }
    std::optional<Recording> stop() override
    {
        ++stops;
        feedRemaining();
        m_sink = nullptr;
        return recording;
    }

private:
    void feedRemaining()
    {
        if (!m_sink || !recording)
            return;
        for (; buffersFed < recording->buffers.size(); ++buffersFed)
            m_sink(recording->buffers.at(buffersFed));
    }
    Sink m_sink;
};
