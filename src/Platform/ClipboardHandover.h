#pragma once

#include "Platform/Clipboard.h"

#include <QString>

/// Gives what this process has on the clipboard to the desktop's clipboard manager, which keeps it
/// there once the process has ended. Without it the clipboard empties when its owner goes, and a
/// quit takes the user's copied text with it.
///
/// Called on the GUI thread, once, as the process ends: the contents leave the process's own
/// clipboard for good, so nothing of ours should write the clipboard afterwards.
class ClipboardHandover
{
public:
    enum class Outcome {
        handedOver,    ///< the manager took the contents and serves them from now on
        nothingToHand, ///< the contents were empty: nothing was done
        noManager,     ///< no clipboard manager runs: nothing was done
        refused,       ///< the manager answered that it kept nothing
        noAnswer,      ///< the manager did not finish within the time limit
        unavailable,   ///< no X11 display to reach one: nothing was done
    };

    virtual ~ClipboardHandover() = default;

    /// Makes `contents` (one clipboard item, each type with its data) the clipboard's, replacing
    /// what is there, and asks the clipboard manager to keep them; so call it only with what this
    /// process itself owns. Blocks while the manager fetches, serving its requests, at most a few
    /// seconds (each backend names its limits); returns at once when the contents are empty or no
    /// manager runs.
    virtual Outcome handOver(const ClipboardItem &contents) = 0;
};

/// A few words for the log.
QString toString(ClipboardHandover::Outcome outcome);
