#pragma once

#include "Data/Records/Recording.h"

/// How long each wait on the dictation road may take before the dictation goes on without it. A
/// dictation must never stay `processing`: every wait has its limit here.
struct DictationLimits
{
    /// Pausing media asks other programs over the bus.
    int mediaPauseMs = 3000;
    /// Opening a live stream loads the model when it is not loaded yet.
    int streamOpenMs = 15000;
    /// Preparing a model at activation.
    int prepareMs = 60000;
    /// A stream's final pass only ends the utterance already fed.
    int streamFinishMs = 10000;
    /// A batch transcription decodes the whole recording: this much plus the recording's length.
    int batchBaseMs = 15000;
    /// A style rewrite by the model (the refiner has its own, shorter, limit per request).
    int styleMs = 30000;
    /// The rule cleanup is local and fast.
    int rulesMs = 5000;
    /// The background deep clean; the row keeps the inserted text after it.
    int deepCleanMs = 120000;

    int batchMs(const Recording &recording) const { return batchBaseMs + int(recording.duration * 1000); }
};
