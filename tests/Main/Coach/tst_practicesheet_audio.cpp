// The practice sheet over the real microphone of the test sound server and the on-device speech
// engine: two spoken attempts are measured and compared, and closing the sheet mid-attempt
// leaves no recording stream open on the server.
#include "App/Base/Settings.h"
#include "Capture/Audio/AudioRecorder.h"
#include "Main/Coach/DrillCatalogue.h"
#include "Main/Coach/PracticeSheet.h"
#include "Platform/Audio/SampleRateAudioConverter.h"
#include "Platform/Linux/FfmpegMediaFileReader.h"
#include "Platform/Linux/PocketSphinxSpeechService.h"
#include "Platform/Linux/PulseAudioHardware.h"
#include "Transcription/AppleSpeechEngine.h"
#include "support/TestMicrophone.h"
#include "support/TestSupport.h"

#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTest>

namespace {

/// Recording streams the sound server holds open now.
int recordingStreams()
{
    // The sound server's command-line client lists its recording streams in short form, one line
    // per stream.
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"),
                {QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("source-outputs")});
    // If the client does not finish within three seconds, the result is −1, which neither the 0
    // nor the 1 the tests expect can match.
    if (!pactl.waitForFinished(3000))
        return -1;
    // Counts non-empty output lines, so no output means 0 streams and two lines mean 2.
    return int(QString::fromUtf8(pactl.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts).size());
}

// Collects the text of every label with this object name under `root`; the tests use the list's
// size to count cards or values.
QStringList texts(const QWidget *root, const QString &name)
{
    QStringList out;
    for (QLabel *l : root->findChildren<QLabel *>(name))
        out.append(l->text());
    return out;
}

// Returns the first push button with this name, or null while the sheet has none, which the QTRY_
// checks poll for.
QPushButton *button(const QWidget *root, const QString &name)
{
    return root->findChild<QPushButton *>(name);
}

} // namespace

class TestPracticeSheetAudio : public QObject
{
    Q_OBJECT
    std::shared_ptr<PulseAudioHardware> m_pulse = std::make_shared<PulseAudioHardware>();
    // This is created in initTestCase, and the services factory dereferences it only when a sheet
    // asks for its services.
    std::unique_ptr<Settings> m_settings;

    // Each call of the returned function builds a fresh recorder and speech engine. Start and stop
    // both capture the same recorder, so they act on one stream, and the shared pointer keeps that
    // recorder alive for as long as either lambda is held.
    std::function<PracticeController::Services()> services()
    {
        return [this] {
            PracticeController::Services s;
            auto recorder = std::make_shared<AudioRecorder>(m_pulse, *m_settings);
            s.startRecorder = [recorder] { return recorder->start(); };
            s.stopRecorder = [recorder] { return recorder->stop(); };
            SpeechPlatform platform;
            platform.speech =
                std::make_shared<PocketSphinxSpeechService>(PocketSphinxSpeechService::defaultModelRoot());
            platform.converters = SampleRateAudioConverter::factory();
            platform.mediaReaders = FfmpegMediaFileReader::factory();
            s.engine = std::make_unique<AppleSpeechEngine>(platform);
            // A borrowed pointer; the settings object belongs to the test object and outlives
            // every sheet.
            s.settings = m_settings.get();
            return s;
        };
    }

