/*
 * Talks to the session bus media players through MediaPlayers and folds their per-player answers
 * into single futures. playingPlayers lists the players, asks each one for its playback status in
 * parallel and keeps those that report "Playing". isPlaying and pause are both built on it. pause
 * sends a pause command to each playing player and stores in m_paused only the players that
 * accepted. play takes that list, empties it and sends play to each of them. available checks once
 * whether the player list can be fetched and caches the answer in m_functional.
 */
#include "Capture/Desktop/NowPlayingControl.h"

#include "App/Async/Promises.h"
#include "App/Async/WhenReady.h"
#include "App/Base/Log.h"
#include "App/Base/SharedSlot.h"
#include "Platform/MediaPlayers.h"

#include <memory>

namespace {

// Runs `done` on `context`'s thread with the results of all `futures`, in their order; a future
// that failed counts as T's empty value (no status, no command accepted).
template <typename T, typename Done>
void whenAll(const QList<QFuture<T>> &futures, QObject *context, Done done)
{
    // Shared by every callback. Slot i receives future i's value, so the results keep their order
    // whatever order the futures finish in, and pending reaching zero runs done exactly once.
    struct State
    {
        QList<T> results;
        qsizetype pending = 0;
    };
    auto state = std::make_shared<State>();
    state->results.resize(futures.size());
    state->pending = futures.size();
    // With no futures, no callback would ever fire, so done runs at once, on the caller's stack,
    // with an empty list.
    if (futures.isEmpty()) {
        done(QList<T>());
        return;
    }
    for (qsizetype i = 0; i < futures.size(); ++i) {
        Async::whenReady(futures.at(i), context, [state, i, done](const Async::Outcome<T> &outcome) {
            // A failed status query stores an empty string, which never matches "Playing". A
            // failed command stores false, which counts as not accepted.
            state->results[i] = outcome.succeeded() ? outcome.value() : T();
            if (--state->pending == 0)
                done(state->results);
        });
    }
}

} // namespace

NowPlayingControl::NowPlayingControl(MediaPlayers *remote, QObject *parent)
    : QObject(parent)
    , m_remote(remote)
{
}

NowPlayingControl &NowPlayingControl::shared()
{
    return SharedSlot<NowPlayingControl>::require("NowPlayingControl");
}

QFuture<bool> NowPlayingControl::available()
{
    // The check is for a stored answer, so a cached false is returned just as a cached true is.
    if (m_functional)
        return QtFuture::makeReadyFuture(*m_functional);
    if (!m_remote) {
        m_functional = false;
        return QtFuture::makeReadyFuture(false);
    }
    auto promise = startedPromise<bool>();
    Async::whenReady(m_remote->players(), this,
                     [this, promise](const Async::Outcome<std::optional<QStringList>> &players) {
                         // A failed call and a call that returns no list both count as not
                         // functional. An empty list counts as functional.
                         const bool functional = players.succeeded() && players.value().has_value();
                         m_functional = functional;
                         Log::shared().append(functional ? QStringLiteral("nowplaying: adapter functional")
                                                         : QStringLiteral("nowplaying: adapter not functional"));
                         fulfil(*promise, functional);
                     });
    return promise->future();
}

QFuture<QStringList> NowPlayingControl::playingPlayers()
{
    auto promise = startedPromise<QStringList>();
    if (!m_remote) {
        fulfil(*promise, QStringList());
        return promise->future();
    }
    Async::whenReady(
        m_remote->players(), this, [this, promise](const Async::Outcome<std::optional<QStringList>> &players) {
            // On failure the name list is empty, so no status is asked for and whenAll fulfils the
            // promise at once with an empty list.
            const QStringList names = players.succeeded() ? players.value().value_or(QStringList()) : QStringList();
            QList<QFuture<QString>> statuses;
            for (const QString &name : names)
                statuses << m_remote->playbackStatus(name);
            whenAll(statuses, this, [promise, names](const QList<QString> &results) {
                QStringList playing;
                for (qsizetype i = 0; i < names.size(); ++i) {
                    // Only an exact "Playing" counts. For players [a, b, c] with statuses
                    // "Playing", "Paused" and "", the result is [a].
                    if (results.at(i) == QLatin1String("Playing"))
                        playing << names.at(i);
                }
                fulfil(*promise, playing);
            });
        });
    return promise->future();
}

QFuture<bool> NowPlayingControl::isPlaying()
{
    auto promise = startedPromise<bool>();
    Async::whenReady(playingPlayers(), this, [promise](const Async::Outcome<QStringList> &playing) {
        // A failed lookup and an empty list both give false.
        fulfil(*promise, playing.succeeded() && !playing.value().isEmpty());
    });
    return promise->future();
}

QFuture<bool> NowPlayingControl::pause()
{
    auto promise = startedPromise<bool>();
    // With no remote, playingPlayers yields an empty list, so this loop sends nothing and m_remote
    // is never used.
    Async::whenReady(playingPlayers(), this, [this, promise](const Async::Outcome<QStringList> &found) {
        const QStringList playing = found.succeeded() ? found.value() : QStringList();
        QList<QFuture<bool>> commands;
        for (const QString &name : playing)
            commands << m_remote->pause(name);
        whenAll(commands, this, [this, promise, playing](const QList<bool> &accepted) {
            // The list is replaced only once every command has answered, and a player that refused
            // the pause is left out, so play() never starts it.
            m_paused.clear();
            for (qsizetype i = 0; i < playing.size(); ++i) {
                if (accepted.at(i))
                    m_paused << playing.at(i);
            }
            fulfil(*promise, !m_paused.isEmpty());
        });
    });
    return promise->future();
}

QFuture<bool> NowPlayingControl::play()
{
    auto promise = startedPromise<bool>();
    // The list is emptied before any command goes out, so a second play() has nothing to resume,
    // even when there is no remote.
    const QStringList paused = std::exchange(m_paused, {});
    if (!m_remote || paused.isEmpty()) {
        fulfil(*promise, false);
        return promise->future();
    }
    QList<QFuture<bool>> commands;
    for (const QString &name : paused)
        commands << m_remote->play(name);
    // One acceptance is enough: [false, true] gives true.
    whenAll(commands, this, [promise](const QList<bool> &accepted) { fulfil(*promise, accepted.contains(true)); });
    return promise->future();
}
