#pragma once

#include "Data/Records/DictationSession.h"

#include <QString>

/// One listed dictation with what its row shows that costs something to compute, worked out off
/// the GUI thread when the list is read.
struct HistoryRow
{
    DictationSession session;
    /// The abbreviated date with the short time.
    QString dateText;
    int fillersRemoved = 0;
    /// Its recording file exists (only a UUID id can name one).
    bool hasAudio = false;
};
