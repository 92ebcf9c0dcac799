#pragma once

#include <QPointer>
#include <QWidget>

class HistoryIconButton;
class QLabel;
class RecordingPlayer;
class SpeedChip;
class WaveformStrip;

/// The playback control of one dictation's recording: its waveform (also the seek strip) over a
/// line with the elapsed time, restart, play or stop, the speed chip and the total time. It drives
/// the shared player, and shows live times and progress only while its own recording is the
/// player's loaded one. Without a player it shows the recording and does nothing.
class PlayerBar : public QWidget
{
    Q_OBJECT
public:
    PlayerBar(RecordingPlayer *player, QWidget *parent = nullptr);

    /// The dictation whose recording the bar controls; reads its waveform (kept per id).
    void setSessionId(const QString &sessionId);
    QString sessionId() const { return m_sessionId; }
    /// True while the player has this bar's recording loaded.
    bool isCurrent() const;

    WaveformStrip *strip() const { return m_strip; }
    QLabel *elapsedLabel() const { return m_elapsed; }
    QLabel *totalLabel() const { return m_total; }
    HistoryIconButton *restartButton() const { return m_restart; }
    HistoryIconButton *playButton() const { return m_play; }
    SpeedChip *speedChip() const { return m_speed; }

private:
    void refresh();
    void seek(double fraction);

    QPointer<RecordingPlayer> m_player;
    QString m_sessionId;
    WaveformStrip *m_strip = nullptr;
    QLabel *m_elapsed = nullptr;
    QLabel *m_total = nullptr;
    HistoryIconButton *m_restart = nullptr;
    HistoryIconButton *m_play = nullptr;
    SpeedChip *m_speed = nullptr;
};
