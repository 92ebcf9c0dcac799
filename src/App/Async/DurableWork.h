#pragma once

#include <functional>

/// Background work whose result must not be lost when the process ends: storing a finished
/// dictation and the writes that follow it. It runs on a pool of its own, so the application can
/// wait for exactly this work when it quits and leave everything else (model loading, page reads,
/// topic tagging) unfinished; those only compute what the next run computes again.
namespace DurableWork {

/// Runs `task` on the durable pool, behind nothing the user waits for.
void start(std::function<void()> task);

/// Blocks until every task started so far has ended.
void waitForDone();

} // namespace DurableWork
