#pragma once

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <functional>

/// Runs `look` from inside a running event loop, as the application's own loop runs once the
/// launch is over, as soon as `ready` holds (checked every 10 ms, for at most 5 s; no `ready`: at
/// once). A test function runs outside any loop, and whatever waits for "the loop" (a deferred
/// delete asked for inside an event before the loop started) shows only from in here.
inline void whileTheLoopRuns(const std::function<void()> &look, const std::function<bool()> &ready = {})
{
    QEventLoop loop;
    QElapsedTimer waited;
    waited.start();
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (ready && !ready() && waited.elapsed() < 5000)
            return;
        poll.stop();
        look();
        loop.quit();
    });
    poll.start();
    loop.exec();
}
