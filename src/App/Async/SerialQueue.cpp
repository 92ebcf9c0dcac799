/*
 * Runs queued blocks on one worker thread started in the constructor: async() appends under the
 * mutex and wakes the worker, run() takes blocks one at a time in queue order, and the destructor
 * sets the stop flag, lets the worker drain what is queued, then joins it.
 */
#include "App/Async/SerialQueue.h"

#include <pthread.h>

SerialQueue::SerialQueue(const QString &label)
    : m_label(label)
{
    // m_thread is declared last, so the mutex, queue and flag already exist when run() starts on
    // the new thread.
    m_thread = std::thread([this] { run(); });
}

SerialQueue::~SerialQueue()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void SerialQueue::async(std::function<void()> work)
{
    {
        std::lock_guard lock(m_mutex);
        m_pending.push_back(std::move(work));
    }
    m_wake.notify_one();
}

void SerialQueue::sync(const std::function<void()> &work)
{
    if (isCurrent()) {
        work();
        return;
    }
    std::mutex doneMutex;
    std::condition_variable doneSignal;
    bool done = false;
    // Capturing these locals by reference holds only because this thread waits below until done is
    // set.
    async([&] {
        work();
        std::lock_guard lock(doneMutex);
        done = true;
        doneSignal.notify_one();
    });
    std::unique_lock lock(doneMutex);
    doneSignal.wait(lock, [&] { return done; });
}

bool SerialQueue::isCurrent() const
{
    return std::this_thread::get_id() == m_thread.get_id();
}

void SerialQueue::run()
{
    // The kernel keeps 15 characters of a thread name: enough to tell "quillet.feed" apart in a debugger.
    const QByteArray name = m_label.section(QLatin1Char('.'), -2).toUtf8().left(15);
    pthread_setname_np(pthread_self(), name.constData());

    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopping || !m_pending.empty(); });
        if (m_pending.empty())
            return; // stopping, and everything queued has run
        std::function<void()> work = std::move(m_pending.front());
        m_pending.pop_front();
        // Unlocked while the block runs, so async() from any thread, the block itself included,
        // can queue meanwhile.
        lock.unlock();
        work();
        lock.lock();
    }
}
