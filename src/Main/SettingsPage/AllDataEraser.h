#pragma once

#include <QDateTime>

class SessionStore;

/// Deletes every stored dictation and every recording, and nothing else: the dictionary, the
/// application rules and the settings stay.
///
/// A dictation is stored in two steps, its recording first and then its row. The rows are read and
/// deleted under the store's lock, and only the recordings of the deleted rows go with them, so a
/// dictation being stored at that moment is either deleted whole or kept whole (its row waits for
/// the lock and finds its recording still there). Recordings without a row that are older than
/// `strayAge` are leftovers and go too.
///
/// Blocking; call it off the GUI thread.
namespace AllDataEraser {

/// How old a recording without a row must be to count as a leftover.
inline constexpr qint64 strayAgeSeconds = 60;

/// With no store (the database did not open) every recording goes. A database error is
/// swallowed, and every recording goes all the same.
void eraseAll(SessionStore *store, const QDateTime &now = QDateTime::currentDateTimeUtc());

} // namespace AllDataEraser
