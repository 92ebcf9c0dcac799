/*
 * Drives one dictation at a time through the idle, recording and processing states, in response to
 * hotkey presses and releases. begin checks microphone access, records the front application and
 * resolves the language, cleanup and style from an app rule or from the settings. It then starts
 * the recorder and, asynchronously, pauses media, opens a live stream for each candidate language
 * and attaches them as the recorder's sink. finish stops the recorder, resumes media and hands the
 * recording and the streams to DictationProcessing. A counter per dictation lets late asynchronous
 * results from an earlier dictation be recognised and dropped.
 */
#include "Capture/Dictation/DictationController.h"

#include "App/Async/Deadline.h"
#include "App/Async/WhenReady.h"
#include "App/Base/AppPaths.h"
#include "App/Base/Log.h"
#include "App/Base/Settings.h"
#include "App/Base/SharedSlot.h"
#include "Capture/Dictation/DictationProcessing.h"
#include "Capture/Hotkey/HotkeyMonitor.h"
#include "Data/Store/AppRuleStore.h"
#include "Data/Store/AutoLanguageHistory.h"
#include "Data/Store/DictionaryStore.h"
#include "Data/Store/SessionStore.h"
#include "Platform/Audio/AudioFileWriter.h"
#include "Refine/CleanupStyle.h"
#include "Refine/Refiner.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>

