/*
 * Carries one finished recording to inserted text as a chain of continuations on the GUI thread.
 * `start` either finishes the live streams one after another or runs a single batch transcription.
 * The chosen transcript then goes through the dictionary pass and either a style rewrite or the
 * rule cleanup. `cleaned` inserts or copies the text, hands storing to the background, sets the
 * summary and returns the controller to idle. `failed` ends the task on a transcription error
 * instead. Both ends emit `dictationEnded` and schedule the task's deletion, and as a friend the
 * task writes the controller's timings, summary, transcript and state directly.
 */
#include "Capture/Dictation/DictationProcessing.h"

#include "App/Async/Deadline.h"
#include "App/Async/WhenReady.h"
#include "App/Base/Log.h"
#include "App/Base/Settings.h"
#include "Capture/Dictation/DictationController.h"
#include "Capture/Dictation/DictationStorage.h"
#include "Capture/Dictation/FailureText.h"
#include "Data/Store/AutoLanguageHistory.h"
#include "Data/Store/DictionaryStore.h"
#include "Refine/CleanupFeedback.h"
#include "Refine/DictionaryPass.h"
#include "Refine/Graphemes.h"
#include "Refine/Refiner.h"
#include "Refine/RefinerSupport.h"
#include "Refine/RuleBasedRefiner.h"
#include "Refine/VoiceCommands.h"
#include "Transcription/LanguagePick.h"
#include "Transcription/TranscriptionError.h"

namespace {

// Wraps the "nothing recognised" case as a transcription error, so it takes the same path to
// `failed` as any real error and is reported there as "Nothing heard".
std::exception_ptr emptyResult()
{
    return std::make_exception_ptr(TranscriptionError::emptyResult());
}

} // namespace

// The controller is the QObject parent, so destroying the controller also deletes a task that has
// not yet finished.
DictationProcessing::DictationProcessing(DictationController *controller, Inputs inputs)
    : QObject(controller)
    , m_controller(controller)
    , m_inputs(std::move(inputs))
{
}

// Counts graphemes, not UTF-16 units.
QString DictationProcessing::preview(const QString &text)
{
    // Characters as the user sees them: an emoji or an accented letter is one.
    int characters = 0;
    // Stays -1 unless a 61st grapheme exists. With 61 graphemes, the callback for the 61st sees
    // `characters` at 60 and records its start, so 60 graphemes are kept and "…" is added. With
    // exactly 60, the whole text is returned.
    qsizetype cut = -1;
    Graphemes::forEach(text, [&](int start, int) {
        if (characters++ == 60)
            cut = start;
    });
    if (cut < 0)
        return text;
    return text.left(cut) + QStringLiteral("…");
}

void DictationProcessing::start()
{
    // Every timing below is measured from here. Resetting to -1 keeps a failed dictation from
    // showing the previous run's numbers.
    m_clock.start();
    m_controller->m_lastTimings = {};
    if (m_inputs.streams.isEmpty())
        transcribeBatch();
    else
        finishStream(0, {});
}

// Each call finishes one stream, adds its text if it is non-empty, and continues with `index + 1`.
// Past the last stream it picks one result from those collected.
void DictationProcessing::finishStream(int index, QList<TranscriptionResult> results)
{
    if (index >= m_inputs.streams.size()) {
        if (results.isEmpty()) {
            failed(emptyResult()); // streams that heard nothing get no batch retry
            return;
        }
        // Example: three streams of which two heard text gives `LanguagePick::best` two results.
        // If it picks none, the first collected result is used.
        const std::optional<TranscriptionResult> best =
            results.size() == 1 ? results.first() : LanguagePick::best(results);
        transcribed(best.value_or(results.first()));
        return;
    }
    const std::shared_ptr<DictationStream> stream = m_inputs.streams.at(index);
    // The final pass is bounded by `streamFinishMs`, so a hanging stream ends as a timeout error
    // rather than stalling the chain.
    Async::whenReady(Deadline::within(stream->finish(), m_controller->m_limits.streamFinishMs, this,
                                      QStringLiteral("the final pass")),
                     this, [this, stream, index, results](const Async::Outcome<QString> &finished) mutable {
                         std::exception_ptr error = finished.failure();
                         if (!error) {
                             const QString text = finished.value().trimmed();
                             if (text.isEmpty())
                                 error = emptyResult();
                             else
                                 results << TranscriptionResult{text, stream->localeIdentifier()};
                         }
                         if (error) {
                             stream->cancel(); // a stream that timed out may still be decoding
                             Log::shared().append(QStringLiteral("controller: one stream heard nothing, ")
                                                  + FailureText::describe(error).description);
                         }
                         // A stream that errs, times out or hears nothing only drops out, and the
                         // remaining streams are still finished.
                         finishStream(index + 1, results);
                     });
}

