#pragma once

#include <QString>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

/// The single diagnostic sink. `append()` only enqueues; one writer thread stamps each line with the
/// time it is written and appends it to debug.log in the data folder. Failures are swallowed.
class Log
{
public:
    static Log &shared();

    /// Callable from any thread; never blocks on the file.
    void append(const QString &message);

    /// Blocks until every line appended before the call has been written (or dropped). For tests
    /// and for an orderly exit; never called on a latency-sensitive path.
    void waitForIdle();

    QString fileName() const { return m_fileName; }

    Log(const Log &) = delete;
    Log &operator=(const Log &) = delete;

private:
    Log();
    ~Log();
    void run();
    void writeLine(const QString &message);

    const QString m_fileName;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<QString> m_pending;
    bool m_writing = false;
    bool m_stopping = false;
    std::thread m_thread;
};
