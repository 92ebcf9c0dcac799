/*
 * Drives a drill of at most two spoken attempts through the phases ready, recording, processing
 * and then ready again or failed. startRecording and stopRecording call the Services recorder
 * functions, and a 200 ms ticker keeps elapsed current in between. The recording goes to the
 * engine asynchronously. Its result returns through transcribed or transcriptionFailed only when
 * its generation is still the newest, and a kept attempt is measured and appended. targetHint and
 * improvement are pure functions of the exercise id and the attempts, so the member versions only
 * pass in the controller's state.
 */
#include "Capture/Practice/PracticeController.h"

#include "App/Async/WhenReady.h"
#include "App/Base/Settings.h"
#include "Capture/Audio/AudioRecorder.h"
#include "Capture/Audio/SoundPlayer.h"
#include "Data/Insights/InsightNumbers.h"
#include "Data/Store/AutoLanguageHistory.h"
#include "Transcription/AppleSpeechEngine.h"
#include "Transcription/TranscriptionEngine.h"
#include "Transcription/TranscriptionResult.h"

#include <QFuture>

#include <algorithm>
#include <cmath>

const QString PracticeController::microphoneMessage =
    QStringLiteral("The microphone could not start. Please check your input in Settings.");
const QString PracticeController::noAudioMessage = QStringLiteral("No audio was captured. Please try again.");
const QString PracticeController::transcriptionMessage =
    QStringLiteral("The attempt could not be transcribed. Please try again.");
const QString PracticeController::noSpeechMessage =
    QStringLiteral("No speech was recognised. Please speak a little louder and try again.");

PracticeController::Services PracticeController::desktopServices(std::shared_ptr<const AudioHardware> hardware)
{
    Services services;
    auto recorder = std::make_shared<AudioRecorder>(std::move(hardware), Settings::shared());
    // Both functions capture one shared recorder, so start and stop act on the same instance for
    // as long as either function is kept.
    services.startRecorder = [recorder] { return recorder->start(); };
    services.stopRecorder = [recorder] { return recorder->stop(); };
    services.engine = std::make_unique<AppleSpeechEngine>();
    services.sounds = &SoundPlayer::shared();
    services.settings = &Settings::shared();
    services.automaticLanguages = [] { return AutoLanguage::candidates(); };
    return services;
}

PracticeController::PracticeController(const PracticeExercise &exercise, Services services, QObject *parent)
    : QObject(parent)
    , m_exercise(exercise)
    , m_services(std::move(services))
{
    m_ticker.setInterval(200);
    // A tick that arrives after m_startedAt was invalidated leaves elapsed as it was.
    connect(&m_ticker, &QTimer::timeout, this, [this] {
        if (m_startedAt.isValid())
            setElapsed(double(m_startedAt.elapsed()) / 1000.0);
    });
}

PracticeController::~PracticeController()
{
    // The sheet closed mid-attempt: let go of the microphone. Transcriptions still running end in
    // continuations bound to this object, which Qt drops once it is gone.
    abandonRecording();
}

void PracticeController::startRecording()
{
    // A second start while recording does nothing, and so does a third attempt; a failed phase
    // needs clearError or reset first.
    if (m_phase.kind != Phase::Kind::ready || m_attempts.size() >= 2)
        return;
    // A missing start function is treated like a microphone that cannot start.
    if (!m_services.startRecorder || !m_services.startRecorder()) {
        setPhase(Phase::failed(microphoneMessage));
        return;
    }
    m_startedAt.start();
    setElapsed(0);
    setPhase(Phase::recording());
    if (m_services.sounds)
        m_services.sounds->playStart();
    m_ticker.start();
}

