/*
 * Exercises file transcription end to end with a real recognizer. A controller runs a speech
 * engine over a chosen file, a view mirrors its phase, progress and text, and fake dialogs stand
 * in for the open and save choosers. Each test builds a fresh controller through makeController,
 * whose rules lambda reads m_rules when called, so changing m_rules changes what the next clean
 * applies. Settings and the log file are shared state: tests remove any language key they set, and
 * they wait for the log to go idle before reading it. Some audio fixtures come from the test data
 * and others are generated with the ffmpeg command-line tool.
 */
#include "App/Base/AppPaths.h"
#include "App/Base/Log.h"
#include "App/Base/Settings.h"
#include "App/Style/ApplicationAppearance.h"
#include "App/Style/Theme.h"
#include "Main/FileTranscribe/FileDropZone.h"
#include "Main/FileTranscribe/FileTranscribeController.h"
#include "Main/FileTranscribe/FileTranscribeView.h"
#include "Platform/Audio/SampleRateAudioConverter.h"
#include "Platform/Linux/FfmpegMediaFileReader.h"
#include "Platform/Linux/PocketSphinxSpeechService.h"
#include "Refine/Graphemes.h"
#include "Refine/RuleBasedRefiner.h"
#include "Transcription/AppleSpeechEngine.h"
#include "support/FakeDialogs.h"
#include "support/PageAudit.h"
#include "support/SpeechTestData.h"
#include "support/TestSupport.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>

namespace {

// Assembles an engine from platform pieces: a PocketSphinx speech service at its default model
// root, a sample-rate converter factory and an ffmpeg media reader factory. Each call makes a new
// engine and a new speech service.
std::shared_ptr<AppleSpeechEngine> realEngine()
{
    SpeechPlatform platform;
    platform.speech = std::make_shared<PocketSphinxSpeechService>(PocketSphinxSpeechService::defaultModelRoot());
    platform.converters = SampleRateAudioConverter::factory();
    platform.mediaReaders = FfmpegMediaFileReader::factory();
    return std::make_shared<AppleSpeechEngine>(platform);
}

} // namespace

class TestFileTranscribe : public QObject
{
    Q_OBJECT
private:
    // The dictionary rules the controller asks for. They are empty except during the reclean check
    // in transcribesARealRecording.
    QList<DictionaryPass::Rule> m_rules;
    // Shared by every controller and view a test makes, so assertions can read the requests that
    // earlier clicks produced and set the answers later choosers return.
    FakeDialogs m_dialogs;

    // The lambda captures `this`, so the controller sees m_rules as it is at each call rather than
    // a copy taken here.
    std::unique_ptr<FileTranscribeController> makeController()
    {
        return std::make_unique<FileTranscribeController>(
            realEngine(), [this] { return m_rules; }, m_dialogs);
    }

    // The first audiobook clip. It is the recording that the transcription and drop-zone tests
    // use.
    static QString clip() { return SpeechTestData::audiobookClips().constFirst().path; }

private Q_SLOTS:
    // An empty stored value means the key is removed before the controller is built. "auto" falls
    // back to en-US, just as an unset key does.
    void languageStartsFromTheSetting_data()
    {
        QTest::addColumn<QString>("stored"); // empty: never set
        QTest::addColumn<QString>("expected");
        QTest::newRow("never set") << QString() << QStringLiteral("en-US");
        QTest::newRow("auto") << QStringLiteral("auto") << QStringLiteral("en-US");
        QTest::newRow("es-ES") << QStringLiteral("es-ES") << QStringLiteral("es-ES");
    }

    void languageStartsFromTheSetting()
    {
        QFETCH(QString, stored);
        QFETCH(QString, expected);
        // The setting must be in place before makeController, because the language is checked
        // straight after construction.
        if (stored.isEmpty())
            Settings::shared().remove(Settings::dictationLanguage);
        else
            Settings::shared().setString(Settings::dictationLanguage, stored);
        auto controller = makeController();
        QCOMPARE(controller->language(), expected);
        controller->setLanguage(QStringLiteral("fr-FR"));
        // setLanguage does not write the setting: the key exists afterwards only when the row
        // stored one.
        QCOMPARE(Settings::shared().contains(Settings::dictationLanguage), !stored.isEmpty());
        // Removing the key keeps later rows and tests from starting with this row's language.
        Settings::shared().remove(Settings::dictationLanguage);
    }

