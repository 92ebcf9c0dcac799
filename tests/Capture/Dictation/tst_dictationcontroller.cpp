/*
 * Tests DictationController through a Rig that builds it from fakes: environment, recorder, speech
 * engine, refiner, a store getter and a clock the test advances by hand. press and release go
 * through the controller's hotkey monitor. hold moves the clock between them, so hold versus tap
 * depends on the clock value, not on wall time. Results are read from the fakes, from the
 * controller's summaries, from log lines written since a LogMark, and from the newest row in the
 * shared SessionStore. init clears the settings used here, lets pending stores land and deletes
 * all sessions, so rows never leak between tests.
 */
#include "App/Async/DurableWork.h"
#include "App/Base/AppPaths.h"
#include "App/Base/Log.h"
#include "App/Base/Settings.h"
#include "Capture/Dictation/DictationController.h"
#include "Capture/Dictation/DictationProcessing.h"
#include "Capture/Hotkey/HotkeyMonitor.h"
#include "Data/Store/DictionaryStore.h"
#include "Data/Store/SessionNotifications.h"
#include "Data/Store/SessionStore.h"
#include "Refine/RuleBasedRefiner.h"
#include "Transcription/TranscriptionError.h"
#include "support/FakeDictationEnvironment.h"
#include "support/FakeDictationRecorder.h"
#include "support/FakeDictationSpeech.h"
#include "support/FakeRefiner.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using State = DictationController::State;

namespace {

QString logText()
{
    // Log writes are asynchronous, so they are flushed before the file is read.
    Log::shared().waitForIdle();
    return TestSupport::readText(AppPaths::logFile());
}

/// A controller over fakes, with a clock the test moves by hand.
struct Rig
{
    // Allocated in the constructor and handed to parts.environment, which then owns it. This
    // reference stays usable only while the controller lives.
    FakeDictationEnvironment &env;
    // recorder and speech point into objects whose ownership moves into the controller. They are
    // non-owning handles for the test to inspect and steer.
    FakeDictationRecorder *recorder = nullptr;
    FakeDictationSpeech *speech = nullptr;
    std::shared_ptr<FakeRefiner> refiner = std::make_shared<FakeRefiner>();
    // The controller reads this value through a lambda capturing this, so each change the test
    // makes is seen at once.
    qint64 clock = 1000;
    std::unique_ptr<DictationController> controller;
    // Snapshots taken by press(), so letStreamsOpen counts only log lines and sink attachments
    // from the current recording.
    qsizetype logAtPress = 0;
    int sinksAtPress = 0;

    explicit Rig(DictationLimits limits = {}, std::function<SessionStore *()> store = {})
        : env(*new FakeDictationEnvironment)
    {
        DictationController::Parts parts;
        parts.environment.reset(&env);
        parts.hotkey = std::make_unique<HotkeyMonitor>(nullptr);
        auto rec = std::make_unique<FakeDictationRecorder>();
        recorder = rec.get();
        parts.recorder = std::move(rec);
        auto sp = std::make_unique<FakeDictationSpeech>();
        speech = sp.get();
        parts.engine = std::move(sp);
        parts.refiner = refiner;
        // With no getter given, the shared store is used. A test can supply a getter that returns
        // a broken store or nullptr.
        parts.store = store ? std::move(store) : [] { return SessionStore::shared(); };
        parts.clock = [this] { return clock; };
        parts.limits = limits;
        controller = std::make_unique<DictationController>(std::move(parts));
        // The controller is activated before any press is simulated.
        controller->activate();
    }

