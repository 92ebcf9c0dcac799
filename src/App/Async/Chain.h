#pragma once

#include "App/Async/Outcome.h"
#include "App/Async/WhenReady.h"

#include <QFuture>
#include <QObject>
#include <QPromise>

#include <exception>
#include <memory>
#include <type_traits>
#include <utility>

namespace Async {

/// The object whose thread runs the steps of `chain()`: a thread of its own with an event loop,
/// started on first use and stopped when the application object goes.
QObject *chainContext();

namespace detail {

template <typename R>
struct Flattened
{
    using type = R;
    static constexpr bool nested = false;
};

template <typename U>
struct Flattened<QFuture<U>>
{
    using type = U;
    static constexpr bool nested = true;
};

template <typename T, typename Step>
constexpr bool takesOutcome = std::is_invocable_v<Step &, const Outcome<T> &>;

template <typename T, typename Step>
decltype(auto) call(Step &step, const Outcome<T> &outcome)
{
    if constexpr (takesOutcome<T, Step>)
        return step(outcome);
    else if constexpr (std::is_void_v<T>)
        return step();
    else
        return step(outcome.value());
}

template <typename T, typename Step>
using StepResult = decltype(call<T>(std::declval<Step &>(), std::declval<const Outcome<T> &>()));

template <typename U>
void settle(QPromise<U> &promise, const Outcome<U> &outcome)
{
    if (!outcome.succeeded())
        promise.setException(outcome.failure());
    else if constexpr (!std::is_void_v<U>)
        promise.addResult(outcome.value());
    promise.finish();
}

} // namespace detail

/// A future that finishes with what `step` makes of `future`'s result, for code that has no object
/// of its own to be answered on (QFuture::then without a context has the same double run as with
/// one). `step` runs on the chain thread, never inside the caller; it may take the result (a
/// failure of `future` then passes on and `step` is skipped), nothing for a QFuture<void>, or the
/// whole Outcome (and decide about a failure itself). What `step` throws becomes the failure of the
/// returned future; a QFuture that `step` returns is followed, so its result is the one handed on.
template <typename T, typename Step>
auto chain(const QFuture<T> &future, Step step)
{
    using Result = std::remove_cvref_t<detail::StepResult<T, Step>>;
    using U = typename detail::Flattened<Result>::type;
    auto promise = std::make_shared<QPromise<U>>();
    promise->start();
    QFuture<U> out = promise->future();
    whenReady(future, chainContext(), [promise, step = std::move(step)](const Outcome<T> &outcome) mutable {
        if constexpr (!detail::takesOutcome<T, Step>) {
            if (!outcome.succeeded()) {
                detail::settle(*promise, Outcome<U>::failed(outcome.failure()));
                return;
            }
        }
        try {
            if constexpr (detail::Flattened<Result>::nested) {
                QFuture<U> next = detail::call<T>(step, outcome);
                whenReady(next, chainContext(),
                          [promise](const Outcome<U> &followed) { detail::settle(*promise, followed); });
            } else if constexpr (std::is_void_v<U>) {
                detail::call<T>(step, outcome);
                detail::settle(*promise, Outcome<U>::success());
            } else {
                detail::settle(*promise, Outcome<U>::success(detail::call<T>(step, outcome)));
            }
        } catch (...) {
            detail::settle(*promise, Outcome<U>::failed(std::current_exception()));
        }
    });
    return out;
}

} // namespace Async
