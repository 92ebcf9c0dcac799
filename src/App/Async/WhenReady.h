#pragma once

#include "App/Async/Outcome.h"

#include <QFuture>
#include <QFutureWatcher>
#include <QMetaObject>
#include <QObject>
#include <QThread>

#include <concepts>
#include <optional>
#include <utility>

namespace Async {

/// Calls `deliver` with the Outcome of `future` once it has finished: on `context`'s thread, from
/// its event loop, exactly once, and never while a caller is still on the stack, not even for a
/// future that finished long ago. Nothing is delivered once `context` is gone, and `deliver` is
/// freed with it. Callable from any thread.
///
/// This is the program's way of getting an asynchronous result back; QFuture::then and the
/// continuations built on it (onFailed, onCanceled, unwrap) are not used. On Qt 6.4 a continuation
/// attached while its future is finishing runs twice, the second time over a promise it already
/// spent, which crashes the program; a continuation with a context also runs at once inside the
/// caller when the future has finished, or when waitForFinished() runs the task on the calling
/// thread. A QFutureWatcher hears of the end under the future's own lock and answers with an event.
template <typename T, typename Deliver>
requires std::invocable<Deliver &, Outcome<T>>
void whenReady(const QFuture<T> &future, QObject *context, Deliver deliver)
{
    Q_ASSERT(context);
    if (QThread::currentThread() != context->thread()) {
        // A watcher belongs to its context's thread, so it is made there; a context that goes
        // before that takes the request with it.
        QMetaObject::invokeMethod(
            context,
            [future, context, deliver = std::move(deliver)]() mutable {
                whenReady(future, context, std::move(deliver));
            },
            Qt::QueuedConnection);
        return;
    }
    auto *watcher = new QFutureWatcher<T>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher,
                     [watcher, pending = std::optional<Deliver>(std::move(deliver))]() mutable {
                         if (!pending)
                             return;
                         Deliver once = std::move(*pending);
                         pending.reset();
                         watcher->deleteLater();
                         once(Outcome<T>::of(watcher->future()));
                     });
    watcher->setFuture(future);
}

} // namespace Async
