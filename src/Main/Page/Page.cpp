#include "Main/Page/Page.h"

#include "App/Base/Log.h"
#include "Main/Page/PageContext.h"

#include <QException>

namespace {

QString describe(std::exception_ptr failure)
{
    if (!failure)
        return QStringLiteral("no result");
    try {
        std::rethrow_exception(failure);
    } catch (const QUnhandledException &wrapped) {
        // What a task threw that is not a QException comes wrapped.
        return wrapped.exception() ? describe(wrapped.exception()) : QStringLiteral("unknown error");
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

} // namespace

Page::Page(MainSection section, PageContext &context, QWidget *parent)
    : QWidget(parent)
    , m_section(section)
    , m_context(context)
{
    setObjectName(QStringLiteral("page-") + MainSections::rawValue(section));
}

Page::~Page()
{
    // A read not started yet runs right here on this thread; its answer is an event to a watcher
    // that goes with the page, so nothing of it is applied.
    for (Running &running : m_running) {
        try {
            running.future.waitForFinished();
        } catch (...) {
            logFailure(running.kind, std::current_exception());
        }
    }
}

void Page::reload()
{
    m_loaded = false;
    startReload();
    if (m_loadsOut == 0) {
        // Announced from the event loop, as a read's result would be, so that a caller can connect
        // after reload() returns.
        QMetaObject::invokeMethod(this, &Page::announceLoaded, Qt::QueuedConnection);
    }
}

void Page::loadStarted()
{
    ++m_loadsOut;
    m_loaded = false;
}

void Page::loadEnded()
{
    --m_loadsOut;
    announceLoaded();
}

void Page::announceLoaded()
{
    if (m_loadsOut > 0 || m_loaded)
        return;
    m_loaded = true;
    Q_EMIT loaded();
}

void Page::logFailure(Task kind, std::exception_ptr failure) const
{
    Log::shared().append(MainSections::rawValue(m_section)
                         + (kind == Task::load ? QStringLiteral(": load failed, ") : QStringLiteral(": work failed, "))
                         + describe(failure));
}