    void transcribesARealRecording()
    {
        auto controller = makeController();
        FileTranscribeView view(controller.get(), m_dialogs);
        view.show();
        // "Choose File…" asks for a file; cancelling the chooser starts nothing.
        view.chooseButton()->click();
        QCOMPARE(controller->phase(), FileTranscribeController::Phase::idle);
        m_dialogs.openAnswer = clip();
        view.chooseButton()->click();
        // Both clicks reached the chooser, the cancelled one included.
        QCOMPARE(m_dialogs.asked(FakeDialogs::Kind::openFile).size(), 2);
        QCOMPARE(m_dialogs.requests.constLast().title, QStringLiteral("Choose a File"));
        // At home until a file is chosen.
        QCOMPARE(m_dialogs.requests.constLast().place, QDir::homePath());
        QVERIFY(m_dialogs.requests.constLast().filters.contains(QStringLiteral("*.m4a")));
        // A chosen file starts work at once, and the language picker stays disabled while the
        // controller is working.
        QCOMPARE(controller->phase(), FileTranscribeController::Phase::working);
        QCOMPARE(controller->fileName(), QFileInfo(clip()).fileName());
        QCOMPARE(view.progressLabel()->text(), QStringLiteral("Transcribing, 0 percent"));
        QVERIFY(!view.languagePicker()->isEnabled());
        controller->run(SpeechTestData::audiobookClips().constLast().path); // ignored while working
        // The file name is unchanged, which shows the second run did not replace the one in
        // progress.
        QCOMPARE(controller->fileName(), QFileInfo(clip()).fileName());

        // Real recognition is slow, so the wait allows up to 60 s for the phase to leave working.
        QTRY_VERIFY_WITH_TIMEOUT(controller->phase() != FileTranscribeController::Phase::working, 60000);
        QCOMPARE(controller->phase(), FileTranscribeController::Phase::done);
        const QStringList heard = SpeechTestData::words(controller->rawText());
        const QStringList said = SpeechTestData::words(SpeechTestData::audiobookClips().constFirst().transcript);
        // The accuracy bar is loose: word errors may reach half the reference word count, so 20
        // spoken words allow 10 errors. On failure the raw text is printed.
        QVERIFY2(SpeechTestData::wordErrors(said, heard) <= said.size() / 2, qPrintable(controller->rawText()));
        // With cleanup on, the shown text is exactly the rule-based cleaning of rawText.
        QCOMPARE(controller->text(), RuleBasedRefiner::clean(controller->rawText()).text);
        QCOMPARE(controller->progress(), 1.0);
        QVERIFY(view.editor()->isVisible());
        QCOMPARE(view.editor()->toPlainText(), controller->text());
        QCOMPARE(view.wordCountLabel()->text(), FileTranscribeView::wordCountText(controller->text()));
        Log::shared().waitForIdle();
        // The log reports length in graphemes, so the expected number is counted with
        // Graphemes::count.
        QVERIFY(TestSupport::readText(AppPaths::logFile())
                    .contains(QStringLiteral("filetranscribe: ") + controller->fileName() + QStringLiteral(" done, ")
                              + QString::number(Graphemes::count(controller->text())) + QStringLiteral(" chars\n")));

        // Cleanup off shows the raw transcript exactly; the dictionary applies when it comes back on.
        controller->setCleanup(false);
        // Reclean rebuilds text from rawText. With cleanup off, nothing is changed.
        controller->recleanFromRaw();
        QCOMPARE(controller->text(), controller->rawText());
        const QString firstWord = controller->rawText().section(QLatin1Char(' '), 0, 0);
        // The rule maps the first raw word to "Zebra". It is read only when cleanup is switched
        // back on.
        m_rules = {{firstWord, QStringLiteral("Zebra")}};
        // An edit in the view writes straight through to the controller's text; the next reclean
        // overwrites it.
        view.editor()->setPlainText(QStringLiteral("my own edit"));
        QCOMPARE(controller->text(), QStringLiteral("my own edit"));
        controller->setCleanup(true);
        controller->recleanFromRaw();
        QVERIFY2(controller->text().startsWith(QStringLiteral("Zebra")), qPrintable(controller->text()));
        // Cleared so that later tests start with no rules.
        m_rules.clear();

        // Saving offers the file's name as text, at home the first time, and writes the text as
        // UTF-8; a cancelled chooser writes nothing and comes back where the last save went.
        const QString textName = FileTranscribeController::suggestedTextName(controller->fileName());
        const QString savePath = QDir(TestSupport::testHome()).filePath(QStringLiteral("saved.txt"));
        m_dialogs.saveAnswer = savePath;
        controller->setText(QStringLiteral("Café notes."));
        controller->saveToFile();
        QCOMPARE(TestSupport::readText(savePath), QStringLiteral("Café notes."));
        const FakeDialogs::Request asked = m_dialogs.asked(FakeDialogs::Kind::saveFile).constLast();
        QCOMPARE(asked.title, QStringLiteral("Save as Text"));
        // The first save opens in the home folder with the name derived from the source file, such
        // as talk.m4a to talk.txt.
        QCOMPARE(asked.place, QDir::home().filePath(textName));
        // An empty answer makes the chooser behave as cancelled.
        m_dialogs.saveAnswer.clear();
        controller->setText(QStringLiteral("Not saved."));
        controller->saveToFile();
        QCOMPARE(TestSupport::readText(savePath), QStringLiteral("Café notes."));
        QCOMPARE(m_dialogs.asked(FakeDialogs::Kind::saveFile).size(), 2);
        // After the cancel, the next chooser opens in the folder of the last successful save,
        // still with the derived name.
        QCOMPARE(m_dialogs.asked(FakeDialogs::Kind::saveFile).constLast().place,
                 QDir(TestSupport::testHome()).filePath(textName));

        // The window of a later launch opens its chooser in the folder of the file chosen here.
        m_dialogs.openAnswer.clear();
        // A new controller and view stand in for a later launch. Their chooser still starts in the
        // folder of the clip chosen earlier.
        const auto laterController = makeController();
        FileTranscribeView nextLaunch(laterController.get(), m_dialogs);
        nextLaunch.chooseButton()->click();
        QCOMPARE(m_dialogs.asked(FakeDialogs::Kind::openFile).constLast().place, QFileInfo(clip()).absolutePath());
    }

