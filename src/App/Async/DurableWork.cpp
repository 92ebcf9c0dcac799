#include "App/Async/DurableWork.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QPromise>
#include <QThreadPool>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace DurableWork {

namespace {

/// Where dictations are stored: apart from backups and restores, which can run for minutes, so
/// that a dictation finished meanwhile is stored at once, whatever the number of processors.
QThreadPool &storingPool()
{
    static QThreadPool instance;
    return instance;
}

QThreadPool &userWorkPool()
{
    static QThreadPool instance;
    return instance;
}

struct Registry
{
    std::mutex mutex;
    quint64 lastId = 0;
    QMap<quint64, QString> running; ///< by id, so oldest first
    QMap<quint64, QString> halfWritten;
};

Registry &registry()
{
    static Registry instance;
    return instance;
}

quint64 enter(QMap<quint64, QString> Registry::*list, const QString &value)
{
    Registry &r = registry();
    std::lock_guard lock(r.mutex);
    const quint64 id = ++r.lastId;
    (r.*list).insert(id, value);
    return id;
}

void leave(QMap<quint64, QString> Registry::*list, quint64 id)
{
    Registry &r = registry();
    std::lock_guard lock(r.mutex);
    (r.*list).remove(id);
}

/// The start() tasks not ended yet.
struct Storing
{
    std::mutex mutex;
    std::condition_variable ended;
    int count = 0;
};

Storing &storing()
{
    static Storing instance;
    return instance;
}

} // namespace

void start(std::function<void()> task)
{
    Storing &s = storing();
    {
        std::lock_guard lock(s.mutex);
        ++s.count;
    }
    storingPool().start(
        [task = std::move(task)] {
            struct Ended
            {
                ~Ended()
                {
                    Storing &s = storing();
                    std::lock_guard lock(s.mutex);
                    --s.count;
                    s.ended.notify_all();
                }
            } ended;
            task();
        },
        -1);
}

bool waitForStoring(int timeoutMs)
{
    Storing &s = storing();
    std::unique_lock lock(s.mutex);
    return s.ended.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&s] { return s.count == 0; });
}

QFuture<void> run(const QString &what, std::function<void()> task)
{
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> future = promise->future();
    promise->start();
    const quint64 id = enter(&Registry::running, what);
    userWorkPool().start(
        [promise, id, task = std::move(task)] {
            try {
                task();
            } catch (...) {
                promise->setException(std::current_exception());
            }
            // Off the list before anyone hears of the end, so a quit that waits for the list to
            // empty and a caller that hears of the end agree.
            leave(&Registry::running, id);
            promise->finish();
        },
        -1);
    return future;
}

QStringList running()
{
    Registry &r = registry();
    std::lock_guard lock(r.mutex);
    return r.running.values();
}

void waitForDone()
{
    userWorkPool().waitForDone();
    storingPool().waitForDone();
}

HalfWritten::HalfWritten(const QString &path)
    : m_id(enter(&Registry::halfWritten, path))
{
}

HalfWritten::~HalfWritten()
{
    leave(&Registry::halfWritten, m_id);
}

void abandon()
{
    Registry &r = registry();
    std::lock_guard lock(r.mutex);
    for (const QString &path : std::as_const(r.halfWritten)) {
        const QFileInfo info(path);
        if (info.isDir() && !info.isSymLink())
            QDir(path).removeRecursively();
        else
            QFile::remove(path);
    }
    r.halfWritten.clear();
}

} // namespace DurableWork
