#pragma once

#include "Capture/Practice/AttemptResult.h"
#include "Capture/Practice/PracticeExercise.h"
#include "Data/Records/Recording.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class AudioHardware;
class Settings;
class SoundPlayer;
class TranscriptionEngine;

/// Runs one practice drill: records a first attempt with its own recorder, transcribes it on the
/// device with its own engine, measures it, offers a hint, then does the same for a second attempt
/// and compares the two. Nothing is stored. GUI thread only.
///
/// Releasing the controller (its sheet closed) or resetting it while it records stops the
/// recorder, so the microphone is never left open, and a transcription that finishes afterwards
/// is dropped.
class PracticeController : public QObject
{
    Q_OBJECT
public:
    struct Phase
    {
        enum class Kind { ready, recording, processing, failed };
        Kind kind = Kind::ready;
        /// For `failed`: the text shown to the user.
        QString message;

        static Phase ready() { return {Kind::ready, {}}; }
        static Phase recording() { return {Kind::recording, {}}; }
        static Phase processing() { return {Kind::processing, {}}; }
        static Phase failed(const QString &message) { return {Kind::failed, message}; }
        bool operator==(const Phase &) const = default;
    };

    /// What a controller works with; each controller owns its own recorder and engine.
    struct Services
    {
        /// The microphone recorder: start gives false when it cannot start; stop gives nothing
        /// when no audio was captured.
        std::function<bool()> startRecorder;
        std::function<std::optional<Recording>()> stopRecorder;
        std::unique_ptr<TranscriptionEngine> engine;
        SoundPlayer *sounds = nullptr;
        const Settings *settings = nullptr;
        /// The candidate languages of the automatic choice, most likely first.
        std::function<QStringList()> automaticLanguages;
    };

    /// A controller's own microphone recorder over `hardware` and on-device speech engine, with the
    /// shared chimes and settings, and the automatic language choice over the stored history.
    static Services desktopServices(std::shared_ptr<const AudioHardware> hardware);

    static const QString microphoneMessage;
    static const QString noAudioMessage;
    static const QString transcriptionMessage;
    static const QString noSpeechMessage;

    PracticeController(const PracticeExercise &exercise, Services services, QObject *parent = nullptr);
    ~PracticeController() override;

    PracticeExercise exercise() const { return m_exercise; }
    Phase phase() const { return m_phase; }
    /// Measured attempts in recording order; never more than two.
    QList<AttemptResult> attempts() const { return m_attempts; }
    /// Seconds since the current recording started, refreshed every 0.2 s while recording.
    double elapsed() const { return m_elapsed; }

    /// Starts an attempt when the phase is ready and fewer than two attempts exist.
    void startRecording();
    /// Ends the attempt being recorded; its transcription continues in the background.
    void stopRecording();
    /// Practise again: no attempts, elapsed 0, phase ready. A recording under way is stopped and
    /// dropped, and a transcription under way is ignored when it finishes.
    void reset();
    /// From failed back to ready; any other phase stays.
    void clearError();

    /// The hint for the second try; only while exactly one attempt exists.
    std::optional<QString> targetHint() const;
    /// The comparison of the first two attempts; once two exist.
    std::optional<QString> improvement() const;

    static std::optional<QString> targetHint(const QString &exerciseId, const QList<AttemptResult> &attempts);
    static std::optional<QString> improvement(const QList<AttemptResult> &attempts);

Q_SIGNALS:
    void phaseChanged();
    void attemptsChanged();
    void elapsedChanged();

private:
    void setPhase(const Phase &phase);
    void setElapsed(double seconds);
    /// Stops the ticker and the recorder without keeping what was captured.
    void abandonRecording();
    QString language() const;
    void transcribed(quint64 generation, const QString &text, double duration);
    void transcriptionFailed(quint64 generation);

    const PracticeExercise m_exercise;
    Services m_services;
    Phase m_phase;
    QList<AttemptResult> m_attempts;
    double m_elapsed = 0;
    QElapsedTimer m_startedAt; // invalid when no recording runs
    QTimer m_ticker;
    /// Bumped by every transcription started and every reset; a result of an older one is dropped.
    quint64 m_generation = 0;
};
