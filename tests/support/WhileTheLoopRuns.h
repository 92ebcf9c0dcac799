#pragma once

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <functional>

/// Runs `look` from inside a running event loop, as the application's own loop runs once the
/// launch is over, one turn of the loop after `ready` holds (checked every 10 ms, for at most 5 s;
/// no `ready`: at once). A test function runs outside any loop, and whatever waits for "the loop"
/// (a deferred delete asked for inside an event before the loop started) shows only from in here.
inline void whileTheLoopRuns(const std::function<void()> &look, const std::function<bool()> &ready = {})
{
    QEventLoop loop;
    QElapsedTimer waited;
    waited.start();
    QTimer poll;
    poll.setInterval(10);
    bool settled = !ready;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (ready && !ready() && waited.elapsed() < 5000)
            return;
        // What made `ready` hold may have asked for deferred deletes in the same turn of the loop:
        // look one turn later, once the loop has carried them out.
        if (!settled) {
            settled = true;
            return;
        }
        poll.stop();
        look();
        loop.quit();
    });
    poll.start();
    loop.exec();
}
