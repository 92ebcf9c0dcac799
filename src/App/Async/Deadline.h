#pragma once

#include "App/Async/WhenReady.h"

#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QString>
#include <QTimer>

#include <exception>
#include <memory>
#include <string>

/// Thrown into a future that did not finish within its time limit.
class DeadlineExceeded : public std::exception
{
public:
    explicit DeadlineExceeded(const QString &what)
        : m_text(QString(what + QStringLiteral(" took too long")).toStdString())
    {
    }
    const char *what() const noexcept override { return m_text.c_str(); }

private:
    std::string m_text;
};

/// Awaiting something on the dictation road must never hang it: `Deadline::within()` gives a future
/// that finishes like `future` does, or fails with DeadlineExceeded once `ms` have passed, whichever
/// comes first. The result and the timer are both events on `context`'s thread; when `context` goes
/// away the result ends cancelled, at the latest when the limit has passed. A late result of `future` is dropped.
/// Called on `context`'s thread, a `future` that has already finished wins over any limit: its answer is queued before
/// the timer.
namespace Deadline {

namespace detail {
template <typename T>
struct Race
{
    QPromise<T> promise;
    bool settled = false;

    bool claim()
    {
        if (settled)
            return false;
        settled = true;
        return true;
    }
};
} // namespace detail

template <typename T>
QFuture<T> within(QFuture<T> future, int ms, QObject *context, const QString &what)
{
    auto race = std::make_shared<detail::Race<T>>();
    race->promise.start();
    QFuture<T> out = race->promise.future();
    Async::whenReady(future, context, [race](const Async::Outcome<T> &done) {
        if (!race->claim())
            return;
        if (!done.succeeded())
            race->promise.setException(done.failure());
        else if constexpr (!std::is_void_v<T>)
            race->promise.addResult(done.value());
        race->promise.finish();
    });
    QTimer::singleShot(ms, context, [race, what] {
        if (!race->claim())
            return;
        race->promise.setException(std::make_exception_ptr(DeadlineExceeded(what)));
        race->promise.finish();
    });
    return out;
}

} // namespace Deadline
