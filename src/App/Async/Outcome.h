#pragma once

#include <QException>
#include <QFuture>

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace Async {

/// The failure of work that ended with neither a result nor an error of its own: it was cancelled,
/// or whoever promised the result dropped the promise.
class NoResult : public std::exception
{
public:
    const char *what() const noexcept override { return "no result"; }
};

/// What finished work came to: its result, or the failure that ended it. Handing this over instead
/// of the finished QFuture keeps a failure a value: reading it cannot throw, so no failure can
/// escape from a callback into the event loop.
template <typename T>
class Outcome
{
    using Stored = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

public:
    /// Reads `finished`, which must have finished. A task's exception that is no QException reaches
    /// QFuture wrapped in a QUnhandledException; the wrapped exception is the failure.
    static Outcome of(QFuture<T> finished)
    {
        Outcome outcome;
        try {
            finished.waitForFinished(); // rethrows what the work threw
        } catch (const QUnhandledException &wrapped) {
            outcome.m_failure = wrapped.exception() ? wrapped.exception() : std::current_exception();
            return outcome;
        } catch (...) {
            outcome.m_failure = std::current_exception();
            return outcome;
        }
        if constexpr (std::is_void_v<T>) {
            if (finished.isCanceled())
                outcome.m_failure = std::make_exception_ptr(NoResult());
        } else {
            // A result that arrived counts even when the work was cancelled afterwards.
            if (finished.resultCount() > 0)
                outcome.m_value = finished.result();
            else
                outcome.m_failure = std::make_exception_ptr(NoResult());
        }
        return outcome;
    }

    template <typename... Value>
    static Outcome success(Value &&...value)
    {
        Outcome outcome;
        outcome.m_value.emplace(std::forward<Value>(value)...);
        return outcome;
    }

    static Outcome failed(std::exception_ptr failure)
    {
        Outcome outcome;
        outcome.m_failure = failure ? std::move(failure) : std::make_exception_ptr(NoResult());
        return outcome;
    }

    bool succeeded() const { return !m_failure; }
    /// Null when the work succeeded.
    std::exception_ptr failure() const { return m_failure; }

    const Stored &value() const requires(!std::is_void_v<T>)
    {
        Q_ASSERT(succeeded());
        return *m_value;
    }

private:
    Outcome() = default;

    std::optional<Stored> m_value;
    std::exception_ptr m_failure;
};

} // namespace Async
