#pragma once

#include "Platform/AudioBuffer.h"

#include <QList>

/// A finished capture: every captured buffer in order (never empty), the format of the first
/// buffer, and the wall-clock duration from the start of capture to stop (always above 0).
struct Recording
{
    QList<AudioPCMBufferPtr> buffers;
    AudioFormat format;
    double duration = 0;
};
