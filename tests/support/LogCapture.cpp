/*
 * Notes how long the shared log file is at construction, then later returns only what was written
 * after that offset. Both steps wait for the log to go idle first, so queued writes are counted on
 * the right side of the mark.
 */
#include "support/LogCapture.h"

#include "App/Base/Log.h"

#include <QFile>

LogCapture::LogCapture()
{
    Log::shared().waitForIdle();
    QFile f(Log::shared().fileName());
    // A log file that does not exist yet starts the mark at 0, so everything written later is
    // captured.
    m_start = f.exists() ? f.size() : 0;
}

QStringList LogCapture::lines() const
{
    Log::shared().waitForIdle();
    QFile f(Log::shared().fileName());
    // If the file cannot be opened or the mark cannot be reached, the result is an empty list.
    if (!f.open(QIODevice::ReadOnly) || !f.seek(m_start))
        return {};
    QStringList out;
    for (const QString &line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const qsizetype space = line.indexOf(QLatin1Char(' '));
        // Everything up to the first space is dropped; a line without a space is kept whole.
        out.append(space < 0 ? line : line.mid(space + 1));
    }
    return out;
}
