#pragma once

#include <QDateTime>
#include <QString>

/// Recordings that belong to no dictation of the history the store has open, but to another one:
/// a history kept aside as damaged, with rows a mend could not carry over, or a history that was
/// not there when the launch started a new one (its file moved away). The launch's clearing of
/// recordings without a dictation would take them all; a mark in the recordings folder keeps
/// every recording older than itself, while the history it names is kept, or for good.
namespace RecordingsHold {

/// Whether `folder` holds a recording.
bool holdsAny(const QString &folder);

/// Where the recordings of a history kept aside are.
struct Place
{
    QString folder;     ///< empty when there were none
    bool moved = false; ///< into a folder of their own beside the kept file
    bool held = false;  ///< left in the recordings folder, marked as the kept history's
};

/// Moves `folder` aside under the mark of the history kept as `kept` ("Recordings" +
/// ".damaged-<UTC time>" beside it), so that all of it goes with that history. A folder that
/// cannot move (a mount point, say) stays where it is, held for `kept` (holdFor).
Place keepWith(const QString &folder, const QString &kept);

/// Marks the recordings now in `folder` as the history's kept as `kept`: no launch removes them
/// while that file is there. False, with errno set, when the mark cannot be written: then nothing
/// holds them.
bool holdFor(const QString &folder, const QString &kept);

/// Marks the recordings now in `folder` as an earlier history's, one that is not there: no launch
/// removes them. False, with errno set, when the mark cannot be written.
bool holdForEarlierHistory(const QString &folder, const QDateTime &at);

/// Recordings in `folder` last changed at or before the time returned are held; invalid when
/// none is. `whose` gets whose they are held as ("the history kept as …", "an earlier
/// history"). A mark whose kept file is gone (the user removed it) is removed too.
QDateTime heldBefore(const QString &folder, const QString &databaseFile, QString *whose = nullptr);

} // namespace RecordingsHold
