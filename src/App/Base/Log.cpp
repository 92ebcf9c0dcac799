#include "App/Base/Log.h"

#include "App/Base/AppPaths.h"

#include <QDateTime>
#include <QFile>

Log &Log::shared()
{
    // Function-local static: created once, thread-safely, on first use.
    static Log instance;
    return instance;
}

Log::Log()
    : m_fileName(AppPaths::logFile())
{
    AppPaths::ensureDataFolder(); // an error here only means later lines are lost
    m_thread = std::thread([this] { run(); });
}

Log::~Log()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void Log::append(const QString &message)
{
    {
        std::lock_guard lock(m_mutex);
        m_pending.push_back(message);
    }
    m_wake.notify_one();
}

void Log::waitForIdle()
{
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return m_pending.empty() && !m_writing; });
}

void Log::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopping || !m_pending.empty(); });
        if (m_pending.empty() && m_stopping)
            return;
        const QString message = std::move(m_pending.front());
        m_pending.pop_front();
        m_writing = true;
        lock.unlock();
        writeLine(message);
        lock.lock();
        m_writing = false;
        if (m_pending.empty())
            m_idle.notify_all();
    }
}

void Log::writeLine(const QString &message)
{
    // The stamp is the time of writing, UTC, whole seconds, trailing Z.
    const QString stamp = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
    const QByteArray line = (stamp + QLatin1Char(' ') + message + QLatin1Char('\n')).toUtf8();
    // Append only: an existing log is never rewritten. Opened and closed per line. It tells what
    // the user dictated into which window: made for the user alone.
    QFile file(m_fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append, QFile::ReadOwner | QFile::WriteOwner))
        return;
    file.write(line);
    file.close();
}
