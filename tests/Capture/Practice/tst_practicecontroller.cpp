/*
 * Tests PracticeController, which takes a practice exercise through at most two recorded attempts,
 * moving through the phases ready, recording, processing and failed. The static helpers are
 * checked on their own first: AttemptResult::measure counting words, fillers and sentences,
 * targetHint after a first attempt, and improvement after a second. Rig then builds a controller
 * over a fake recorder and a fake engine that can hold its answers back. This lets tests stop,
 * reset or destroy the controller while a transcription is still outstanding, and check that late
 * results are dropped.
 */
#include "App/Base/Settings.h"
#include "Capture/Practice/PracticeController.h"
#include "Transcription/TranscriptionError.h"
#include "support/FakeDictationRecorder.h"
#include "support/FakeTranscriptionEngine.h"
#include "support/TestSupport.h"

#include <QSignalSpy>
#include <QTest>

#include <limits>

namespace {

// Only the id varies between exercises here; the other fields are fixed text.
PracticeExercise drill(const QString &id)
{
    return PracticeExercise{
        id,          QStringLiteral("mic"), QStringLiteral("Drill"), QStringLiteral("3 min"), QStringLiteral("Say it."),
        std::nullopt};
}

// Sets only the counts and duration that the hint and improvement texts read, with ten seconds
// unless a duration is given.
AttemptResult attempt(int words, int fillers, double seconds = 10)
{
    AttemptResult a;
    a.words = words;
    a.fillers = fillers;
    a.durationSec = seconds;
    return a;
}

/// A controller over fakes the test keeps hold of.
struct Rig
{
    // The fake recorder is shared with the service lambdas, so it stays alive after the controller
    // is destroyed and its start and stop counts can still be read.
    std::shared_ptr<FakeDictationRecorder> recorderState = std::make_shared<FakeDictationRecorder>();
    FakeDictationRecorder *recorder = recorderState.get();
    // Points into the engine that moves into services and then into the controller, so it is used
    // only while the controller lives.
    FakeTranscriptionEngine *engine = nullptr;
    std::unique_ptr<Settings> settings;
    QStringList automatic;
    std::unique_ptr<PracticeController> controller;

    explicit Rig(const QString &exerciseId = QStringLiteral("fluency"))
    {
        // A running number gives each Rig its own settings file, so a language set by one test is
        // never read by another.
        static int n = 0;
        settings = std::make_unique<Settings>(TestSupport::testHome() + QStringLiteral("/settings-%1.ini").arg(++n));
        PracticeController::Services services;
        auto e = std::make_unique<FakeTranscriptionEngine>();
        engine = e.get();
        services.startRecorder = [r = recorderState] { return r->start(nullptr); };
        services.stopRecorder = [r = recorderState] { return r->stop(); };
        services.engine = std::move(e);
        services.settings = settings.get();
        // Capturing this means automatic can still be changed after construction. The language
        // test sets it just before recording.
        services.automaticLanguages = [this] { return automatic; };
        controller = std::make_unique<PracticeController>(drill(exerciseId), std::move(services));
    }

    using Kind = PracticeController::Phase::Kind;
    Kind kind() const { return controller->phase().kind; }

    /// One whole attempt with the engine's current answer.
    void record()
    {
        controller->startRecording();
        controller->stopRecording();
        // QTRY_VERIFY spins the event loop until the engine's answer has moved the phase out of
        // processing.
        QTRY_VERIFY(kind() != Kind::processing);
    }
};

} // namespace

Q_DECLARE_METATYPE(QList<AttemptResult>)

