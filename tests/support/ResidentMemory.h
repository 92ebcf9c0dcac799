#pragma once

#include <QtGlobal>

#include <atomic>
#include <thread>

/// The process's resident memory (VmRSS), and the highest it reached while an instance lived: a
/// thread looks every few milliseconds, so a peak between two looks can be missed by that much.
class ResidentMemory
{
public:
    ResidentMemory();
    ~ResidentMemory();
    ResidentMemory(const ResidentMemory &) = delete;
    ResidentMemory &operator=(const ResidentMemory &) = delete;

    /// The resident memory now, in bytes.
    static qint64 now();
    /// The highest resident memory seen since construction, in bytes.
    qint64 peak() const { return m_peak.load(); }

private:
    std::atomic<qint64> m_peak;
    std::atomic<bool> m_stop{false};
    std::thread m_watcher;
};
