#pragma once

#include <QSemaphore>
#include <QThreadPool>

/// Holds every thread of the global pool while it lives, so that work started meanwhile waits in
/// the pool's queue (and a waitForFinished() on it runs it on the thread that waits). Going, it
/// lets the threads go and waits until the pool is idle.
class PoolHold
{
public:
    PoolHold()
        : m_threads(QThreadPool::globalInstance()->maxThreadCount())
    {
        for (int i = 0; i < m_threads; ++i) {
            QThreadPool::globalInstance()->start([this] {
                m_held.release();
                m_release.acquire();
            });
        }
        m_held.acquire(m_threads);
    }
    ~PoolHold()
    {
        m_release.release(m_threads);
        QThreadPool::globalInstance()->waitForDone();
    }
    PoolHold(const PoolHold &) = delete;
    PoolHold &operator=(const PoolHold &) = delete;

private:
    const int m_threads;
    QSemaphore m_held;
    QSemaphore m_release;
};
