#pragma once

#include "Data/Store/HistoryOpen.h"

#include <optional>

class Dialogs;
class Settings;

/// Tells the user what the launch's open did about a history it could not use as it found it:
/// without the message, dictations would go on being lost, or part of the history be missing,
/// with only a log line to say why.
namespace StoreOpenMessage {

/// Shows the message for `notice` through `dialogs`. A damaged file kept aside, rows lost, a
/// history missing are each met until the user has been told (HistoryOpen::told()); a file that
/// could not be mended or opened is told about at each launch, as nothing is saved until it is; a
/// newer version's file stays where it is, and `settings` remembers that the user was told about
/// it.
void tellOnce(const std::optional<HistoryOpen::Notice> &notice, Dialogs &dialogs, Settings &settings);

} // namespace StoreOpenMessage