class TestPracticeController : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void measure_data()
    {
        QTest::addColumn<QString>("transcript");
        QTest::addColumn<QString>("trimmed");
        QTest::addColumn<int>("words");
        QTest::addColumn<int>("fillers");
        QTest::addColumn<int>("sentences");
        // Six words, with "Um" as the one filler, and two sentences ended by the full stop and the
        // exclamation mark.
        QTest::newRow("example") << "Um, I think. We should wait!"
                                 << "Um, I think. We should wait!" << 6 << 1 << 2;
        // The text is trimmed, and text with no closing mark still counts as one sentence.
        QTest::newRow("no stop is one sentence") << "  we should wait \n"
                                                 << "we should wait" << 3 << 0 << 1;
        // Marks alone count as one word and one sentence.
        QTest::newRow("only marks") << "?!"
                                    << "?!" << 1 << 0 << 1;
        // A line break between marks keeps them apart, giving three sentences here. The next row
        // shows that spaces and tabs between marks do not.
        QTest::newRow("a line break holds a sentence") << "Hi.\n.Bye"
                                                       << "Hi.\n.Bye" << 2 << 0 << 3;
        QTest::newRow("spaces between marks do not") << "Yes. \t . No"
                                                     << "Yes. \t . No" << 3 << 0 << 2;
        // Text of whitespace alone trims to empty, with every count at zero.
        QTest::newRow("empty") << " \n\t"
                               << "" << 0 << 0 << 0;
    }

    void measure()
    {
        QFETCH(QString, transcript);
        QFETCH(QString, trimmed);
        QFETCH(int, words);
        QFETCH(int, fillers);
        QFETCH(int, sentences);
        const AttemptResult a = AttemptResult::measure(transcript, 3);
        QCOMPARE(a.transcript, trimmed);
        QCOMPARE(a.words, words);
        QCOMPARE(a.fillers, fillers);
        QCOMPARE(a.sentences, sentences);
        QCOMPARE(a.durationSec, 3.0);
        QVERIFY(!a.id.isNull());
        // Each measure call gets a new id, even for the same text.
        QVERIFY(a.id != AttemptResult::measure(transcript, 3).id);
    }

    void targetHint_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("words");
        QTest::addColumn<int>("fillers");
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("hint");
        // In these rows the filler target is one fewer than used, but never below zero: 1 and 0
        // both give 0, and 3 gives 2.
        QTest::newRow("one filler") << "fluency" << 10 << 1 << 5.0
                                    << "You used 1 filler. Now try again with 0 or fewer.";
        QTest::newRow("no filler") << "fluency" << 10 << 0 << 5.0
                                   << "You used 0 fillers. Now try again with 0 or fewer.";
        QTest::newRow("three fillers") << "fluency" << 10 << 3 << 5.0
                                       << "You used 3 fillers. Now try again with 2 or fewer.";
        // In these rows the word target is seven tenths of the count, cut to a whole number, with
        // a floor of five. 20 gives 14, while 7 (that is 4.9) and 1 both give 5.
        QTest::newRow("7 words") << "concision" << 7 << 0 << 5.0
                                 << "You used 7 words. Now say the same thing in about 5.";
        QTest::newRow("20 words") << "fewerWords" << 20 << 0 << 5.0
                                  << "You used 20 words. Now say the same thing in about 14.";
        // In floating point, 0.7 × 90 comes out just under 63, so the whole number taken is 62.
        QTest::newRow("90 words, 0.7 x 90 is below 63")
            << "concision" << 90 << 0 << 5.0 << "You used 90 words. Now say the same thing in about 62.";
        QTest::newRow("one word stays plural")
            << "concision" << 1 << 0 << 5.0 << "You used 1 words. Now say the same thing in about 5.";
        // 45 words in 20 seconds is 45 / 20 × 60 = 135 words a minute.
        QTest::newRow("pace") << "pace" << 45 << 0 << 20.0 << "You spoke at 135 words a minute. Now aim nearer 150.";
        // A zero or NaN duration reports 0 words a minute rather than an undefined rate.
        QTest::newRow("pace of a zero-length recording")
            << "pace" << 45 << 0 << 0.0 << "You spoke at 0 words a minute. Now aim nearer 150.";
        QTest::newRow("pace without a measurable time") << "pace" << 45 << 0 << std::numeric_limits<double>::quiet_NaN()
                                                        << "You spoke at 0 words a minute. Now aim nearer 150.";
        QTest::newRow("summary, half rounds up")
            << "summary30" << 45 << 0 << 29.5 << "You took 30 seconds. Now keep it near 30 and tighter.";
        // An infinite duration is reported as 0 seconds.
        QTest::newRow("summary, infinite time") << "summary30" << 45 << 0 << std::numeric_limits<double>::infinity()
                                                << "You took 0 seconds. Now keep it near 30 and tighter.";
        QTest::newRow("clarity") << "clarity" << 5 << 0 << 5.0
                                 << "Now try again with shorter sentences, one idea at a time.";
        QTest::newRow("directness") << "directness" << 5 << 0 << 5.0
                                    << "Now try again, and lead with your main point in the very first sentence.";
        QTest::newRow("vocabulary") << "vocabulary" << 5 << 0 << 5.0
                                    << "Now try again, reaching for words you did not use the first time.";
        // An id without a rule of its own gets the general hint.
        QTest::newRow("other") << "storytelling" << 5 << 0 << 5.0 << "Now try it once more and aim to tighten it.";
    }

    void targetHint()
    {
        QFETCH(QString, id);
        QFETCH(int, words);
        QFETCH(int, fillers);
        QFETCH(double, seconds);
        QFETCH(QString, hint);
        QCOMPARE(PracticeController::targetHint(id, {attempt(words, fillers, seconds)}), std::optional<QString>(hint));
        // There is no hint before the first attempt and none after the second.
        QVERIFY(!PracticeController::targetHint(id, {}));
        QVERIFY(!PracticeController::targetHint(id, {attempt(words, fillers), attempt(words, fillers)}));
    }

    void improvement_data()
    {
        QTest::addColumn<QList<AttemptResult>>("attempts");
        QTest::addColumn<QString>("text"); // empty: none
        // 50 to 40 words and 3 to 1 fillers give 10 fewer words and 2 fewer fillers. Both counts
        // improved, so this counts as progress.
        QTest::newRow("progress")
            << QList<AttemptResult>{attempt(50, 3), attempt(40, 1)}
            << "The second time you used 10 fewer words and 2 fewer fillers. That is real progress "
               "you can hear.";
        // A rise in either count, here one word, turns the verdict into a request to trim.
        QTest::newRow("one more word") << QList<AttemptResult>{attempt(30, 2), attempt(31, 2)}
                                       << "The second time you used 1 more words. Try once more and aim to trim.";
        QTest::newRow("one fewer filler") << QList<AttemptResult>{attempt(30, 2), attempt(30, 1)}
                                          << "The second time you used 1 fewer filler. That is real progress you can "
                                             "hear.";
        // A mixed change reports both figures, and since one count got worse, it asks to trim.
        QTest::newRow("fewer words, one more filler")
            << QList<AttemptResult>{attempt(30, 1), attempt(20, 2)}
            << "The second time you used 10 fewer words and 1 more filler. Try once more and aim to trim.";
        QTest::newRow("same") << QList<AttemptResult>{attempt(30, 2), attempt(30, 2)}
                              << "About the same both times. Keep practising, it settles in with repetition.";
        // Fewer than two attempts give no text, which value_or reads as empty.
        QTest::newRow("one attempt") << QList<AttemptResult>{attempt(30, 2)} << "";
        QTest::newRow("none") << QList<AttemptResult>{} << "";
    }

    void improvement()
    {
        QFETCH(QList<AttemptResult>, attempts);
        QFETCH(QString, text);
        QCOMPARE(PracticeController::improvement(attempts).value_or(QString()), text);
    }

    void twoAttemptsThenNoMore()
    {
        Rig rig;
        QCOMPARE(rig.kind(), Rig::Kind::ready);
        QCOMPARE(rig.controller->elapsed(), 0.0);
        QVERIFY(!rig.controller->targetHint());
        rig.record();
        QCOMPARE(rig.kind(), Rig::Kind::ready);
        QCOMPARE(rig.controller->attempts().size(), 1);
        // The fake engine's first answer measures as 6 words with 1 filler, which gives the
        // one-filler hint.
        QCOMPARE(rig.controller->attempts().first().words, 6);
        QCOMPARE(rig.controller->targetHint().value_or(QString()),
                 QStringLiteral("You used 1 filler. Now try again with 0 or fewer."));
        rig.engine->text = QStringLiteral("We should wait.");
        rig.record();
        QCOMPARE(rig.controller->attempts().size(), 2);
        // 6 − 3 = 3 fewer words and 1 − 0 = 1 fewer filler, both gains.
        QCOMPARE(rig.controller->improvement().value_or(QString()),
                 QStringLiteral("The second time you used 3 fewer words and 1 fewer filler. That is real progress you "
                                "can hear."));
        QVERIFY(!rig.controller->targetHint());
        // After two attempts startRecording is ignored: the recorder is not started a third time
        // and the phase stays ready.
        rig.controller->startRecording();
        QCOMPARE(rig.recorder->starts, 2);
        QCOMPARE(rig.kind(), Rig::Kind::ready);
        // reset empties the attempts, and after it recording can start again.
        rig.controller->reset();
        QVERIFY(rig.controller->attempts().isEmpty());
        rig.controller->startRecording();
        QCOMPARE(rig.kind(), Rig::Kind::recording);
    }

    void elapsedTicksAndDurationIsWallClock()
    {
        Rig rig;
        QSignalSpy ticks(rig.controller.get(), &PracticeController::elapsedChanged);
        rig.controller->startRecording();
        QTRY_VERIFY_WITH_TIMEOUT(rig.controller->elapsed() >= 0.2, 2000);
        QTest::qWait(250);
        const double lastTick = rig.controller->elapsed();
        QVERIFY(lastTick > 0 && lastTick < 2);
        rig.controller->stopRecording();
        // Stopping freezes elapsed at its last tick.
        QCOMPARE(rig.controller->elapsed(), lastTick);
        QTRY_COMPARE(rig.controller->attempts().size(), 1);
        // The attempt's duration is measured apart from the ticker and comes out larger than the
        // last tick shown.
        QVERIFY(rig.controller->attempts().first().durationSec > lastTick);
        QVERIFY(ticks.count() >= 2);
    }

    void ignoredOutsideTheirPhase()
    {
        Rig rig;
        // A stop before any start never reaches the recorder.
        rig.controller->stopRecording();
        QCOMPARE(rig.recorder->stops, 0);
        // hold keeps the engine's answer outstanding so that the processing phase can be observed.
        rig.engine->hold = true;
        rig.controller->startRecording();
        // A second start while already recording is ignored.
        rig.controller->startRecording();
        QCOMPARE(rig.recorder->starts, 1);
        rig.controller->stopRecording();
        QCOMPARE(rig.kind(), Rig::Kind::processing);
        // Start and stop are ignored during processing as well.
        rig.controller->startRecording();
        rig.controller->stopRecording();
        QCOMPARE(rig.recorder->starts, 1);
        QCOMPARE(rig.recorder->stops, 1);
        rig.engine->fail(std::make_exception_ptr(TranscriptionError::emptyResult()));
        QTRY_COMPARE(rig.kind(), Rig::Kind::failed);
        // From the failed phase, start does nothing until clearError is called.
        rig.controller->startRecording();
        QCOMPARE(rig.recorder->starts, 1);
    }

    void failures_data()
    {
        QTest::addColumn<int>("failure");
        QTest::addColumn<QString>("message");
        QTest::newRow("microphone") << 0 << PracticeController::microphoneMessage;
        QTest::newRow("nothing captured") << 1 << PracticeController::noAudioMessage;
        QTest::newRow("engine heard nothing") << 2 << PracticeController::transcriptionMessage;
        QTest::newRow("no words") << 3 << PracticeController::noSpeechMessage;
        // Neither a transcript nor an error: the call was dropped unanswered.
        QTest::newRow("engine dropped the call") << 4 << PracticeController::transcriptionMessage;
    }

    void failures()
    {
        QFETCH(int, failure);
        QFETCH(QString, message);
        Rig rig;
        // One good attempt is recorded before the failure, and the failure must keep it.
        rig.record(); // one good attempt first: failures keep it
        // Failure 0 makes the recorder refuse to start; every other row lets it start.
        rig.recorder->startSucceeds = failure != 0;
        if (failure == 1)
            rig.recorder->recording.reset();
        if (failure == 2)
            rig.engine->error = std::make_exception_ptr(TranscriptionError::emptyResult());
        if (failure == 3)
            rig.engine->text = QStringLiteral(" \n ");
        rig.engine->hold = failure == 4;
        rig.controller->startRecording();
        rig.controller->stopRecording();
        if (failure == 4)
            rig.engine->waiting()->clear();
        QTRY_COMPARE(rig.kind(), Rig::Kind::failed);
        QCOMPARE(rig.controller->phase().message, message);
        QCOMPARE(rig.controller->attempts().size(), 1);
        rig.controller->clearError();
        QCOMPARE(rig.kind(), Rig::Kind::ready);
        // A second clearError while ready changes nothing.
        rig.controller->clearError();
        QCOMPARE(rig.kind(), Rig::Kind::ready);
        QCOMPARE(rig.controller->attempts().size(), 1);
    }

    void language_data()
    {
        QTest::addColumn<QString>("setting"); // empty: never set
        QTest::addColumn<QStringList>("automatic");
        QTest::addColumn<QString>("locale");
        // A language that was never set gives en-US, even when automatic candidates exist.
        QTest::newRow("never set") << "" << QStringList{"de-DE"} << "en-US";
        QTest::newRow("chosen") << "fr-FR" << QStringList{"de-DE"} << "fr-FR";
        // "auto" takes the first automatic candidate, and the next row shows en-US when there is
        // none.
        QTest::newRow("auto") << "auto" << QStringList{"es-ES", "en-US"} << "es-ES";
        QTest::newRow("auto without candidates") << "auto" << QStringList{} << "en-US";
    }

    void language()
    {
        QFETCH(QString, setting);
        QFETCH(QStringList, automatic);
        QFETCH(QString, locale);
        Rig rig;
        if (!setting.isEmpty())
            rig.settings->setString(Settings::dictationLanguage, setting);
        rig.automatic = automatic;
        rig.record();
        // The engine was asked for exactly one locale for the single attempt.
        QCOMPARE(rig.engine->locales, QStringList{locale});
    }

    void resetWhileRecordingClosesTheMicrophone()
    {
        Rig rig;
        rig.controller->startRecording();
        rig.controller->reset();
        // reset while recording stops the recorder once, sets elapsed back to zero and never
        // transcribes.
        QCOMPARE(rig.recorder->stops, 1);
        QCOMPARE(rig.kind(), Rig::Kind::ready);
        QCOMPARE(rig.controller->elapsed(), 0.0);
        QTest::qWait(300); // the ticker is stopped too
        QCOMPARE(rig.controller->elapsed(), 0.0);
        QVERIFY(rig.engine->locales.isEmpty());
    }

    void aTranscriptionFinishingAfterResetIsIgnored()
    {
        Rig rig;
        rig.engine->hold = true;
        rig.controller->startRecording();
        rig.controller->stopRecording();
        rig.controller->reset();
        // A new attempt is being transcribed when the old transcript arrives.
        rig.controller->startRecording();
        rig.controller->stopRecording();
        // Both transcriptions are outstanding in the engine. The first answer belongs to the
        // attempt abandoned by reset.
        QCOMPARE(rig.engine->pending(), 2);
        rig.engine->answer(QStringLiteral("late words from before"));
        QTest::qWait(50);
        // The late answer is dropped: no attempt is added, and the phase stays processing for the
        // new one.
        QCOMPARE(rig.kind(), Rig::Kind::processing);
        QVERIFY(rig.controller->attempts().isEmpty());
        rig.engine->answer(QStringLiteral("the new attempt"));
        QTRY_COMPARE(rig.controller->attempts().size(), 1);
        QCOMPARE(rig.controller->attempts().first().transcript, QStringLiteral("the new attempt"));

        // Reset while transcribing, then a late failure: still ready, no error shown.
        rig.controller->startRecording();
        rig.controller->stopRecording();
        rig.controller->reset();
        // A late failure after reset is ignored as well, so no failed phase appears.
        rig.engine->fail(std::make_exception_ptr(TranscriptionError::emptyResult()));
        QTest::qWait(50);
        QCOMPARE(rig.kind(), Rig::Kind::ready);
    }

    void releasingWhileRecordingClosesTheMicrophone()
    {
        Rig rig;
        rig.controller->startRecording();
        // Destroying the controller while recording stops the recorder once.
        rig.controller.reset();
        QCOMPARE(rig.recorder->stops, 1);
    }

    void releasingWhileTranscribingDropsTheResult()
    {
        Rig rig;
        rig.engine->hold = true;
        // The waiting list is taken before the controller goes, so the pending call can still be
        // answered afterwards.
        const auto waiting = rig.engine->waiting();
        rig.controller->startRecording();
        rig.controller->stopRecording();
        QCOMPARE(rig.kind(), Rig::Kind::processing);
        rig.controller.reset();
        // The transcript arrives after the controller (and its engine) went away: nothing runs.
        QCOMPARE(waiting->size(), 1);
        const auto promise = waiting->takeFirst();
        promise->addResult(TranscriptionResult{QStringLiteral("too late"), QStringLiteral("en_US")});
        promise->finish();
        // The wait lets any queued continuation run. The test passes only if nothing then touches
        // the destroyed controller.
        QTest::qWait(50);
    }
};

QTEST_GUILESS_MAIN(TestPracticeController)
#include "tst_practicecontroller.moc"