    // Generates a one-second 32x32 black video with no audio track (-an). The run must end as
    // failed with a message, not as an empty transcript.
    void aFileWithoutAudioFails()
    {
        const QString video = QDir(TestSupport::testHome()).filePath(QStringLiteral("silent-video.mkv"));
        QFile::remove(video);
        const int made = QProcess::execute(QStringLiteral("ffmpeg"),
                                           {QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-f"),
                                            QStringLiteral("lavfi"), QStringLiteral("-i"),
                                            QStringLiteral("color=c=black:s=32x32:d=1"), QStringLiteral("-an"), video});
        // Any nonzero result, including ffmpeg failing to start, stops the test here.
        QCOMPARE(made, 0);
        auto controller = makeController();
        FileTranscribeView view(controller.get(), m_dialogs);
        view.show();
        controller->run(video);
        QTRY_VERIFY_WITH_TIMEOUT(controller->phase() != FileTranscribeController::Phase::working, 30000);
        QCOMPARE(controller->phase(), FileTranscribeController::Phase::failed);
        QCOMPARE(controller->failureMessage(), QStringLiteral("That file has no audio to transcribe."));
        QVERIFY(view.failureLabel()->isVisible());
        QCOMPARE(view.failureLabel()->text(), QStringLiteral("That file has no audio to transcribe."));
        // On failure the view swaps the editor for the failure label.
        QVERIFY(!view.editor()->isVisible());
        QCOMPARE(controller->fileName(), QStringLiteral("silent-video.mkv"));
        QVERIFY(controller->rawText().isEmpty());
        // A reclean after a failure does nothing.
        controller->recleanFromRaw();
        QVERIFY(controller->text().isEmpty());
        Log::shared().waitForIdle();
        QVERIFY(TestSupport::readText(AppPaths::logFile())
                    .contains(QStringLiteral("filetranscribe: failed, That file has no audio to transcribe.\n")));
    }

    // A generated hour of 16 kHz mono silence yields thousands of buffer reports, which tests
    // whether progress updates to the view are throttled.
    void progressReachesTheViewAtAHumanPace()
    {
        // An hour of silence decodes in a second or two, thousands of buffers, each reporting.
        const QString hour = QDir(TestSupport::testHome()).filePath(QStringLiteral("hour.flac"));
        QFile::remove(hour);
        const int made = QProcess::execute(QStringLiteral("ffmpeg"),
                                           {QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-f"),
                                            QStringLiteral("lavfi"), QStringLiteral("-i"),
                                            QStringLiteral("anullsrc=r=16000:cl=mono"), QStringLiteral("-t"),
                                            QStringLiteral("3600"), hour});
        QCOMPARE(made, 0);
        auto controller = makeController();
        int changes = 0;
        connect(controller.get(), &FileTranscribeController::changed, this, [&changes] { ++changes; });
        QElapsedTimer clock;
        clock.start();
        controller->run(hour);
        QTRY_VERIFY_WITH_TIMEOUT(controller->phase() != FileTranscribeController::Phase::working, 60000);
        const qint64 elapsed = clock.elapsed();
        // Silence holds no speech, so the run fails with this message even though progress still
        // reaches 1.0.
        QCOMPARE(controller->failureMessage(), QStringLiteral("No speech was recognised in the recording."));
        QCOMPARE(controller->progress(), 1.0);
        // More than two changes proves progress does arrive. The upper bound allows about 30
        // changes per second plus 3: a 2000 ms run may emit at most 63.
        QVERIFY2(changes > 2, qPrintable(QString::number(changes)));
        QVERIFY2(changes <= 3 + elapsed * 30 / 1000,
                 qPrintable(QStringLiteral("%1 changes in %2 ms").arg(changes).arg(elapsed)));
    }

