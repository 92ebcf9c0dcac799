#pragma once

#include "Data/Store/SessionStore.h"

#include <optional>

class Dialogs;
class Settings;

/// Tells the user what the store's open did about a database file it could not use: without the
/// message, dictations would go on being lost, or the history be missing, with only a log line
/// to say why.
namespace StoreOpenMessage {

/// Shows the message for `notice` through `dialogs`, once per file: a damaged file is moved aside
/// (so it is met only once); a newer version's file stays where it is, and `settings` remembers
/// that the user was told about it.
void tellOnce(const std::optional<SessionStore::OpenNotice> &notice, Dialogs &dialogs, Settings &settings);

} // namespace StoreOpenMessage
