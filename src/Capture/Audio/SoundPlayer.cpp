/*
 * Loads the start and stop chimes once, at construction, from "<folder>/<name>.caf", and plays
 * each on request while the playSounds setting is on. A file that is missing is logged and leaves
 * its chime null. A file that exists but cannot be decoded also leaves it null, without a log
 * line. Every play and status call checks for null, so a missing chime stays silent instead of
 * failing.
 */
#include "Capture/Audio/SoundPlayer.h"

#include "App/Base/Log.h"
#include "App/Base/Settings.h"
#include "App/Base/SharedSlot.h"
#include "Capture/Audio/ChimePlayer.h"

#include <QDir>
#include <QFile>

SoundPlayer &SoundPlayer::shared()
{
    return SharedSlot<SoundPlayer>::require("SoundPlayer");
}

SoundPlayer::SoundPlayer(const QString &folder, const Settings &settings, QObject *parent)
    : QObject(parent)
    , m_folder(folder)
    , m_settings(settings)
{
    m_startPlayer = load(QStringLiteral("record-start"));
    m_stopPlayer = load(QStringLiteral("record-stop"));
}

SoundPlayer::~SoundPlayer() = default;

std::unique_ptr<ChimePlayer> SoundPlayer::load(const QString &name)
{
    // For example, the folder ":/sounds" and the name "record-start" give
    // ":/sounds/record-start.caf".
    const QString path = m_folder + QLatin1Char('/') + name + QStringLiteral(".caf");
    if (!QFile::exists(path)) {
        Log::shared().append(QStringLiteral("sounds: ") + name + QStringLiteral(" missing from bundle"));
        return nullptr;
    }
    return ChimePlayer::load(path);
}

bool SoundPlayer::enabled() const
{
    // The setting is read on every call, so turning it off silences the very next chime.
    return m_settings.boolValue(Settings::playSounds);
}

void SoundPlayer::playStart()
{
    if (enabled() && m_startPlayer)
        m_startPlayer->play();
}

void SoundPlayer::playStop()
{
    if (enabled() && m_stopPlayer)
        m_stopPlayer->play();
}

bool SoundPlayer::isStartPlaying() const
{
    return m_startPlayer && m_startPlayer->isPlaying();
}

bool SoundPlayer::isStopPlaying() const
{
    return m_stopPlayer && m_stopPlayer->isPlaying();
}