namespace {

// What a live stream that could not open failed with, for the log.
QString failureText(std::exception_ptr failure)
{
    // Rethrowing is how an exception_ptr yields its exception. Anything not derived from
    // std::exception gets a fixed text.
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

QString appNameOr(const std::optional<FrontContext> &context, const QString &fallback)
{
    // An empty name counts as absent, so the fallback is used.
    if (context && context->appName && !context->appName->isEmpty())
        return *context->appName;
    return fallback;
}

} // namespace

DictationController::DictationController(Parts parts, QObject *parent)
    : QObject(parent)
    , m_hotkey(std::move(parts.hotkey))
    , m_recorder(std::move(parts.recorder))
    , m_engine(std::move(parts.engine))
    , m_refiner(std::move(parts.refiner))
    , m_environment(std::move(parts.environment))
    , m_store(parts.store ? std::move(parts.store) : std::function<SessionStore *()>(&SessionStore::shared))
    , m_clock(std::move(parts.clock))
    , m_limits(parts.limits)
{
    // The clock and the store are optional; the other parts are checked here in debug builds.
    Q_ASSERT(m_hotkey && m_recorder && m_engine && m_refiner && m_environment);
    // now() counts milliseconds from this point unless a clock was injected.
    m_monotonic.start();
}

DictationController::~DictationController()
{
    for (const auto &stream : std::as_const(m_activeStreams))
        stream->cancel();
}

DictationController &DictationController::shared()
{
    return SharedSlot<DictationController>::require("DictationController");
}

bool DictationController::hasShared()
{
    return SharedSlot<DictationController>::get() != nullptr;
}

qint64 DictationController::now() const
{
    return m_clock ? m_clock() : m_monotonic.elapsed();
}

void DictationController::activate()
{
    // The hotkey may call back after this controller has been destroyed. The guarded pointer turns
    // such a call into a no-op.
    QPointer<DictationController> self(this);
    m_hotkey->onPress = [self] {
        if (self)
            self->hotkeyPressed();
    };
    m_hotkey->onRelease = [self] {
        if (self)
            self->hotkeyReleased();
    };
    reloadHotkey();
    m_refiner->prewarm();

    const QString language = Settings::shared().stringValue(Settings::dictationLanguage);
    const QStringList languages =
        language == QLatin1String("auto") ? AutoLanguage::candidates() : QStringList{language};
    if (languages.isEmpty())
        return;

    // Ask every language first, then prepare each in order, one after the other.
    struct Preparation
    {
        QStringList languages;
        int index = 0;
        bool anyDownload = false;
    };
    auto prep = std::make_shared<Preparation>(Preparation{languages});
    auto prepareNext = std::make_shared<std::function<void()>>();
    auto askNext = std::make_shared<std::function<void()>>();
    // The indicator is hidden only if it was shown for a download and no dictation has started
    // since then.
    const auto finishPreparation = [this, prep] {
        if (prep->anyDownload && m_state == State::idle)
            m_environment->hideIndicator();
    };
    // Each step refers to itself weakly; only the pending continuation keeps the chain alive, so
    // it is freed when the last step ends or when this controller goes with a step still pending.
    const std::weak_ptr<std::function<void()>> weakPrepare = prepareNext;
    *prepareNext = [this, prep, weakPrepare, finishPreparation] {
        // Prepares one language per call, each bounded by prepareMs, and goes on whatever the
        // outcome, so a model that fails does not hold up the rest.
        if (prep->index >= prep->languages.size()) {
            finishPreparation();
            return;
        }
        const QString locale = prep->languages.at(prep->index++);
        Async::whenReady(Deadline::within(m_engine->prepare(locale), m_limits.prepareMs, this,
                                          QStringLiteral("preparing ") + locale),
                         this, [next = weakPrepare.lock()](const Async::Outcome<void> &) { (*next)(); });
    };
    const std::weak_ptr<std::function<void()>> weakAsk = askNext;
    *askNext = [this, prep, weakAsk, prepareNext] {
        // Every language has been asked about. Only now is the indicator shown, once, if any of
        // them needs a download, and the index is rewound to reuse the list for preparing.
        if (prep->index >= prep->languages.size()) {
            if (prep->anyDownload)
                m_environment->showIndicator(QStringLiteral("Preparing language model"), IndicatorTone::chartPurple);
            prep->index = 0;
            (*prepareNext)();
            return;
        }
        const QString locale = prep->languages.at(prep->index++);
        Async::whenReady(Deadline::within(m_engine->needsDownload(locale), m_limits.prepareMs, this,
                                          QStringLiteral("checking ") + locale),
                         this, [prep, next = weakAsk.lock()](const Async::Outcome<bool> &answer) {
                             // A failed or timed-out question counts as no download. For [en, de]
                             // where only de needs one, the steps are: ask en, ask de, show
                             // "Preparing language model", prepare en, prepare de, then hide the
                             // indicator if idle.
                             if (answer.succeeded() && answer.value())
                                 prep->anyDownload = true;
                             (*next)();
                         });
    };
    (*askNext)();
}

void DictationController::reloadHotkey()
{
    m_hotkey->start();
}

void DictationController::copyLastTranscript()
{
    if (m_lastTranscript)
        m_environment->copyToClipboard(*m_lastTranscript);
}

void DictationController::hotkeyPressed()
{
    // A press while idle starts a dictation and notes its time. A press while recording ends the
    // dictation, which is the second press after a tap.
    switch (m_state) {
    case State::idle:
        m_pressStartedAt = now();
        begin();
        break;
    case State::recording:
        // Cleared so that the release of this press is not measured against the earlier press.
        m_pressStartedAt.reset();
        finish();
        break;
    case State::processing: break; // ignored, and not remembered
    }
}

void DictationController::hotkeyReleased()
{
    if (m_state != State::recording || !m_pressStartedAt)
        return;
    // A release at least tapThresholdMs after the press means the key was held, push-to-talk
    // style, so the dictation ends.
    if (now() - *m_pressStartedAt >= tapThresholdMs)
        finish();
    // A shorter press was a tap: the recording goes on until the next press.
}

void DictationController::begin()
{
    // Without authorization the onboarding is shown and the state stays idle.
    if (m_environment->microphoneAuthorization() != MicrophoneAuthorization::authorized) {
        m_environment->showOnboarding();
        return;
    }
    m_environment->stopRecordingPlayback();
    m_lastContext = m_environment->captureFrontContext();

    const std::optional<QString> bundleId = m_lastContext ? m_lastContext->bundleId : std::nullopt;
    const std::optional<AppRule> rule = AppRuleStore::shared().rule(bundleId);
    Settings &settings = Settings::shared();
    // Each override replaces only its own setting: a rule with only a language override keeps
    // cleanup and style from the settings.
    m_activeLanguage =
        rule && rule->languageOverride ? *rule->languageOverride : settings.stringValue(Settings::dictationLanguage);
    m_activeCleanupEnabled =
        rule && rule->cleanupOverride ? *rule->cleanupOverride : settings.boolValue(Settings::cleanupEnabled);
    m_activeStyleId = rule && rule->styleOverride ? *rule->styleOverride : settings.stringValue(Settings::cleanupStyle);
    const QString appName = appNameOr(m_lastContext, QStringLiteral("unknown"));
    if (rule)
        Log::shared().append(QStringLiteral("controller: app rule active for ") + appName);

    QString error;
    // On failure the state stays idle and nothing is played or shown.
    if (!m_recorder->start(&error)) {
        Log::shared().append(QStringLiteral("controller: audio engine failed to start, ") + error);
        return;
    }
    Log::shared().append(QStringLiteral("controller: recording started in ") + appName);
    // Incremented before any asynchronous step, so those steps can tell whether their dictation is
    // still the current one.
    ++m_dictation;
    setState(State::recording);
    m_environment->playStartChime();
    m_environment->showIndicator(QStringLiteral("Listening"), IndicatorTone::lime);

    QStringList vocabulary = DictionaryStore::shared().contextualTerms();
    // Dictionary terms come first, followed by context words not already present.
    for (const QString &word : contextWords(m_lastContext)) {
        if (!vocabulary.contains(word))
            vocabulary << word;
    }
    openLiveStreams(m_dictation, m_activeLanguage, vocabulary);
}

QStringList DictationController::contextWords(const std::optional<FrontContext> &context)
{
    QStringList words;
    if (!context)
        return words;
    // Splits on runs of anything that is not a letter, mark or digit. It keeps words longer than
    // two characters that start with a capital, once each, title words before app-name words, ten
    // at most. For the title "Re: Budget draft" and the app "Mail", this gives [Budget, Mail]:
    // "Re" is too short and "draft" is lowercase.
    static const QRegularExpression separators(QStringLiteral("[^\\p{L}\\p{M}\\p{N}]+"));
    for (const std::optional<QString> &source : {context->windowTitle, context->appName}) {
        if (!source)
            continue;
        for (const QString &word : source->split(separators, Qt::SkipEmptyParts)) {
            if (word.size() > 2 && word.at(0).isUpper() && !words.contains(word))
                words << word;
        }
    }
    if (words.size() > 10)
        words.resize(10);
    return words;
}

void DictationController::openLiveStreams(quint64 dictation, const QString &language, const QStringList &terms)
{
    // Streams are opened only after the media pause has ended or hit mediaPauseMs, whether or not
    // it succeeded.
    Async::whenReady(
        Deadline::within(m_environment->pauseMedia(), m_limits.mediaPauseMs, this, QStringLiteral("pausing media")),
        this, [this, dictation, language, terms](const Async::Outcome<void> &) {
            const QStringList candidates =
                language == QLatin1String("auto") ? AutoLanguage::candidates() : QStringList{language};
            openStream(dictation, candidates, 0, {}, terms);
        });
}

void DictationController::openStream(quint64 dictation, QStringList candidates, int index,
                                     QList<std::shared_ptr<DictationStream>> opened, QStringList terms)
{
    // Candidates are opened one after another by recursion. A failure is logged and skipped, and
    // an empty result is dropped.
    if (index >= candidates.size()) {
        attachStreams(dictation, candidates, opened);
        return;
    }
    const QString locale = candidates.at(index);
    Async::whenReady(Deadline::within(m_engine->beginStream(locale, terms), m_limits.streamOpenMs, this,
                                      QStringLiteral("opening the live stream")),
                     this, [=, this](const Async::Outcome<std::shared_ptr<DictationStream>> &result) mutable {
                         if (!result.succeeded())
                             Log::shared().append(QStringLiteral("controller: live stream for ") + locale
                                                  + QStringLiteral(" failed, ") + failureText(result.failure()));
                         else if (result.value())
                             opened << result.value();
                         openStream(dictation, candidates, index + 1, opened, terms);
                     });
}

void DictationController::attachStreams(quint64 dictation, const QStringList &candidates,
                                        const QList<std::shared_ptr<DictationStream>> &opened)
{
    // The recording may have ended (or another begun) while the streams were opening.
    if (m_state != State::recording || dictation != m_dictation) {
        for (const auto &stream : opened)
            stream->cancel();
        return;
    }
    // Without a stream, no sink is attached and the recording simply goes on.
    if (opened.isEmpty()) {
        Log::shared().append(QStringLiteral("controller: no live stream, will transcribe after stop"));
        return;
    }
    // Kept so that finish() can hand the streams over and the destructor can cancel them.
    m_activeStreams = opened;
    // The sink owns its own copy of the list: it runs on the feed queue and touches nothing else.
    const QList<std::shared_ptr<DictationStream>> streams = opened;
    // Each captured buffer is fed to every open stream.
    m_recorder->attachSink([streams](const AudioPCMBufferPtr &buffer) {
        for (const auto &stream : streams)
            stream->feed(buffer);
    });
    // For example, two streams for [en, de] log "2 live streams attached (en, de)".
    const qsizetype n = opened.size();
    Log::shared().append(QStringLiteral("controller: ") + QString::number(n) + QStringLiteral(" live stream")
                         + (n == 1 ? QString() : QStringLiteral("s")) + QStringLiteral(" attached (")
                         + candidates.join(QStringLiteral(", ")) + QStringLiteral(")"));
}

void DictationController::finish()
{
    // The recorder is stopped first, so no more buffers reach the streams. Media is resumed
    // whether or not anything was captured.
    std::optional<Recording> recording = m_recorder->stop();
    m_environment->resumeMedia();
    const QList<std::shared_ptr<DictationStream>> streams = std::exchange(m_activeStreams, {});

    // With nothing captured, the controller returns to idle, cancels the streams and ends the
    // dictation here without any processing.
    if (!recording) {
        setState(State::idle);
        m_environment->hideIndicator();
        setSummary(QStringLiteral("Nothing captured"));
        Log::shared().append(QStringLiteral("controller: recorder returned nothing"));
        for (const auto &stream : streams)
            stream->cancel();
        Q_EMIT dictationEnded();
        return;
    }

    m_environment->playStopChime();
    m_environment->showIndicator(QStringLiteral("Working"), IndicatorTone::purple);
    Log::shared().append(QStringLiteral("controller: captured ") + QString::number(recording->duration, 'f', 2)
                         + QStringLiteral("s, ") + QString::number(recording->buffers.size())
                         + QStringLiteral(" buffers"));
    // The dump runs before the recording is moved into the inputs below.
    dumpForDebugging(*recording);
    setState(State::processing);
    setSummary(QStringLiteral("Transcribing…"));

    DictationProcessing::Inputs inputs;
    inputs.streams = streams;
    inputs.recording = std::move(*recording);
    inputs.language = m_activeLanguage;
    inputs.style = CleanupStyle::style(m_activeStyleId);
    inputs.cleanup = m_activeCleanupEnabled;
    inputs.appName = appNameOr(m_lastContext, QStringLiteral("unknown app"));
    inputs.context = m_lastContext;
    m_processing = new DictationProcessing(this, std::move(inputs));
    m_processing->start();
}

void DictationController::dumpForDebugging(const Recording &recording)
{
    // The dump is written only with the debug setting on, and the old file is removed first, so
    // the file always holds the latest recording.
    if (!Settings::shared().boolValue(Settings::debugAudioDump))
        return;
    if (!AppPaths::ensureDataFolder()) {
        Log::shared().append(QStringLiteral("controller: could not save raw audio, cannot create ")
                             + AppPaths::dataFolder());
        return;
    }
    const QString path = QDir(AppPaths::dataFolder()).filePath(QStringLiteral("last-recording.caf"));
    QFile::remove(path);
    AudioFileWriter writer;
    bool written = writer.open(path, recording.format);
    // The loop stops at the first failed open or write, and the writer's error is logged.
    for (const AudioPCMBufferPtr &buffer : recording.buffers) {
        if (!written)
            break;
        written = writer.write(*buffer);
    }
    if (!written) {
        Log::shared().append(QStringLiteral("controller: could not save raw audio, ") + writer.error());
        return;
    }
    Log::shared().append(QStringLiteral("controller: raw audio saved to ") + path);
}

void DictationController::setState(State state)
{
    // stateChanged is emitted only on an actual change.
    if (m_state == state)
        return;
    m_state = state;
    Q_EMIT stateChanged(state);
}

void DictationController::setSummary(const QString &summary)
{
    m_lastSummary = summary;
    // Emitted on every call, even when the text is unchanged.
    Q_EMIT lastSummaryChanged();
}

void DictationController::setLastTranscript(const QString &text)
{
    m_lastTranscript = text;
    Q_EMIT lastTranscriptChanged();
}

void DictationController::hideIndicatorLaterIfIdle(int ms)
{
    // A later message keeps its own time: the end of an earlier one must not cut it short.
    const quint64 message = ++m_timedMessages;
    // Suppose message 1 is due at 3000 ms and message 2 starts at 1000 ms for 3000 ms. At 3000 ms
    // message 1's counter no longer matches, so nothing happens; at 4000 ms the indicator hides if
    // the controller is idle.
    QTimer::singleShot(ms, this, [this, message] {
        if (m_state == State::idle && message == m_timedMessages)
            m_environment->hideIndicator();
    });
}