    // A file dragged over the zone turns its symbol and border to the accent, which must still
    // read on the light window.
    void aFileOverTheZoneReadsInBothAppearances_data()
    {
        QTest::addColumn<QString>("appearance");
        QTest::newRow("light") << "light";
        QTest::newRow("dark") << "dark";
    }

    void aFileOverTheZoneReadsInBothAppearances()
    {
        QFETCH(QString, appearance);
        // Each row gets its own settings file, so the stored mode from one row cannot leak into
        // the other.
        Settings settings(QDir(TestSupport::testHome()).filePath(QStringLiteral("drop-") + appearance + ".conf"));
        settings.setString(Settings::appearanceMode, appearance);
        // The appearance applies only while `applied` lives. The palette may settle after show,
        // hence the QTRY_COMPARE.
        const ApplicationAppearance applied(settings, nullptr);
        QWidget window;
        window.setAutoFillBackground(true);
        window.resize(400, 160);
        auto *zone = new FileDropZone(&window);
        zone->setGeometry(20, 20, 360, 120);
        window.show();
        QTRY_COMPARE(Theme::isDark(zone->palette()), appearance == QLatin1String("dark"));

        QMimeData file;
        file.setUrls({QUrl::fromLocalFile(clip())});
        // A drag enter carrying the clip's URL at the zone's centre (180, 60 in a 360x120 zone).
        // Accepting it turns the zone to its accent look.
        QDragEnterEvent enter(QPoint(180, 60), Qt::CopyAction, &file, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(zone, &enter);
        QVERIFY(enter.isAccepted());

        // One grab taken after the drag enter. symbolContrast reports symbols that read poorly
        // against it, each as a widget name and a detail.
        const QList<PageAudit::Picture> pictures{{&window, window.grab().toImage()}};
        QCOMPARE(PageAudit::symbolBoxes(&window).size(), 1);
        QStringList low;
        for (const PageAudit::Finding &f : PageAudit::symbolContrast(&window, pictures))
            low.append(f.widget + u' ' + f.detail);
        QVERIFY2(low.isEmpty(), qPrintable(low.join(u'\n')));
    }

    // One table serves three pure text helpers, selected by `kind`.
    void texts_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("m4a") << "save"
                             << "talk.m4a"
                             << "talk.txt";
        // Only the last extension is replaced; earlier dots stay in the name.
        QTest::newRow("two dots") << "save"
                                  << "a.b.mp3"
                                  << "a.b.txt";
        QTest::newRow("no extension") << "save"
                                      << "memo"
                                      << "memo.txt";
        QTest::newRow("empty") << "words"
                               << ""
                               << "0 words";
        QTest::newRow("spaces") << "words"
                                << "  \n\t "
                                << "0 words";
        // There is no singular form, so one word reads "1 words".
        QTest::newRow("one") << "words"
                             << "hello"
                             << "1 words";
        // The em space (U+2003) separates words just as a space or newline does.
        QTest::newRow("lines") << "words"
                               << "one two\nthree\u2003four"
                               << "4 words";
        // Progress is truncated, not rounded, so 0.999 shows 99 percent.
        QTest::newRow("0.999") << "progress"
                               << "0.999"
                               << "Transcribing, 99 percent";
        QTest::newRow("1.0") << "progress"
                             << "1.0"
                             << "Transcribing, 100 percent";
    }

    void texts()
    {
        QFETCH(QString, kind);
        QFETCH(QString, input);
        QFETCH(QString, expected);
        if (kind == QLatin1String("save"))
            QCOMPARE(FileTranscribeController::suggestedTextName(input), expected);
        else if (kind == QLatin1String("words"))
            QCOMPARE(FileTranscribeView::wordCountText(input), expected);
        else
            QCOMPARE(FileTranscribeView::progressText(input.toDouble()), expected);
    }
};

// Widgets and views are created, so this needs a full application rather than the GUI-less one.
QTEST_MAIN(TestFileTranscribe)
#include "tst_file_transcribe.moc"
