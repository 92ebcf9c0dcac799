#include "Capture/Desktop/MediaPauser.h"

#include "App/Async/Promises.h"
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
    m_pausedSystemPlayer = false;
    m_resumeRequested = false;
    m_passRunning = true;
    const quint64 pass = ++m_pass;

    auto promise = startedPromise<void>();
    const auto finish = [this, promise, pass] {
        if (pass == m_pass)
            m_passRunning = false;
        promise->finish();
    };
    // A resume() that arrives during the pass wins: nothing further is paused, and what this pass
    // paused plays again at once.
    m_control->available().then(this, [this, pass, finish](bool usable) {
        // Without the session bus there is no other way to reach players on this desktop.
        if (!usable || pass != m_pass || m_resumeRequested)
            return finish();
        m_control->isPlaying().then(this, [this, pass, finish](bool playing) {
            if (!playing || pass != m_pass || m_resumeRequested)
                return finish();
            m_control->pause().then(this, [this, pass, finish](bool paused) {
                if (paused) {
                    Log::shared().append(QStringLiteral("media: paused the system player"));
                    m_pausedSystemPlayer = true;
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
    m_pausedSystemPlayer = false;
    m_control->play().then(this, [](bool played) {
        if (played)
            Log::shared().append(QStringLiteral("media: resumed the system player"));
    });
}
