#pragma once

#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

/// A serial work queue with one worker thread of its own: blocks run one at a time, in the order
/// they were queued, never concurrently. `async()` never blocks; `sync()` waits for its block.
///
/// The destructor runs every block already queued, then joins the worker.
class SerialQueue
{
public:
    explicit SerialQueue(const QString &label);
    ~SerialQueue();

    SerialQueue(const SerialQueue &) = delete;
    SerialQueue &operator=(const SerialQueue &) = delete;

    QString label() const { return m_label; }

    /// Queues `work` and returns at once. Callable from any thread.
    void async(std::function<void()> work);
    /// Queues `work` and waits until it has run. Called on the queue's own thread it runs `work`
    /// inline (waiting would never end).
    void sync(const std::function<void()> &work);
    /// True on the queue's worker thread.
    bool isCurrent() const;

private:
    void run();

    const QString m_label;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_pending;
    bool m_stopping = false;
    std::thread m_thread;
};
