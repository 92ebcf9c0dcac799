/*
 * Turns each handover outcome into a short phrase for the log; every enumerator has its own case,
 * and a value outside the enumeration falls through to an empty string.
 */
#include "Platform/ClipboardHandover.h"

QString toString(ClipboardHandover::Outcome outcome)
{
    switch (outcome) {
    case ClipboardHandover::Outcome::handedOver: return QStringLiteral("handed to the clipboard manager");
    case ClipboardHandover::Outcome::nothingToHand: return QStringLiteral("nothing to hand over");
    case ClipboardHandover::Outcome::noManager: return QStringLiteral("no clipboard manager runs");
    case ClipboardHandover::Outcome::refused: return QStringLiteral("the clipboard manager kept nothing");
    case ClipboardHandover::Outcome::noAnswer: return QStringLiteral("the clipboard manager did not answer in time");
    case ClipboardHandover::Outcome::unavailable: return QStringLiteral("no X11 display to reach a clipboard manager");
    }
    return {};
}
