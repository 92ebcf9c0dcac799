#pragma once

#include "Capture/Desktop/FrontContext.h"
#include "Capture/Dictation/DictationEnvironment.h"
#include "Capture/Dictation/DictationLimits.h"
#include "Capture/Dictation/DictationRecorder.h"
#include "Capture/Dictation/DictationSpeech.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class DictationProcessing;
class HotkeyMonitor;
class Refiner;
class SessionStore;
struct Recording;

/// Runs dictations, one at a time, from the hot key's press to the stored session: it owns the
/// hot-key monitor, the recorder, the speech engine, the live streams of the current recording and
/// the model refiner, and moves through `idle`, `recording` and `processing`.
///
/// GUI thread only. The only work that leaves it is the live-buffer sink (on the recorder's feed
/// queue) and the background storing of a finished dictation.
class DictationController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
    Q_PROPERTY(QString lastSummary READ lastSummaryText NOTIFY lastSummaryChanged)
    Q_PROPERTY(QString lastTranscript READ lastTranscriptText NOTIFY lastTranscriptChanged)
public:
    enum class State { idle, recording, processing };
    Q_ENUM(State)

    /// A release at least this long after the press ends the recording; a shorter press is a tap.
    static constexpr qint64 tapThresholdMs = 350;

    /// What the controller owns and asks, handed over by the composition root (or a test).
    struct Parts
    {
        std::unique_ptr<HotkeyMonitor> hotkey;
        std::unique_ptr<DictationRecorder> recorder;
        std::unique_ptr<DictationSpeech> engine;
        /// The on-device model refiner; shared with the background deep clean.
        std::shared_ptr<Refiner> refiner;
        std::unique_ptr<DictationEnvironment> environment;
        /// The database, or null when it cannot be opened. Asked anew at each use.
        std::function<SessionStore *()> store;
        /// Monotonic milliseconds, for the tap threshold. Empty: a real clock.
        std::function<qint64()> clock;
        DictationLimits limits;
    };

    explicit DictationController(Parts parts, QObject *parent = nullptr);
    ~DictationController() override;

    /// The application's live controller (owned by its composition root); fatal when none is alive.
    static DictationController &shared();
    /// Whether a live controller exists (a tray or menu built without one leaves dictation out).
    static bool hasShared();

    State state() const { return m_state; }
    const std::optional<QString> &lastSummary() const { return m_lastSummary; }
    const std::optional<QString> &lastTranscript() const { return m_lastTranscript; }
    QString lastSummaryText() const { return m_lastSummary.value_or(QString()); }
    QString lastTranscriptText() const { return m_lastTranscript.value_or(QString()); }
    const std::optional<FrontContext> &lastContext() const { return m_lastContext; }

    /// At launch: wires and arms the hot key, prewarms the model refiner and prepares the speech
    /// models of the dictation language.
    void activate();
    /// Re-arms the hot key for the binding now stored.
    void reloadHotkey();
    /// Puts the last transcript on the clipboard; nothing before the first dictation.
    void copyLastTranscript();

    HotkeyMonitor &hotkey() { return *m_hotkey; }

    /// Where the time of the last processed dictation went, in milliseconds since processing began.
    struct Timings
    {
        qint64 transcribed = -1; ///< the streams finished (or the batch ended) and a transcript was chosen
        qint64 cleaned = -1;     ///< cleanup or the style rewrite ended
        qint64 inserted = -1;    ///< the text was inserted or copied
        qint64 idle = -1;        ///< back to idle (storing was handed to the background)
    };
    const Timings &lastTimings() const { return m_lastTimings; }

    /// The capitalised words of the window title and application name that help recognition.
    static QStringList contextWords(const std::optional<FrontContext> &context);

Q_SIGNALS:
    void stateChanged(DictationController::State state);
    void lastSummaryChanged();
    void lastTranscriptChanged();
    /// A dictation came back to `idle` (after its summary was set).
    void dictationEnded();

private:
    friend class DictationProcessing;

    void hotkeyPressed();
    void hotkeyReleased();
    void begin();
    void finish();
    void openLiveStreams(quint64 dictation, const QString &language, const QStringList &terms);
    void openStream(quint64 dictation, QStringList candidates, int index,
                    QList<std::shared_ptr<DictationStream>> opened, QStringList terms);
    void attachStreams(quint64 dictation, const QStringList &candidates,
                       const QList<std::shared_ptr<DictationStream>> &opened);
    void dumpForDebugging(const Recording &recording);
    qint64 now() const;

    // Used by the processing task.
    void setState(State state);
    void setSummary(const QString &summary);
    void setLastTranscript(const QString &text);
    void hideIndicatorLaterIfIdle(int ms);

    State m_state = State::idle;
    std::optional<QString> m_lastSummary;
    std::optional<QString> m_lastTranscript;
    std::unique_ptr<HotkeyMonitor> m_hotkey;
    std::unique_ptr<DictationRecorder> m_recorder;
    std::unique_ptr<DictationSpeech> m_engine;
    QList<std::shared_ptr<DictationStream>> m_activeStreams;
    std::shared_ptr<Refiner> m_refiner;
    std::unique_ptr<DictationEnvironment> m_environment;
    std::function<SessionStore *()> m_store;
    std::function<qint64()> m_clock;
    DictationLimits m_limits;
    QElapsedTimer m_monotonic;

    std::optional<qint64> m_pressStartedAt;
    std::optional<FrontContext> m_lastContext;
    QString m_activeLanguage = QStringLiteral("en-US");
    bool m_activeCleanupEnabled = true;
    QString m_activeStyleId = QStringLiteral("standard");
    /// Counts dictations, so that a late stream opening never joins a newer recording.
    quint64 m_dictation = 0;
    QPointer<DictationProcessing> m_processing;
    quint64 m_timedMessages = 0; ///< counts indicator messages shown for a time
    Timings m_lastTimings;
};