void PracticeController::stopRecording()
{
    if (m_phase.kind != Phase::Kind::recording)
        return;
    // The ticker stops first, so no tick changes elapsed after the duration below is taken.
    m_ticker.stop();
    if (m_services.sounds)
        m_services.sounds->playStop();
    const std::optional<Recording> recording =
        m_services.stopRecorder ? m_services.stopRecorder() : std::optional<Recording>();
    // The duration is read from the clock, not the last tick, which can lag by up to 200 ms;
    // m_elapsed is used only when the clock is invalid.
    const double duration = m_startedAt.isValid() ? double(m_startedAt.elapsed()) / 1000.0 : m_elapsed;
    m_startedAt.invalidate();
    if (!recording) {
        setPhase(Phase::failed(noAudioMessage));
        return;
    }
    setPhase(Phase::processing());
    // Without an engine the attempt fails at once and the captured audio is dropped.
    if (!m_services.engine) {
        setPhase(Phase::failed(transcriptionMessage));
        return;
    }
    // Each transcription gets a new generation, and the continuation carries it. A result that
    // arrives after a reset or a later stop no longer matches and is ignored. Passing this as the
    // context ties the continuation to the controller's lifetime.
    const quint64 generation = ++m_generation;
    Async::whenReady(m_services.engine->transcribe(*recording, language()), this,
                     [this, generation, duration](const Async::Outcome<TranscriptionResult> &result) {
                         if (result.succeeded())
                             transcribed(generation, result.value().text, duration);
                         else
                             transcriptionFailed(generation);
                     });
}

void PracticeController::reset()
{
    // This must run before the phase becomes ready, because the recorder is stopped only while the
    // phase still reads recording.
    abandonRecording();
    // A transcription still running when reset is called then finishes with a stale generation and
    // changes nothing.
    ++m_generation;
    if (!m_attempts.isEmpty()) {
        m_attempts.clear();
        Q_EMIT attemptsChanged();
    }
    setElapsed(0);
    setPhase(Phase::ready());
}

void PracticeController::clearError()
{
    if (m_phase.kind == Phase::Kind::failed)
        setPhase(Phase::ready());
}

void PracticeController::abandonRecording()
{
    m_ticker.stop();
    // The recorder is stopped only during a recording, and whatever it returns is discarded.
    if (m_phase.kind == Phase::Kind::recording && m_services.stopRecorder)
        m_services.stopRecorder();
    m_startedAt.invalidate();
}

QString PracticeController::language() const
{
    // For example, the setting "auto" with candidates de-DE and en-GB gives de-DE. An empty
    // setting, no settings object, or "auto" with no candidates all give en-US.
    const QString fallback = QStringLiteral("en-US");
    const QString chosen =
        m_services.settings ? m_services.settings->stringValue(Settings::dictationLanguage) : fallback;
    if (chosen != QStringLiteral("auto"))
        return chosen.isEmpty() ? fallback : chosen;
    const QStringList candidates = m_services.automaticLanguages ? m_services.automaticLanguages() : QStringList();
    return candidates.isEmpty() ? fallback : candidates.first();
}

void PracticeController::transcribed(quint64 generation, const QString &text, double duration)
{
    // A result counts only if it belongs to the latest transcription and the controller is still
    // processing.
    if (generation != m_generation || m_phase.kind != Phase::Kind::processing)
        return;
    const AttemptResult attempt = AttemptResult::measure(text, duration);
    // A transcript without words is not kept, so after clearError the same attempt slot can be
    // recorded again.
    if (attempt.words == 0) {
        setPhase(Phase::failed(noSpeechMessage));
        return;
    }
    // Returning to ready lets startRecording take the second attempt; after two attempts it
    // refuses until reset.
    m_attempts.append(attempt);
    Q_EMIT attemptsChanged();
    setPhase(Phase::ready());
}

void PracticeController::transcriptionFailed(quint64 generation)
{
    if (generation != m_generation || m_phase.kind != Phase::Kind::processing)
        return;
    setPhase(Phase::failed(transcriptionMessage));
}

void PracticeController::setPhase(const Phase &phase)
{
    // An equal phase, including the same failure message, emits nothing.
    if (m_phase == phase)
        return;
    m_phase = phase;
    Q_EMIT phaseChanged();
}

void PracticeController::setElapsed(double seconds)
{
    if (m_elapsed == seconds)
        return;
    m_elapsed = seconds;
    Q_EMIT elapsedChanged();
}

std::optional<QString> PracticeController::targetHint() const
{
    return targetHint(m_exercise.id, m_attempts);
}

