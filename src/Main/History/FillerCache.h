#pragma once

#include "Data/Records/DictationSession.h"

/// How many fillers cleanup took out of a dictation: filler matches in the raw text minus those
/// left in the cleaned text, never below 0. Remembered for the life of the process under the
/// dictation's id and the length of its cleaned text (so a rewrite to another length counts
/// again), because rows and the detail pane ask for it on every redraw. Any thread.
class FillerCache
{
public:
    FillerCache() = delete;

    static int fillersRemoved(const DictationSession &session);
    /// The key a dictation is remembered under: "<id>-<characters of the cleaned text>".
    static QString key(const DictationSession &session);
};
