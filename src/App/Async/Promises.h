#pragma once

#include <QPromise>

#include <memory>
#include <type_traits>

// Small helpers for handing out a QFuture that a later callback completes. The promise is shared
// because the callbacks that finish it are copied around (Qt continuations, queued lambdas).

/// A promise already started, so that its future reads as running until it is fulfilled.
template <typename T>
std::shared_ptr<QPromise<T>> startedPromise()
{
    auto promise = std::make_shared<QPromise<T>>();
    promise->start();
    return promise;
}

/// Gives `promise` its one result and finishes it.
template <typename T>
void fulfil(QPromise<T> &promise, const std::type_identity_t<T> &value)
{
    promise.addResult(value);
    promise.finish();
}
