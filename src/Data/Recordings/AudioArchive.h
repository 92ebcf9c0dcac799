#pragma once

#include "Data/Records/Recording.h"

#include <QSet>
#include <QString>
#include <QtGlobal>

class SessionStore;

/// The recordings folder: one Core Audio Format file per stored dictation, `Recordings/<id>.caf`
/// in the data folder (for the user alone), holding the recording's buffers in its own format.
/// Stateless; callable from any thread.
///
/// Only a well-formed record id names a file: an id read from a restored database that is not a
/// UUID gives no path, so it can never reach a file outside the folder.
class AudioArchive
{
public:
    AudioArchive() = delete;

    /// The `keepAudio` setting (true when never set).
    static bool enabled();
    /// Writes the recording's file when `enabled()`: under a hidden name first, renamed to its own
    /// once complete, so the recording's name never holds a torn file. Failures are logged and
    /// leave no file.
    static void save(const Recording &recording, const QString &sessionId);
    /// How old a recording without a dictation must be to be removed: a younger one may belong to
    /// a dictation being stored.
    static constexpr qint64 kOrphanAgeSeconds = 5 * 60;
    /// Removes the recordings whose dictation has no row and the unfinished ones a crash left,
    /// when older than `minimumAgeSeconds`. Recordings named in `held` stay: they are another
    /// history's. Keeps everything when the dictations cannot be read. Logs what it removed; gives
    /// the count.
    static int removeOrphans(SessionStore &store, qint64 minimumAgeSeconds = kOrphanAgeSeconds,
                             const QSet<QString> &held = {});
    /// Removes that dictation's file; errors are ignored.
    static void remove(const QString &sessionId);
    /// Removes the whole folder with its content; errors are ignored.
    static void deleteAll();
    /// The sum of the sizes of the folder's direct entries.
    static qint64 totalBytes();
    /// `Recordings/<sessionId>.caf`; empty when the id is not a well-formed UUID.
    static QString fileURL(const QString &sessionId);

private:
    static QString folder();
};