std::optional<QString> PracticeController::improvement() const
{
    return improvement(m_attempts);
}

std::optional<QString> PracticeController::targetHint(const QString &exerciseId, const QList<AttemptResult> &attempts)
{
    if (attempts.size() != 1)
        return std::nullopt;
    const AttemptResult &a = attempts.first();
    const int w = a.words;
    const int f = a.fillers;
    const double d = a.durationSec;
    const auto number = [](qint64 n) { return QString::number(n); };
    if (exerciseId == QStringLiteral("fluency"))
        return QStringLiteral("You used ") + number(f) + QStringLiteral(" filler")
               + (f == 1 ? QString() : QStringLiteral("s")) + QStringLiteral(". Now try again with ")
               + number(std::max(f - 1, 0)) + QStringLiteral(" or fewer.");
    if (exerciseId == QStringLiteral("concision") || exerciseId == QStringLiteral("fewerWords")) {
        qint64 target = InsightNumbers::truncated(0.7 * double(w));
        // Any target below 6 becomes 5. A 5-word attempt (0.7 × 5 = 3.5) is asked for about 5,
        // while a 10-word attempt (0.7 × 10 = 7) is asked for about 7.
        if (target < 6)
            target = 5;
        return QStringLiteral("You used ") + number(w) + QStringLiteral(" words. Now say the same thing in about ")
               + number(target) + QStringLiteral(".");
    }
    if (exerciseId == QStringLiteral("clarity"))
        return QStringLiteral("Now try again with shorter sentences, one idea at a time.");
    if (exerciseId == QStringLiteral("directness"))
        return QStringLiteral("Now try again, and lead with your main point in the very first sentence.");
    if (exerciseId == QStringLiteral("pace")) {
        // A zero-length or unmeasured recording has no rate rather than an infinite one.
        const qint64 rate = d > 0 ? InsightNumbers::rounded(double(w) / d * 60.0) : 0;
        return QStringLiteral("You spoke at ") + number(rate) + QStringLiteral(" words a minute. Now aim nearer 150.");
    }
    if (exerciseId == QStringLiteral("summary30"))
        return QStringLiteral("You took ") + number(InsightNumbers::rounded(d))
               + QStringLiteral(" seconds. Now keep it near 30 and tighter.");
    if (exerciseId == QStringLiteral("vocabulary"))
        return QStringLiteral("Now try again, reaching for words you did not use the first time.");
    // Any id not matched above gets this general hint.
    return QStringLiteral("Now try it once more and aim to tighten it.");
}

std::optional<QString> PracticeController::improvement(const QList<AttemptResult> &attempts)
{
    if (attempts.size() < 2)
        return std::nullopt;
    // Only the first two attempts are compared, and a positive difference means the second used
    // fewer. Words 40 and 32 with fillers 3 and 4 give dw = 8 and df = -1: "The second time you
    // used 8 fewer words and 1 more filler. Try once more and aim to trim."
    const int dw = attempts[0].words - attempts[1].words;
    const int df = attempts[0].fillers - attempts[1].fillers;
    QStringList phrases;
    if (dw > 0)
        phrases.append(QString::number(dw) + QStringLiteral(" fewer words"));
    else if (dw < 0)
        phrases.append(QString::number(-dw) + QStringLiteral(" more words"));
    if (df > 0)
        phrases.append(QString::number(df) + QStringLiteral(" fewer filler")
                       + (df == 1 ? QString() : QStringLiteral("s")));
    else if (df < 0)
        phrases.append(QString::number(-df) + QStringLiteral(" more filler")
                       + (df == -1 ? QString() : QStringLiteral("s")));
    if (phrases.isEmpty())
        return QStringLiteral("About the same both times. Keep practising, it settles in with repetition.");
    // A rise in either count chooses the ending that asks to trim, even when the other count fell.
    const QString ending = (dw < 0 || df < 0) ? QStringLiteral(". Try once more and aim to trim.")
                                              : QStringLiteral(". That is real progress you can hear.");
    return QStringLiteral("The second time you used ") + phrases.join(QStringLiteral(" and ")) + ending;
}
