#pragma once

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
/// comes first. Continuations and the timer run on `context`'s thread; when `context` goes away the
/// result is cancelled. A late result of `future` is dropped.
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
    future.then(context, [race](QFuture<T> done) {
        if (!race->claim())
            return;
        try {
            if constexpr (std::is_void_v<T>)
                done.waitForFinished(); // rethrows a failure
            else
                race->promise.addResult(done.result());
        } catch (...) {
            race->promise.setException(std::current_exception());
        }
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
