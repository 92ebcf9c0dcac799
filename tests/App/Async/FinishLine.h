#pragma once

#include <QFuture>
#include <QPromise>

#include <atomic>
#include <memory>
#include <random>
#include <thread>
#include <vector>

/// Promises finished on a thread of their own, each one just as the test thread takes up its future:
/// the test calls `reach(i)` before it attaches to `future(i)` and `passed(i)` after, and the
/// finisher finishes promise i (with the result i) somewhere in between, give or take a few hundred
/// spins. That is where a continuation attached while its future finishes can run twice.
class FinishLine
{
public:
    explicit FinishLine(int count)
        : m_promises(count)
    {
        for (auto &promise : m_promises) {
            promise = std::make_shared<QPromise<int>>();
            promise->start();
        }
        m_finisher = std::thread([this] {
            std::minstd_rand jitter(7);
            for (int i = 0; i < int(m_promises.size()); ++i) {
                while (m_reached.load(std::memory_order_acquire) < i) {
                }
                spin(jitter() % 400);
                m_promises[i]->addResult(i);
                m_promises[i]->finish();
                m_finished.store(i, std::memory_order_release);
            }
        });
    }
    ~FinishLine() { m_finisher.join(); }
    FinishLine(const FinishLine &) = delete;
    FinishLine &operator=(const FinishLine &) = delete;

    QFuture<int> future(int i) const { return m_promises[i]->future(); }
    void reach(int i)
    {
        m_reached.store(i, std::memory_order_release);
        spin(m_jitter() % 400);
    }
    void passed(int i) const
    {
        while (m_finished.load(std::memory_order_acquire) < i) {
        }
    }

private:
    static void spin(unsigned rounds)
    {
        volatile unsigned sink = 0;
        for (unsigned n = 0; n < rounds; ++n)
            sink = n;
        static_cast<void>(sink);
    }

    std::vector<std::shared_ptr<QPromise<int>>> m_promises;
    std::atomic<int> m_reached{-1};
    std::atomic<int> m_finished{-1};
    std::minstd_rand m_jitter{11};
    std::thread m_finisher;
};
