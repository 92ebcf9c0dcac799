#pragma once

#include <QString>
#include <QStringList>

#include <functional>

/// Puts a restore's staged data in place of the user's by renames inside the data folder, so that
/// a crash at any moment leaves something the next launch can finish or undo: the user ends up
/// with the previous data or the restored data, never with neither.
///
/// Working folders in the data folder, named after one restore:
/// - `.quillet-restore-staged-<id>`: the checked database (one file) and `Recordings`;
/// - `.quillet-restore-previous-<id>`: the user's items as they are moved aside. It gets the mark
///   `.complete` once every item is aside: from then on a cut-short restore is finished, before
///   that it is undone. An undo renames the mark to `.undo` first, clears the archive's items out,
///   then renames it to `.cleared` before it puts the user's items back;
/// - `.quillet-restore-discard-<id>`: the previous data of a finished restore, being removed.
///
/// Recordings a hold keeps (RecordingsHold) belong to no dictation of either database, but to a
/// history kept aside or an earlier one: before the previous recordings go, they and their hold
/// files are carried into the restored folder. Where which recordings are held is not known, or
/// they cannot all be carried, the previous folder is kept beside the data as
/// `Recordings.before-restore-<UTC time>` instead of being removed.
class RestoreSwap
{
public:
    /// Told the name of each step just before it is taken ("aside quillet.sqlite", "mark",
    /// "in Recordings", "carry <file name>", "keep Recordings", "discard", ...), for progress and
    /// for tests that stop a process there.
    using StepObserver = std::function<void(const QString &step)>;

    RestoreSwap(const QString &dataFolder, const QString &id);

    /// Where the caller stages `quillet.sqlite` and `Recordings` before run(); the caller creates
    /// it as a HeldFolder and holds it until discard() or undo() returned.
    QString stagedFolder() const { return m_staged; }

    /// Moves the current database files (with any journal) and recordings aside, then the staged
    /// ones in. A failure undoes what was done and throws BackupError.
    void run(const StepObserver &onStep = {});
    /// Puts the previous items back, for a swap whose new data would not open. Tells each removal
    /// of an archive's item ("clear Recordings") and each item put back ("back quillet.sqlite").
    void undo(const StepObserver &onStep = {});
    /// Drops the previous items and the staging, once the restored data is in place, after carrying
    /// the held recordings into the restored folder (or keeping the previous one aside).
    void discard(const StepObserver &onStep = {});

    /// At launch, before the store opens: finishes or undoes every restore that was cut short and
    /// removes the working folders left behind, logging what it did. A restore still running in
    /// another process (one that is quitting, finishing it first) holds its staging folder
    /// (HeldFolder): this waits until it is done instead, and logs that it waits. A wait that
    /// `stopped` ends leaves that restore as it is: false.
    static bool recover(const QString &dataFolder, const std::function<bool()> &stopped = {});

    /// True for the names of the working folders above, which are never part of a backup.
    static bool isWorkName(const QString &name);

    /// The items of the data folder a restore replaces.
    static const QStringList &replacedNames();

private:
    static void finish(const QString &data, const QString &previous, const QString &staged,
                       const StepObserver &onStep = {});
    /// Carries what the holds keep into the restored recordings, else keeps the previous folder
    /// aside. False when neither could be done: the previous items must then stay.
    static bool settleHeld(const QString &data, const QString &previous, const QString &staged,
                           const StepObserver &onStep);
    /// Empty once nothing held is left only in the previous recordings, else why it could not be.
    static QString carryHeld(const QString &data, const QString &previous, const QString &staged,
                             const StepObserver &onStep);
    static bool keepPreviousRecordings(const QString &data, const QString &previous, const QString &why,
                                       const StepObserver &onStep);
    static void rollBack(const QString &data, const QString &previous, const QString &staged,
                         const StepObserver &onStep = {});
    static void removeWork(const QString &previous, const QString &staged);

    QString m_data;
    QString m_staged;
    QString m_previous;
};
