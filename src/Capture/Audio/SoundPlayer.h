#pragma once

#include <QObject>
#include <QString>

#include <memory>

class ChimePlayer;
class Settings;

/// The start and stop chimes of a recording, "record-start" and "record-stop" (Core Audio Format
/// files built into the program as Qt resources under ":/sounds"). They play while the
/// `playSounds` setting is on, read at every chime. GUI thread; playing never blocks.
class SoundPlayer : public QObject
{
    Q_OBJECT
public:
    /// The application's live instance (owned by its composition root); fatal when none is alive.
    static SoundPlayer &shared();

    /// Chimes from `folder` (a directory or a resource prefix); `settings` must outlive this.
    SoundPlayer(const QString &folder, const Settings &settings, QObject *parent = nullptr);
    ~SoundPlayer() override;

    void playStart();
    void playStop();

    /// Whether each chime could be loaded, and whether it is sounding now.
    bool hasStart() const { return m_startPlayer != nullptr; }
    bool hasStop() const { return m_stopPlayer != nullptr; }
    bool isStartPlaying() const;
    bool isStopPlaying() const;

private:
    std::unique_ptr<ChimePlayer> load(const QString &name);
    bool enabled() const;

    const QString m_folder;
    const Settings &m_settings;
    std::unique_ptr<ChimePlayer> m_startPlayer;
    std::unique_ptr<ChimePlayer> m_stopPlayer;
};