    State state() const { return controller->state(); }
    void press()
    {
        logAtPress = logText().size();
        sinksAtPress = recorder->sinksAttached;
        controller->hotkey().onPress();
    }
    void release() { controller->hotkey().onRelease(); }
    /// Press, speak for `heldMs` (letting the streams open), release.
    void hold(qint64 heldMs)
    {
        press();
        if (!letStreamsOpen())
            qWarning("the live streams did not settle while the key was held");
        // The clock moves only after the streams settle. For example, press at clock 1000, then
        // hold(350), and release sees 1350, a 350 ms hold.
        clock += heldMs;
        release();
    }
    /// Waits until the streams of the recording that just began are attached, or known not to
    /// come: media is paused first and each stream opens after the one before, every answer an
    /// event, so they are never open when press() returns. Held streams count once asked for.
    bool letStreamsOpen()
    {
        return QTest::qWaitFor(
            [this] {
                // Stops waiting once any of these holds: recording has ended, a new sink is
                // attached, a held stream was requested, or the log says no live stream will come.
                return state() != State::recording || recorder->sinksAttached > sinksAtPress
                       || (speech->holdStreams && !speech->streams.isEmpty())
                       || logText().mid(logAtPress).contains(QStringLiteral("controller: no live stream"));
            },
            5000);
    }
    bool waitIdle(int ms = 5000)
    {
        QElapsedTimer t;
        t.start();
        // Polls with qWait so queued work runs, and gives up after ms milliseconds.
        while (state() != State::idle && t.elapsed() < ms)
            QTest::qWait(10);
        return state() == State::idle;
    }
};

/// Log lines written from here on.
struct LogMark
{
    // Initialised at construction, so since() returns only text logged after the mark was made.
    qsizetype at = logText().size();
    QString since() const { return logText().mid(at); }
};

std::optional<DictationSession> storedSession()
{
    // Both queues are drained first, because the controller stores dictations in the background
    // and a row read too early would be missing.
    DurableWork::waitForDone(); // dictations being stored
    QThreadPool::globalInstance()->waitForDone();
    SessionStore *store = SessionStore::shared();
    if (!store)
        return std::nullopt;
    // Fetches only the newest session. init deleted all older ones, so this is the row of the
    // current test's dictation.
    const auto rows = store->fetchSessions(std::nullopt, std::nullopt, false, HistorySort::newest, 1);
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

} // namespace

class TestDictationController : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        Settings &s = Settings::shared();
        for (const char *key :
             {Settings::dictationLanguage, Settings::cleanupEnabled, Settings::cleanupStyle, Settings::saveTranscripts,
              Settings::voiceCommands, Settings::showCleanupFeedback, Settings::keepAudio})
            s.remove(key);
        // The last test's dictation may still be on its way to the store: let it land first.
        DurableWork::waitForDone(); // dictations being stored
        // Waits for the store work queued by the previous test before deleting. Otherwise a late
        // row could land after the wipe.
        QThreadPool::globalInstance()->waitForDone();
        if (SessionStore *store = SessionStore::shared())
            store->deleteAllSessions();
    }

    void holdOrTap_data()
    {
        QTest::addColumn<qint64>("heldMs");
        QTest::addColumn<bool>("stillRecording");
        // The rows bracket the hold threshold: 349 ms still counts as a tap and stays recording,
        // while 350 ms counts as a hold and stops on release.
        QTest::newRow("tap") << qint64(100) << true;
        QTest::newRow("just short of the threshold") << qint64(349) << true;
        QTest::newRow("exactly the threshold is a hold") << qint64(350) << false;
        QTest::newRow("long hold") << qint64(2000) << false;
    }

    void holdOrTap()
    {
        QFETCH(qint64, heldMs);
        QFETCH(bool, stillRecording);
        Rig rig;
        rig.hold(heldMs);
        QCOMPARE(rig.state() == State::recording, stillRecording);
        QCOMPARE(rig.recorder->stops, stillRecording ? 0 : 1);
        // A tap stays recording, so waitIdle runs out its 5 s and returns false. The || accepts
        // that for the tap rows.
        QVERIFY(rig.waitIdle() || stillRecording);
    }

    void tapToToggle()
    {
        Rig rig;
        rig.hold(100);
        QCOMPARE(rig.state(), State::recording);
        QCOMPARE(rig.env.startChimes, 1);
        // The first indicator entry's text shows what the indicator displayed when recording
        // began.
        QCOMPARE(rig.env.indicator.first().first, QStringLiteral("Listening"));
        rig.clock += 3000;
        // After a tap, the next press ends the recording, and its release does nothing.
        rig.press(); // the second press ends it
        QCOMPARE(rig.recorder->stops, 1);
        QVERIFY(rig.state() != State::recording);
        rig.clock += 100;
        rig.release(); // changes nothing
        QVERIFY(rig.waitIdle());
        QCOMPARE(rig.recorder->starts, 1);
        QCOMPARE(rig.recorder->stops, 1);
    }

    void pressWhileProcessingIsIgnoredAndTheFinalPassHasALimit()
    {
        DictationLimits limits;
        // Bounds the wait for a stream's final answer. That lets the never-answering stream below
        // end the dictation within the 3 s waitIdle.
        limits.streamFinishMs = 300;
        Rig rig(limits);
        rig.press();
        QVERIFY(rig.letStreamsOpen());
        QCOMPARE(rig.speech->streams.size(), 1);
        rig.speech->streams.first()->finishNeverAnswers = true;
        rig.clock += 1000;
        rig.release();
        QCOMPARE(rig.state(), State::processing);
        QCOMPARE(rig.controller->lastSummary(), std::optional<QString>(QStringLiteral("Transcribing…")));
        // A press and release during processing start nothing and are not queued for later.
        rig.press();
        rig.release();
        QCOMPARE(rig.state(), State::processing);
        QCOMPARE(rig.recorder->starts, 1);
        // The stream never answers: the dictation still ends, as one that heard nothing.
        QVERIFY(rig.waitIdle(3000));
        QCOMPARE(rig.controller->lastSummary(), std::optional<QString>(QStringLiteral("Nothing heard")));
        // A stream that timed out is cancelled once rather than left open.
        QCOMPARE(rig.speech->streams.first()->cancels, 1);
        QCOMPARE(rig.recorder->starts, 1); // the press during processing was not remembered
    }

    void everyWaitHasALimit_data()
    {
        QTest::addColumn<QString>("hang");
        QTest::addColumn<QString>("summaryStart");
        // Media that never answers must not keep the live stream from opening.
        QTest::newRow("media players never answer") << "media"
                                                    << "Notes, 1.0s, Hello world.";
        QTest::newRow("batch transcription never ends") << "batch"
                                                        << "Transcription failed, ";
        // A rewrite that never ends gives way to the rule cleanup.
        QTest::newRow("style rewrite never ends") << "style"
                                                  << "Notes, 1.0s, Hello world.";
    }

    void everyWaitHasALimit()
    {
        QFETCH(QString, hang);
        QFETCH(QString, summaryStart);
        DictationLimits limits;
        // Every limit is cut to 200 ms, so a single hung step shows quickly. The summary start
        // then shows how the dictation ended despite it.
        limits.mediaPauseMs = 200;
        limits.batchBaseMs = 200;
        limits.styleMs = 200;
        limits.streamOpenMs = 200;
        Rig rig(limits);
        rig.env.mediaNeverAnswers = hang == QLatin1String("media");
        if (hang == QLatin1String("batch")) {
            rig.speech->failingLocales = {QStringLiteral("en-US")}; // no live stream: batch after stop
            rig.speech->batchNeverAnswers = true;
        }
        if (hang == QLatin1String("style")) {
            Settings::shared().setString(Settings::cleanupStyle, QStringLiteral("email"));
            rig.refiner->neverAnswers = true;
        }
        rig.press();
        // For the media row, the wait outlasts the 200 ms media limit before release, so the live
        // stream has had its chance to open.
        QTest::qWait(hang == QLatin1String("media") ? 300 : 20);
        rig.clock += 1000;
        rig.release();
        // Allows the default 5 s plus a margin for the shortened limits.
        QVERIFY(rig.waitIdle(5000 + 1000));
        QVERIFY2(rig.controller->lastSummaryText().startsWith(summaryStart),
                 qPrintable(rig.controller->lastSummaryText()));
    }

    void missingMicrophoneOpensOnboarding()
    {
        Rig rig;
        // With the microphone denied, a hold shows onboarding, never starts the recorder and
        // writes no controller log line.
        rig.env.microphone = MicrophoneAuthorization::denied;
        const LogMark mark;
        rig.hold(500);
        QCOMPARE(rig.state(), State::idle);
        QCOMPARE(rig.env.onboardingShown, 1);
        QCOMPARE(rig.recorder->starts, 0);
        QVERIFY(!mark.since().contains(QStringLiteral("controller:")));
    }

    void recorderThatCannotStartStaysIdleQuietly()
    {
        Rig rig;
        // The recorder refuses to start: no chime, no indicator, only the logged reason.
        rig.recorder->startSucceeds = false;
        const LogMark mark;
        rig.press();
        QCOMPARE(rig.state(), State::idle);
        QCOMPARE(rig.env.startChimes, 0);
        QVERIFY(rig.env.indicator.isEmpty());
        QVERIFY(mark.since().contains(QStringLiteral("controller: audio engine failed to start, no input device")));
    }

    void emptyCaptureSaysNothingCaptured()
    {
        Rig rig;
        // An empty capture ends as "Nothing captured", with the live stream cancelled and the
        // indicator hidden.
        rig.recorder->recording.reset();
        const LogMark mark;
        rig.hold(800);
        QCOMPARE(rig.state(), State::idle);
        QCOMPARE(rig.controller->lastSummary(), std::optional<QString>(QStringLiteral("Nothing captured")));
        QVERIFY(!rig.env.indicatorVisible);
        QCOMPARE(rig.speech->streams.first()->cancels, 1);
        QVERIFY(mark.since().contains(QStringLiteral("controller: recorder returned nothing")));
    }

    void liveStreamsCarryVocabularyAndTheirTextIsInserted()
    {
        DictionaryStore::shared().add(QStringLiteral("Quillet"), std::nullopt);
        Rig rig;
        rig.env.context = FrontContext{QStringLiteral("org.example.Mail"), QStringLiteral("Northwind Mail"),
                                       QStringLiteral("Budget Q3 notes Northwind")};
        const LogMark mark;
        rig.hold(1000);
        QVERIFY(rig.waitIdle());
        // Dictionary terms come first, then the words drawn from the front window. The
        // contextWords test below shows the same title yielding Budget, Northwind and Mail.
        QCOMPARE(rig.speech->lastTerms, QStringList({QStringLiteral("Quillet"), QStringLiteral("Budget"),
                                                     QStringLiteral("Northwind"), QStringLiteral("Mail")}));
        QCOMPARE(rig.speech->streams.first()->buffers, 1);
        QCOMPARE(rig.env.inserted, QStringList{QStringLiteral("Hello world.")});
        QCOMPARE(rig.controller->lastTranscript(), std::optional<QString>(QStringLiteral("Hello world.")));
        // The summary joins the app name, the duration taken from the 1000 ms clock advance, and
        // the inserted text.
        QCOMPARE(rig.controller->lastSummaryText(), QStringLiteral("Northwind Mail, 1.0s, Hello world."));
        const QString log = mark.since();
        QVERIFY(log.contains(QStringLiteral("controller: recording started in Northwind Mail")));
        QVERIFY(log.contains(QStringLiteral("controller: 1 live stream attached (en-US)")));
        QVERIFY(log.contains(QStringLiteral("controller: captured 1.00s, 1 buffers")));
        QVERIFY(log.contains(QStringLiteral("ms, streamed")));
        QVERIFY(log.contains(QStringLiteral("controller: transcript ok, 11 chars")));
        QVERIFY(log.contains(QStringLiteral("controller: insertion posted")));
        // DictionaryStore is shared across tests, so the added term is removed again.
        const auto removeTerm = DictionaryStore::shared().terms();
        for (const auto &t : removeTerm)
            DictionaryStore::shared().remove(t);
    }

    void withoutAStreamTheRecordingIsTranscribedOnce()
    {
        Rig rig;
        // The live stream for the only locale fails, so the recording is transcribed once in batch
        // after the stop.
        rig.speech->failingLocales = {QStringLiteral("en-US")};
        const LogMark mark;
        rig.hold(1000);
        QVERIFY(rig.waitIdle());
        QCOMPARE(rig.speech->batchLocales, QStringList{QStringLiteral("en-US")});
        QCOMPARE(rig.env.inserted, QStringList{QStringLiteral("Batch words.")});
        const QString log = mark.since();
        QVERIFY(log.contains(QStringLiteral("controller: live stream for en-US failed, no model for en-US")));
        QVERIFY(log.contains(QStringLiteral("controller: no live stream, will transcribe after stop")));
        QVERIFY(log.contains(QStringLiteral("ms, batch")));
    }

    void streamsOpenedAfterTheStopAreCancelled()
    {
        Rig rig;
        // Streams are held until after the release. When they finally open they are cancelled,
        // never finished, and batch transcription runs instead.
        rig.speech->holdStreams = true;
        rig.hold(1000);
        rig.speech->releaseStreams();
        QVERIFY(rig.waitIdle());
        QCOMPARE(rig.speech->streams.first()->cancels, 1);
        QCOMPARE(rig.speech->streams.first()->finishes, 0);
        QCOMPARE(rig.speech->batchLocales.size(), 1);
    }

    void streamsThatHeardNothingGiveNothingHeard()
    {
        Rig rig;
        // Whitespace-only stream text counts as nothing heard. Nothing is inserted, transcribed in
        // batch or stored.
        rig.speech->streamTexts.insert(QStringLiteral("en-US"), QStringLiteral("  \n"));
        const LogMark mark;
        rig.hold(1000);
        QVERIFY(rig.waitIdle());
        QCOMPARE(rig.controller->lastSummaryText(), QStringLiteral("Nothing heard"));
        QVERIFY(rig.speech->batchLocales.isEmpty());
        QVERIFY(!rig.env.indicatorVisible);
        QVERIFY(!rig.controller->lastTranscript());
        QVERIFY(!storedSession());
        QVERIFY(mark.since().contains(QStringLiteral("controller: one stream heard nothing, ")));
        QVERIFY(mark.since().contains(QStringLiteral("controller: no speech recognised")));
    }

    void batchFailureIsSummarised()
    {
        Rig rig;
        rig.speech->failingLocales = {QStringLiteral("en-US")};
        // The batch engine throws, and the summary appends the error's own description to
        // "Transcription failed, ".
        rig.speech->batchError =
            std::make_exception_ptr(TranscriptionError::unsupportedLocale(QStringLiteral("xx-YY")));
        const LogMark mark;
        rig.hold(1000);
        QVERIFY(rig.waitIdle());
        QCOMPARE(rig.controller->lastSummaryText(),
                 QStringLiteral("Transcription failed, ")
                     + TranscriptionError::unsupportedLocale(QStringLiteral("xx-YY")).errorDescription());
        QVERIFY(
            mark.since().contains(QStringLiteral("controller: transcription failed, unsupportedLocale(\"xx-YY\")")));
    }

    void withoutAccessibilityTheTextIsCopied()
    {
        Rig rig;
        // Without accessibility the text goes to the clipboard and onboarding is shown. The
        // session is still stored, with insertionSucceeded false.
        rig.env.trusted = false;
        const LogMark mark;
        rig.hold(1000);
        QVERIFY(rig.waitIdle());
        QVERIFY(rig.env.inserted.isEmpty());
        QCOMPARE(rig.env.clipboard, QStringList{QStringLiteral("Hello world.")});
        QCOMPARE(rig.env.onboardingShown, 1);
        QCOMPARE(rig.env.lastIndicatorText(), QStringLiteral("Quillet can't type or paste here. Text copied."));
        QCOMPARE(rig.controller->lastSummaryText(),
                 QStringLiteral("Quillet can't type or paste here. Text copied, paste with Ctrl+V."));
        QVERIFY(
            mark.since().contains(QStringLiteral("controller: accessibility not granted, paste blocked, text copied")));
        const auto row = storedSession();
        QVERIFY(row);
        QVERIFY(!row->insertionSucceeded);
    }

    // A dictation the history cannot take is still typed, and the user sees that it was not
    // saved, for 5 s, even over the cleanup feedback whose own time ends sooner.
    void aDictationTheStoreCannotTakeIsTypedAndShownAsNotSaved_data()
    {
        QTest::addColumn<bool>("storeOpen");
        QTest::addColumn<QString>("spoken");
        QTest::addColumn<QString>("logLine");
        QTest::addColumn<bool>("feedbackFirst");
        QTest::newRow("no database") << false << "hello world"
                                     << "store: unavailable, session not saved" << false;
        QTest::newRow("a save that fails") << true << "hello world"
                                           << "store: save failed, the database is closed" << false;
        QTest::newRow("after the cleanup feedback") << true << "um send the the report"
                                                    << "store: save failed, the database is closed" << true;
    }

    void aDictationTheStoreCannotTakeIsTypedAndShownAsNotSaved()
    {
        QFETCH(bool, storeOpen);
        QFETCH(QString, spoken);
        QFETCH(QString, logLine);
        QFETCH(bool, feedbackFirst);
        // A store whose file went bad under it: a restore left a file it cannot open again.
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("broken.sqlite"));
        SessionStore broken(file);
        // The file is overwritten with junk while the store's connection is closed, so reopening
        // it fails. The call is expected to report that failure.
        QVERIFY(!broken.withConnectionClosed([&] {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(QByteArray("not a database any more ").repeated(100));
        }));
        // With storeOpen false the getter returns nullptr, which gives the "unavailable" log line
        // instead of a failed save.
        Rig rig({}, [&]() -> SessionStore * { return storeOpen ? &broken : nullptr; });
        rig.speech->streamTexts.insert(QStringLiteral("en-US"), spoken);
        const LogMark mark;
        rig.hold(1000);
        QVERIFY(rig.waitIdle());
        QCOMPARE(rig.env.inserted.size(), 1);
        QVERIFY(rig.controller->lastSummaryText().startsWith(QStringLiteral("Notes, 1.0s, ")));

        QTRY_COMPARE(rig.env.lastIndicatorText(), DictationProcessing::notSavedMessage());
        QElapsedTimer shown;
        shown.start();
        QCOMPARE(rig.env.indicator.last().second, IndicatorTone::purple);
        // The indicator history is Listening, then Working, then the cleanup feedback when there
        // is one, then the not-saved message.
        QCOMPARE(rig.env.indicator.size(), feedbackFirst ? 4 : 3); // Listening, Working, [feedback,] this
        QVERIFY(mark.since().contains(logLine));
        // The message is still visible after 3 s and gone within 4 s more. The elapsed check puts
        // its time on screen at no less than 4.5 s.
        QTest::qWait(3000);
        QVERIFY(rig.env.indicatorVisible);
        QTRY_VERIFY_WITH_TIMEOUT(!rig.env.indicatorVisible, 4000);
        QVERIFY2(shown.elapsed() >= 4500, qPrintable(QString::number(shown.elapsed())));
    }

    void transcriptsOffStoresNothing()
    {
        Settings::shared().setBool(Settings::saveTranscripts, false);
        DurableWork::waitForDone(); // dictations being stored
        QThreadPool::globalInstance()->waitForDone();
        // Counts files in the recordings folder before and after, to prove no audio was kept
        // either.
        const auto recordings = [] { return QDir(AppPaths::recordingsFolder()).entryList(QDir::Files).size(); };
        const qsizetype before = recordings();
        Rig rig;
        const LogMark mark;
        rig.hold(1000);
        QVERIFY(rig.waitIdle());
        QVERIFY(!storedSession());
        QVERIFY(mark.since().contains(QStringLiteral("controller: transcripts off, nothing stored")));
        DurableWork::waitForDone(); // dictations being stored
        QThreadPool::globalInstance()->waitForDone();
        QCOMPARE(recordings(), before);
    }

    void storedRowHoldsTheDictation()
    {
        Rig rig;
        // The refiner answers with the rule cleanup, so "hello world" becomes "Hello world." and
        // the row records that cleanup was applied.
        rig.refiner->answer = [](const QString &text) { return RuleBasedRefiner::clean(text); };
        QSignalSpy saved(&SessionNotifications::shared(), &SessionNotifications::quilletSessionSaved);
        rig.hold(1000);
        QVERIFY(rig.waitIdle());
        const auto row = storedSession();
        QVERIFY(row);
        QCOMPARE(row->rawText, QStringLiteral("hello world"));
        QCOMPARE(row->cleanedText, QStringLiteral("Hello world."));
        QVERIFY(row->cleanupApplied);
        QCOMPARE(row->appBundleId, std::optional<QString>(QStringLiteral("org.example.Notes")));
        QCOMPARE(row->windowTitle, std::optional<QString>(QStringLiteral("Draft")));
        QCOMPARE(row->durationMs, qint64(1000));
        QCOMPARE(row->wordCount, qint64(2));
        // 2 words over 1000 ms is 2 / (1000 / 60000), which gives 120 words per minute.
        QCOMPARE(row->wordsPerMinute, 120.0);
        QCOMPARE(row->language, QStringLiteral("en-US"));
        QVERIFY(row->insertionSucceeded);
        QCOMPARE(row->engine, QStringLiteral("apple"));
        QVERIFY(QFile::exists(QDir(AppPaths::recordingsFolder()).filePath(row->id + QStringLiteral(".caf"))));
        QTRY_COMPARE(saved.count(), 1);
        QVERIFY(rig.refiner->refined.isEmpty()); // no filler, no doubled word: no deep clean
    }

    void deepCleanUpgradesTheStoredRowAfterItIsWritten()
    {
        Rig rig;
        rig.speech->streamTexts.insert(QStringLiteral("en-US"), QStringLiteral("um send the the report"));
        const LogMark mark;
        rig.hold(1000);
        QVERIFY(rig.waitIdle());
        // The deep clean runs after the row is written, then rewrites its cleaned text. The log
        // order checked below confirms the save came first.
        QTRY_VERIFY(mark.since().contains(QStringLiteral(" upgraded")));
        const auto row = storedSession();
        QVERIFY(row);
        QCOMPARE(row->cleanedText, QStringLiteral("UM SEND THE THE REPORT")); // the model's own answer
        QCOMPARE(row->changeRatio, 0.5);
        const QString log = mark.since();
        QVERIFY(log.indexOf(QStringLiteral("store: session saved, "))
                < log.indexOf(QStringLiteral("deepclean: done in ")));
        QVERIFY(log.contains(QStringLiteral("deepclean: session ") + row->id + QStringLiteral(" upgraded")));
    }

    void deepCleanKeepsTheTextWhenTheModelFellBackToRules()
    {
        DictionaryStore::shared().add(QStringLiteral("report"), QStringLiteral("Report"));
        Rig rig;
        // The model is unavailable: the refiner hands back the rule cleanup of the raw text.
        rig.refiner->answer = [](const QString &text) { return RuleBasedRefiner::clean(text); };
        rig.speech->streamTexts.insert(QStringLiteral("en-US"), QStringLiteral("um send the the report"));
        const LogMark mark;
        rig.hold(1000);
        QVERIFY(rig.waitIdle());
        QTRY_VERIFY(mark.since().contains(QStringLiteral("deepclean: done in ")));
        DurableWork::waitForDone(); // dictations being stored
        QThreadPool::globalInstance()->waitForDone();
        const auto row = storedSession();
        QVERIFY(row);
        QCOMPARE(row->cleanedText, rig.env.inserted.first()); // what the user got, corrections included
        // The dictionary entry maps report to Report. The stored text keeps that correction.
        QVERIFY(row->cleanedText.contains(QStringLiteral("Report")));
        QVERIFY(!mark.since().contains(QStringLiteral(" upgraded")));
        for (const auto &t : DictionaryStore::shared().terms())
            DictionaryStore::shared().remove(t);
    }

    void contextWords()
    {
        const FrontContext context{QStringLiteral("org.example.Mail"), QStringLiteral("Northwind Mail"),
                                   QStringLiteral("Budget, Q3 notes – Northwind")};
        QCOMPARE(DictationController::contextWords(context),
                 QStringList({QStringLiteral("Budget"), QStringLiteral("Northwind"), QStringLiteral("Mail")}));
        QVERIFY(DictationController::contextWords(std::nullopt).isEmpty());
        const FrontContext many{std::nullopt, std::nullopt,
                                QStringLiteral("Alpha Bravo Charlie Delta Echo Foxtrot Golf Hotel India Juliet Kilo")};
        // Eleven candidate words are capped at 10.
        QCOMPARE(DictationController::contextWords(many).size(), 10);
    }

    void summaryPreview()
    {
        QCOMPARE(DictationProcessing::preview(QString(60, QLatin1Char('a'))), QString(60, QLatin1Char('a')));
        // Up to 60 characters pass unchanged. Past that the text is cut to 60 and an ellipsis is
        // appended.
        QCOMPARE(DictationProcessing::preview(QString(61, QLatin1Char('a'))),
                 QString(60, QLatin1Char('a')) + QStringLiteral("…"));
        // An emoji is one character, not two halves.
        const QString emoji = QStringLiteral("🎙") + QString(59, QLatin1Char('a'));
        // The emoji is a surrogate pair, yet it counts as one character, so 60 characters fit
        // exactly.
        QCOMPARE(DictationProcessing::preview(emoji), emoji);
        QCOMPARE(DictationProcessing::preview(emoji + QStringLiteral("🎙")), emoji + QStringLiteral("…"));
    }

    void copyLastTranscript()
    {
        Rig rig;
        // Before any dictation there is no transcript, so nothing is copied.
        rig.controller->copyLastTranscript();
        QVERIFY(rig.env.clipboard.isEmpty());
        rig.hold(1000);
        QVERIFY(rig.waitIdle());
        rig.controller->copyLastTranscript();
        QCOMPARE(rig.env.clipboard, QStringList{QStringLiteral("Hello world.")});
    }
};

QTEST_GUILESS_MAIN(TestDictationController)
#include "tst_dictationcontroller.moc"