void DictationProcessing::transcribeBatch()
{
    // A batch needs one locale. For "auto" it takes the first candidate from `AutoLanguage`, or
    // "en-US" when there is none.
    QString locale = m_inputs.language;
    if (locale == QLatin1String("auto")) {
        const QStringList candidates = AutoLanguage::candidates();
        locale = candidates.isEmpty() ? QStringLiteral("en-US") : candidates.first();
    }
    // The limit grows with the recording: with `batchBaseMs` 15000, a 4.5 s recording allows 19500
    // ms.
    const int limit = m_controller->m_limits.batchMs(m_inputs.recording);
    Async::whenReady(Deadline::within(m_controller->m_engine->transcribe(m_inputs.recording, locale), limit, this,
                                      QStringLiteral("the transcription")),
                     this, [this](const Async::Outcome<TranscriptionResult> &done) {
                         // A batch error or timeout goes straight to `failed`; there is no retry.
                         if (done.succeeded())
                             transcribed(done.value());
                         else
                             failed(done.failure());
                     });
}

void DictationProcessing::transcribed(const TranscriptionResult &chosen)
{
    m_controller->m_lastTimings.transcribed = elapsedMs();
    Log::shared().append(QStringLiteral("controller: transcript finalised in ") + QString::number(elapsedMs())
                         + QStringLiteral("ms, ")
                         + (m_inputs.streams.isEmpty() ? QStringLiteral("batch") : QStringLiteral("streamed")));
    Log::shared().append(QStringLiteral("controller: transcript ok, ") + QString::number(chosen.text.size())
                         + QStringLiteral(" chars"));

    // Starts as the raw text and changes only when dictionary rules exist. Term use is recorded
    // only when at least one correction was made.
    QString corrected = chosen.text;
    const QList<DictionaryPass::Rule> rules = DictionaryStore::shared().rules();
    if (!rules.isEmpty()) {
        const DictionaryPass::Result pass = DictionaryPass::apply(chosen.text, rules);
        corrected = pass.text;
        if (pass.corrections > 0) {
            Log::shared().append(QStringLiteral("dictionary: ") + QString::number(pass.corrections)
                                 + QStringLiteral(" corrections applied"));
            DictationStorage::recordTermUse(m_controller->m_store, pass.usedTerms);
        }
    }

    const CleanupStyle &style = m_inputs.style;
    // With cleanup off, the corrected text passes through unchanged, with no cleanup flag, a zero
    // change ratio and no feedback.
    if (!m_inputs.cleanup) {
        cleaned(chosen, corrected, corrected, false, 0, std::nullopt);
        return;
    }
    // A non-empty style instruction takes the model rewrite, bounded by `styleMs`. Its feedback
    // summary is built with the style flag set.
    if (!style.instruction.isEmpty()) {
        std::shared_ptr<Refiner> refiner = m_controller->m_refiner;
        Async::whenReady(Deadline::within(refiner->applyStyle(corrected, style.instruction, chosen.localeIdentifier),
                                          m_controller->m_limits.styleMs, this, QStringLiteral("the style rewrite")),
                         this, [this, chosen, corrected](const Async::Outcome<RefineResult> &done) {
                             // The rewrite never fails by itself; when it hangs, the rules clean the text.
                             const RefineResult result =
                                 done.succeeded() ? done.value() : RuleBasedRefiner::clean(corrected);
                             Log::shared().append(QStringLiteral("controller: style ") + m_inputs.style.id
                                                  + QStringLiteral(" applied"));
                             const std::optional<QString> feedback =
                                 CleanupFeedback::summary(chosen.text, result.text, true, m_inputs.style.name);
                             cleaned(chosen, corrected, result.text, true, result.changeRatio, feedback);
                         });
        return;
    }
    // Without an instruction, the rule cleanup runs. The lambda captures the refiner so it stays
    // alive until its future completes.
    auto quickRefiner = std::make_shared<RuleBasedRefiner>();
    Async::whenReady(Deadline::within(quickRefiner->refine(corrected, chosen.localeIdentifier),
                                      m_controller->m_limits.rulesMs, this, QStringLiteral("the cleanup")),
                     this, [this, quickRefiner, chosen, corrected](const Async::Outcome<RefineResult> &done) {
                         // A failed or timed-out rule cleanup inserts the corrected text uncleaned
                         // and is recorded as not cleaned.
                         if (!done.succeeded()) {
                             cleaned(chosen, corrected, corrected, false, 0, std::nullopt);
                             return;
                         }
                         const RefineResult &result = done.value();
                         cleaned(chosen, corrected, result.text, true, result.changeRatio,
                                 CleanupFeedback::summary(chosen.text, result.text, false, m_inputs.style.name));
                     });
}

