/*
 * Runs one pause pass each time a recording starts, as a chain of three asynchronous questions to
 * the now-playing control: can players be reached, is any playing, and pause them. Each pass gets
 * a number. A callback that finds its number out of date, or finds that a resume was already
 * requested, ends the chain. resume either marks the running pass so it leaves the media playing,
 * or plays again what a finished pass paused. m_pausedSystemPlayer remembers the pause until that
 * happens.
 */
#include "Capture/Desktop/MediaPauser.h"

#include "App/Async/Promises.h"
#include "App/Async/WhenReady.h"
#include "App/Base/Log.h"
#include "App/Base/Settings.h"
#include "App/Base/SharedSlot.h"
#include "Capture/Desktop/NowPlayingControl.h"

MediaPauser::MediaPauser(NowPlayingControl *control, Settings *settings, QObject *parent)
    : QObject(parent)
    , m_control(control)
    , m_settings(settings)
{
}

MediaPauser &MediaPauser::shared()
{
    return SharedSlot<MediaPauser>::require("MediaPauser");
}

bool MediaPauser::enabled() const
{
    return (m_settings ? *m_settings : Settings::shared()).boolValue(Settings::pauseMediaEnabled);
}

QFuture<void> MediaPauser::pausePlayingMedia()
{
    if (!enabled() || !m_control)
        return QtFuture::makeReadyFuture();
    // Resetting here forgets what an earlier pass paused, and the new number lets callbacks of
    // older passes recognise that they are stale.
    m_pausedSystemPlayer = false;
    m_resumeRequested = false;
    m_passRunning = true;
    const quint64 pass = ++m_pass;

    auto promise = startedPromise<void>();
    const auto finish = [this, promise, pass] {
        // Only the current pass clears the running flag, so an older pass that ends late cannot
        // mark a newer one as finished. The future is finished in every case.
        if (pass == m_pass)
            m_passRunning = false;
        promise->finish();
    };
    // A resume() that arrives during the pass wins: nothing further is paused, and what this pass
    // paused plays again at once.
    // A step whose question failed counts as "no": nothing is paused on a guess.
    Async::whenReady(m_control->available(), this, [this, pass, finish](const Async::Outcome<bool> &usable) {
        // Without the session bus there is no other way to reach players on this desktop.
        if (!usable.succeeded() || !usable.value() || pass != m_pass || m_resumeRequested)
            return finish();
        Async::whenReady(m_control->isPlaying(), this, [this, pass, finish](const Async::Outcome<bool> &playing) {
            if (!playing.succeeded() || !playing.value() || pass != m_pass || m_resumeRequested)
                return finish();
            Async::whenReady(m_control->pause(), this, [this, pass, finish](const Async::Outcome<bool> &paused) {
                if (paused.succeeded() && paused.value()) {
                    Log::shared().append(QStringLiteral("media: paused the system player"));
                    m_pausedSystemPlayer = true;
                    // The pause took effect after a resume had already been asked for during this
                    // pass, so playback is restored straight away.
                    if (pass == m_pass && m_resumeRequested)
                        resumeSystemPlayer();
                }
                finish();
            });
        });
    });
    return promise->future();
}

void MediaPauser::resume()
{
    if (m_passRunning)
        m_resumeRequested = true;
    if (m_pausedSystemPlayer)
        resumeSystemPlayer();
}

void MediaPauser::resumeSystemPlayer()
{
    // The flag is cleared before the command is sent, so a second resume() does not send play
    // again.
    m_pausedSystemPlayer = false;
    Async::whenReady(m_control->play(), this, [](const Async::Outcome<bool> &played) {
        if (played.succeeded() && played.value())
            Log::shared().append(QStringLiteral("media: resumed the system player"));
    });
}
