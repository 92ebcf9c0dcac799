/*
 * Keeps at most one AudioFilePlayer loaded and mirrors its state into Qt properties. toggle()
 * opens the dictation's archived file, applies the kept rate and starts the ticker. Each tick
 * copies the player's time and progress through setPosition, which signals only on change, and
 * unloads once playback has ended. stop() is the only path that unloads: it halts the ticker,
 * drops the player and resets the position to zero. The rate lives on this object, not on the
 * player, so it carries over to the next recording.
 */
#include "Data/Recordings/RecordingPlayer.h"

#include "App/Base/Log.h"
#include "App/Base/SharedSlot.h"
#include "Data/Recordings/AudioArchive.h"
#include "Platform/Audio/AudioFilePlayer.h"

#include <algorithm>

RecordingPlayer &RecordingPlayer::shared()
{
    return SharedSlot<RecordingPlayer>::require("RecordingPlayer");
}

RecordingPlayer::RecordingPlayer(QObject *parent)
    : QObject(parent)
{
    m_ticker.setInterval(tickMs);
    m_ticker.setTimerType(Qt::PreciseTimer);
    connect(&m_ticker, &QTimer::timeout, this, &RecordingPlayer::tick);
}

RecordingPlayer::~RecordingPlayer() = default;

double RecordingPlayer::duration() const
{
    return m_player ? m_player->duration() : 0;
}

void RecordingPlayer::toggle(const QString &sessionId)
{
    // The empty check keeps an empty id from matching when nothing is loaded.
    if (!m_playingSessionId.isEmpty() && m_playingSessionId == sessionId) {
        stop();
        return;
    }
    // Unloads first, so a failed open leaves nothing loaded rather than the previous recording.
    stop();
    QString error;
    std::unique_ptr<AudioFilePlayer> player = AudioFilePlayer::open(AudioArchive::fileURL(sessionId), &error, this);
    if (player) {
        player->setRate(m_rate);
        // A player that opened but cannot play is dropped, so it is never kept loaded; `error`
        // then holds the reason logged below.
        if (!player->play(&error))
            player.reset();
    }
    if (!player) {
        Log::shared().append(QStringLiteral("archive: playback failed, ") + error);
        return;
    }
    m_player = std::move(player);
    m_playingSessionId = sessionId;
    m_ticker.start();
    Q_EMIT playingSessionIdChanged();
    Q_EMIT changed();
}

void RecordingPlayer::stop()
{
    m_ticker.stop();
    if (m_player)
        m_player->stop();
    m_player.reset();
    // The id signals fire only when something was loaded, so stop() on an idle player emits
    // nothing.
    const bool unloaded = !m_playingSessionId.isEmpty();
    m_playingSessionId.clear();
    setPosition(0, 0);
    if (unloaded) {
        Q_EMIT playingSessionIdChanged();
        Q_EMIT changed();
    }
}

void RecordingPlayer::tick()
{
    if (!m_player)
        return;
    refresh();
    // End is taken as "not playing" with the time back at 0 or within 0.05 s of the duration: with
    // a 3.0 s recording, 2.97 s stops it.
    if (!m_player->isPlaying()
        && (m_player->currentTime() == 0 || m_player->currentTime() >= m_player->duration() - 0.05))
        stop(); // played to its end
}

void RecordingPlayer::refresh()
{
    const double time = m_player->currentTime();
    const double length = m_player->duration();
    // A zero length gives progress 0 instead of dividing by zero; 1.5 s of 3.0 s gives 0.5.
    setPosition(time, length > 0 ? time / length : 0);
}

void RecordingPlayer::setPosition(double currentTime, double progress)
{
    // Exact comparisons, so each property signal fires only on a real change and `changed` at most
    // once per call.
    const bool timeMoved = currentTime != m_currentTime;
    const bool progressMoved = progress != m_progress;
    m_currentTime = currentTime;
    m_progress = progress;
    if (timeMoved)
        Q_EMIT currentTimeChanged();
    if (progressMoved)
        Q_EMIT progressChanged();
    if (timeMoved || progressMoved)
        Q_EMIT changed();
}

void RecordingPlayer::restart()
{
    if (!m_player)
        return;
    m_player->setCurrentTime(0);
    m_player->play();
    refresh();
}

void RecordingPlayer::cycleRate()
{
    // 1.0, 1.5 and 2.0 are exact in float, so the equality tests hold; any other rate, such as
    // 1.25, falls to 1.
    setRate(m_rate == 1.0f ? 1.5f : m_rate == 1.5f ? 2.0f : 1.0f);
}

void RecordingPlayer::setRate(float rate)
{
    // Applied to the player before the unchanged-rate return, so a loaded player always gets the
    // requested rate.
    if (m_player)
        m_player->setRate(rate);
    if (rate == m_rate)
        return;
    m_rate = rate;
    Q_EMIT rateChanged();
    Q_EMIT changed();
}

void RecordingPlayer::seek(double to)
{
    if (!m_player)
        return;
    // The fraction scales the duration: 0.25 of an 8 s recording seeks to 2 s, and 1.7 clamps to
    // the end.
    m_player->setCurrentTime(std::clamp(to, 0.0, 1.0) * m_player->duration());
    refresh();
}