// The corrected text is not used here; what gets inserted and stored comes from `text` after voice
// commands.
void DictationProcessing::cleaned(const TranscriptionResult &chosen, const QString &, const QString &text,
                                  bool cleanupApplied, double changeRatio, const std::optional<QString> &feedback)
{
    DictationController *c = m_controller;
    DictationEnvironment *env = c->m_environment.get();
    c->m_lastTimings.cleaned = elapsedMs();

    // Voice commands run only when no style instruction rewrote (or would have rewritten) the text.
    const QString finalText =
        VoiceCommands::isEnabled() && m_inputs.style.instruction.isEmpty() ? VoiceCommands::process(text) : text;
    // Set before insertion, so `copyLastTranscript` has the text even when the key events cannot
    // be posted.
    c->setLastTranscript(finalText);

    // Without accessibility trust, nothing is typed. The text goes to the clipboard, onboarding
    // opens and a warning is shown, which the controller is asked to hide after 5000 ms.
    const bool trusted = env->accessibilityTrusted();
    bool inserted = false;
    if (trusted) {
        inserted = env->insertText(finalText);
        Log::shared().append(QStringLiteral("controller: insertion ")
                             + (inserted ? QStringLiteral("posted") : QStringLiteral("could not post")));
    } else {
        env->copyToClipboard(finalText);
        Log::shared().append(QStringLiteral("controller: accessibility not granted, paste blocked, text copied"));
        env->showOnboarding();
        env->showIndicator(QStringLiteral("Quillet can't type or paste here. Text copied."), IndicatorTone::purple);
        c->hideIndicatorLaterIfIdle(5000);
    }

    c->m_lastTimings.inserted = elapsedMs();

    // Storing happens only when the saveTranscripts setting is on. The callback only runs when
    // storing fails, and it shows the not-saved message unless a newer dictation has left idle.
    if (Settings::shared().boolValue(Settings::saveTranscripts)) {
        DictationStorage::Dictation dictation;
        dictation.recording = m_inputs.recording;
        dictation.context = m_inputs.context;
        dictation.raw = chosen.text;
        dictation.cleaned = finalText;
        dictation.cleanupApplied = cleanupApplied;
        dictation.changeRatio = changeRatio;
        dictation.language = chosen.localeIdentifier;
        dictation.inserted = inserted;
        // A deep clean is requested only when cleanup was on, no style instruction applied, and
        // `RefinerSupport::needsModel` judges the raw text to need the model. It is bounded by
        // `deepCleanMs`.
        dictation.deepClean =
            m_inputs.cleanup && m_inputs.style.instruction.isEmpty() && RefinerSupport::needsModel(chosen.text);
        DictationStorage::save(c->m_store, c->m_refiner, std::move(dictation), c->m_limits.deepCleanMs,
                               [controller = QPointer<DictationController>(c)] {
                                   // The text reached the user; only the history lost it, and they
                                   // should know before they rely on finding it there. A dictation
                                   // begun meanwhile keeps its own indicator.
                                   if (!controller || controller->m_state != DictationController::State::idle)
                                       return;
                                   controller->m_environment->showIndicator(notSavedMessage(), IndicatorTone::purple);
                                   controller->hideIndicatorLaterIfIdle(5000);
                               });
    } else {
        Log::shared().append(QStringLiteral("controller: transcripts off, nothing stored"));
    }

    // Example: app "Mail" with a 3.14 s recording gives "Mail, 3.1s, " followed by the preview.
    if (trusted)
        c->setSummary(m_inputs.appName + QStringLiteral(", ") + QString::number(m_inputs.recording.duration, 'f', 1)
                      + QStringLiteral("s, ") + preview(finalText));
    else
        c->setSummary(QStringLiteral("Quillet can't type or paste here. Text copied, paste with Ctrl+V."));

    // Taken just before returning to idle; storing has only been handed off by now, not completed.
    c->m_lastTimings.idle = elapsedMs();
    c->setState(DictationController::State::idle);
    // In the untrusted case the warning indicator stays up. Otherwise feedback is shown for 2200
    // ms when enabled and present, and the indicator is hidden when it is not.
    if (trusted) {
        if (CleanupFeedback::isEnabled() && feedback) {
            env->showIndicator(*feedback, IndicatorTone::lime);
            c->hideIndicatorLaterIfIdle(2200);
        } else {
            env->hideIndicator();
        }
    }
    // Emitted after the summary and the idle state are set, as the signal promises. `deleteLater`
    // is used because this still runs inside the task's own continuation.
    Q_EMIT c->dictationEnded();
    deleteLater();
}

// Ends the dictation without inserting anything. An empty result gets the short "Nothing heard"
// summary; any other error shows its description and logs its plain text.
void DictationProcessing::failed(std::exception_ptr error)
{
    DictationController *c = m_controller;
    const FailureText text = FailureText::describe(error);
    if (text.emptyResult) {
        c->setSummary(QStringLiteral("Nothing heard"));
        Log::shared().append(QStringLiteral("controller: no speech recognised"));
    } else {
        c->setSummary(QStringLiteral("Transcription failed, ") + text.description);
        Log::shared().append(QStringLiteral("controller: transcription failed, ") + text.plain);
    }
    c->setState(DictationController::State::idle);
    // Hides the indicator unconditionally, since no text or feedback is shown after a failure.
    c->m_environment->hideIndicator();
    Q_EMIT c->dictationEnded();
    deleteLater();
}
