#pragma once

#include <QFuture>
#include <QString>
#include <QStringList>

#include <functional>

/// Background work whose result must not be lost when the process ends: storing a finished
/// dictation and the writes that follow it, a backup or restore the user started. It runs on a
/// pool of its own, so the application can wait for exactly this work when it quits and leave
/// everything else (model loading, page reads, topic tagging) unfinished; those only compute what
/// the next run computes again.
namespace DurableWork {

/// Runs `task` on the durable pool, behind nothing the user waits for. It never waits for a
/// thread that run() took, however many processors there are: a dictation finished during a
/// long backup is stored at once.
void start(std::function<void()> task);

/// Runs `task` on the durable pool as work the user started and may wait for by name: until it
/// ends, running() lists `what` ("Finishing the backup…"), which a quit shows while it waits. The
/// future finishes once `task` returned and its name is off the list; what `task` throws comes
/// out of the future's waitForFinished() as it was thrown.
QFuture<void> run(const QString &what, std::function<void()> task);

/// The names of the run() tasks still going, oldest first. Any thread.
QStringList running();

/// Blocks until every task started so far has ended.
void waitForDone();

/// Blocks until every task start() began has ended, but no longer than `timeoutMs`; true when
/// they all ended. For a quit that cannot wait for a backup (run()) yet should not drop a
/// dictation being stored, which takes milliseconds. Any thread.
bool waitForStoring(int timeoutMs);

/// A file or folder that durable work is writing and that is of no use half-written (an archive
/// beside the place the user chose for it). While one is alive, abandon() removes its path.
class HalfWritten
{
public:
    explicit HalfWritten(const QString &path);
    ~HalfWritten();
    HalfWritten(const HalfWritten &) = delete;
    HalfWritten &operator=(const HalfWritten &) = delete;

private:
    quint64 m_id;
};

/// For a quit that cannot wait for the durable work (a second quit signal): removes every path a
/// HalfWritten still marks, so the process can end without leaving them behind. The work itself
/// is not stopped; the caller ends the process right after. Any thread.
void abandon();

} // namespace DurableWork