    /// Speaks "go forward ten meters" into the microphone as one attempt.
    void speakAttempt(PracticeSheet &sheet, int number)
    {
        QTRY_VERIFY(button(&sheet, QStringLiteral("recordButton")));
        // The button's label carries the attempt number, so the second call also checks that the
        // sheet moved on to a new attempt.
        QCOMPARE(button(&sheet, QStringLiteral("recordButton"))->text(),
                 QStringLiteral("Record attempt ") + QString::number(number));
        TestMicrophone mic;
        button(&sheet, QStringLiteral("recordButton"))->click();
        QTRY_VERIFY(button(&sheet, QStringLiteral("stopButton")));
        // Plays 0.3 s of silence, the phrase, then 0.5 s of silence, so the phrase lies inside the
        // recording rather than at its edges.
        mic.play(TestMicrophone::silence(0.3) + TestMicrophone::goForward() + TestMicrophone::silence(0.5));
        mic.wait();
        // Waits a further 300 ms after playback finishes before stopping.
        QTest::qWait(300);
        button(&sheet, QStringLiteral("stopButton"))->click();
        // Transcription can take a while, so this waits up to 60 s until `number` attempt cards
        // exist.
        QTRY_COMPARE_WITH_TIMEOUT(texts(&sheet, QStringLiteral("attemptTitle")).size(), number, 60000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString why;
        // Without a usable test microphone, every test is skipped, and the reason is reported.
        if (!TestMicrophone::available(&why))
            QSKIP(qPrintable(why));
        m_settings = std::make_unique<Settings>(TestSupport::testHome() + QStringLiteral("/practice.ini"));
        // The speech engine reads the dictation language from these settings.
        m_settings->setString(Settings::dictationLanguage, QStringLiteral("en-US"));
    }

    void twoSpokenAttemptsAreCompared()
    {
        PracticeSheet sheet(DrillCatalogue::drill(CommDimension::pace), services());
        sheet.show();
        speakAttempt(sheet, 1);
        // A target hint appears once the first attempt is measured.
        QVERIFY(sheet.findChild<QWidget *>(QStringLiteral("targetHint")));
        speakAttempt(sheet, 2);
        const QStringList transcripts = texts(&sheet, QStringLiteral("attemptTranscript"));
        QCOMPARE(transcripts.size(), 2);
        for (const QString &t : transcripts)
            QVERIFY2(t.contains(QStringLiteral("forward"), Qt::CaseInsensitive), qPrintable(t));
        // Each card's pace comes from the attempt's own words and recording time.
        const QStringList values = texts(&sheet, QStringLiteral("metricValue"));
        // The two cards show six metric values in all, and the third of them must be a pace in
        // words per minute.
        QCOMPARE(values.size(), 6);
        QVERIFY2(values.at(2).endsWith(QStringLiteral(" wpm")), qPrintable(values.at(2)));
        QVERIFY(sheet.findChild<QWidget *>(QStringLiteral("comparisonCard")));
        QCOMPARE(texts(&sheet, QStringLiteral("comparisonChange")).size(), 2);
        QVERIFY(button(&sheet, QStringLiteral("practiseAgainButton")));
        // After both attempts are stopped, the sound server holds no recording stream.
        QCOMPARE(recordingStreams(), 0);
    }

    void closingMidAttemptClosesTheStream_data()
    {
        QTest::addColumn<QString>("closeBy");
        QTest::newRow("Done") << "done";
        QTest::newRow("Escape") << "escape";
        QTest::newRow("owner destroyed") << "destroy";
    }
    void closingMidAttemptClosesTheStream()
    {
        QFETCH(QString, closeBy);
        // No stream may be open beforehand, so the single stream awaited below belongs to this
        // sheet.
        QCOMPARE(recordingStreams(), 0);
        auto owner = std::make_unique<QWidget>();
        // The owner widget owns the sheet, and the "destroy" row deletes it through the owner; the
        // QPointer then turns null instead of dangling.
        QPointer<PracticeSheet> sheet =
            new PracticeSheet(DrillCatalogue::drill(CommDimension::fluency), services(), owner.get());
        sheet->show();
        QTRY_VERIFY(button(sheet, QStringLiteral("recordButton")));
        button(sheet, QStringLiteral("recordButton"))->click();
        QTRY_VERIFY(button(sheet, QStringLiteral("stopButton")));
        // Waits until recording has really opened one stream on the server before the sheet is
        // closed.
        QTRY_COMPARE(recordingStreams(), 1);
        if (closeBy == QLatin1String("done"))
            button(sheet, QStringLiteral("doneButton"))->click();
        else if (closeBy == QLatin1String("escape"))
            QTest::keyClick(sheet, Qt::Key_Escape);
        else
            owner.reset();
        // Whichever way the sheet went away, the stream must be gone.
        QTRY_COMPARE(recordingStreams(), 0);
    }
};

QTEST_MAIN(TestPracticeSheetAudio)
#include "tst_practicesheet_audio.moc"
