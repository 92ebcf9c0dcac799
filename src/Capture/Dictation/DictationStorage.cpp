#include "Capture/Dictation/DictationStorage.h"

#include "App/Async/Deadline.h"
#include "App/Async/DurableWork.h"
#include "App/Async/WhenReady.h"
#include "App/Base/Log.h"
#include "Capture/Dictation/FailureText.h"
#include "Data/Recordings/AudioArchive.h"
#include "Data/Records/DictationSession.h"
#include "Data/Records/RecordId.h"
#include "Data/Store/SessionNotifications.h"
#include "Data/Store/SessionStore.h"
#include "Refine/CleanupFeedback.h"
#include "Refine/Refiner.h"
#include "Refine/RuleBasedRefiner.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cmath>

namespace DictationStorage {

namespace {

/// Background tasks sit behind anything the user waits for, and a quit waits for them: a finished
/// dictation is stored even when the user quits right after it.
void inBackground(std::function<void()> task)
{
    DurableWork::start(std::move(task));
}

void onGuiThread(std::function<void()> task)
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(task), Qt::QueuedConnection);
}

void writeUpgrade(StoreProvider store, const QString &sessionId, const RefineResult &result)
{
    inBackground([store, sessionId, result] {
        SessionStore *db = store();
        if (!db)
            return;
        try {
            db->updateCleaned(sessionId, result.text, result.changeRatio);
            Log::shared().append(QStringLiteral("deepclean: session ") + sessionId + QStringLiteral(" upgraded"));
        } catch (const std::exception &e) {
            Log::shared().append(QStringLiteral("deepclean: failed, ") + QString::fromUtf8(e.what()));
        }
    });
}

/// Runs on the GUI thread, once the row exists: the model refines the raw transcript (without the
/// foreground's dictionary corrections and voice commands) and, when the model itself produced a
/// real change, the stored text is upgraded. A rule fallback never overwrites what the user got.
void deepClean(StoreProvider store, std::shared_ptr<Refiner> refiner, const QString &sessionId, const QString &raw,
               const QString &locale, int limitMs)
{
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    QObject *app = QCoreApplication::instance();
    Async::whenReady(Deadline::within(refiner->refine(raw, locale), limitMs, app, QStringLiteral("the deep clean")),
                     app, [store, refiner, sessionId, raw, clock](const Async::Outcome<RefineResult> &done) {
                         if (!done.succeeded()) {
                             Log::shared().append(QStringLiteral("deepclean: failed, ")
                                                  + FailureText::describe(done.failure()).plain);
                             return;
                         }
                         const RefineResult &result = done.value();
                         Log::shared().append(QStringLiteral("deepclean: done in ") + QString::number(clock->elapsed())
                                              + QStringLiteral("ms, change ratio ")
                                              + QString::number(result.changeRatio, 'f', 2));
                         // When the model is unavailable, fails, answers nothing or changes too much, the refiner
                         // hands back the rule cleanup of the same text. That is no upgrade: the stored text
                         // already holds the rules plus the dictionary corrections and voice commands.
                         if (result.text == RuleBasedRefiner::clean(raw).text) {
                             Log::shared().append(QStringLiteral("deepclean: no model result, session ") + sessionId
                                                  + QStringLiteral(" kept"));
                             return;
                         }
                         if (result.changeRatio > 0.01)
                             writeUpgrade(store, sessionId, result);
                     });
}

} // namespace

DictationSession makeSession(const Dictation &dictation, const QDateTime &createdAt)
{
    DictationSession session;
    session.id = RecordId::make();
    session.createdAt = createdAt;
    if (dictation.context) {
        session.appBundleId = dictation.context->bundleId;
        session.appName = dictation.context->appName;
        session.windowTitle = dictation.context->windowTitle;
    }
    session.rawText = dictation.raw;
    session.cleanedText = dictation.cleaned;
    session.cleanupApplied = dictation.cleanupApplied;
    session.changeRatio = dictation.changeRatio;
    session.durationMs = qint64(std::trunc(dictation.recording.duration * 1000));
    session.wordCount = CleanupFeedback::wordCount(dictation.cleaned);
    session.wordsPerMinute = double(session.wordCount) / std::max(dictation.recording.duration / 60.0, 0.001);
    session.language = dictation.language;
    session.insertionSucceeded = dictation.inserted;
    session.engine = DictationSession::onDeviceEngine;
    session.starred = false;
    return session;
}

QString save(StoreProvider store, std::shared_ptr<Refiner> refiner, Dictation dictation, int deepCleanLimitMs,
             std::function<void()> notStored)
{
    const DictationSession session = makeSession(dictation, QDateTime::currentDateTimeUtc());
    const bool deep = dictation.deepClean;
    const QString raw = dictation.raw;
    const QString locale = dictation.language;
    inBackground([store, refiner, session, deep, raw, locale, deepCleanLimitMs, notStored = std::move(notStored),
                  recording = std::move(dictation.recording)] {
        AudioArchive::save(recording, session.id);
        const auto lost = [&notStored](const QString &line) {
            Log::shared().append(line);
            if (notStored)
                onGuiThread(notStored);
        };
        SessionStore *db = store();
        if (!db) {
            lost(QStringLiteral("store: unavailable, session not saved"));
            return;
        }
        try {
            db->save(session);
        } catch (const std::exception &e) {
            lost(QStringLiteral("store: save failed, ") + QString::fromUtf8(e.what()));
            return;
        }
        Log::shared().append(QStringLiteral("store: session saved, ") + QString::number(session.wordCount)
                             + QStringLiteral(" words"));
        SessionNotifications::shared().postSessionSaved();
        if (deep)
            onGuiThread([store, refiner, id = session.id, raw, locale, deepCleanLimitMs] {
                deepClean(store, refiner, id, raw, locale, deepCleanLimitMs);
            });
    });
    return session.id;
}

void recordTermUse(StoreProvider store, const QStringList &terms)
{
    if (terms.isEmpty())
        return;
    inBackground([store, terms] {
        if (SessionStore *db = store()) {
            try {
                db->recordTermUse(terms);
            } catch (...) {
                // A lost count is not worth a line; the next dictation counts again.
            }
        }
    });
}

} // namespace DictationStorage
