/*
 * Measures the process's resident memory: now() reads the VmRSS line of /proc/self/status, and the
 * constructor starts a thread that samples it every 5 ms and raises m_peak until the destructor
 * sets m_stop and joins it.
 */
#include "support/ResidentMemory.h"

#include <QFile>

#include <chrono>

ResidentMemory::ResidentMemory()
    : m_peak(now())
{
    m_watcher = std::thread([this] {
        while (!m_stop.load()) {
            const qint64 current = now();
            qint64 seen = m_peak.load();
            // Only a higher reading is stored; a failed exchange reloads seen, so the loop retries
            // only while current is still above it.
            while (current > seen && !m_peak.compare_exchange_weak(seen, current)) {
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
}

ResidentMemory::~ResidentMemory()
{
    m_stop.store(true);
    m_watcher.join();
}

qint64 ResidentMemory::now()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // A line such as "VmRSS:   5120 kB" gives 5120 after the prefix, trimming and the split,
        // times 1024 for 5242880 bytes; an unreadable file or no such line gives 0.
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
    }
    return 0;
}
