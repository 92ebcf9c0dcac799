// The whole dictation road on real parts: an X server (Xvfb) with XTest, the PulseAudio daemon whose
// pipe source is the microphone, the PocketSphinx recogniser, the database and the debug log.
// Run under scripts/with-test-services.

#include "App/Async/DurableWork.h"
#include "App/Base/AppPaths.h"
#include "App/Base/Log.h"
#include "App/Base/Settings.h"
#include "Capture/Dictation/DictationController.h"
#include "Data/Store/SessionStore.h"
#include "Refine/RuleBasedRefiner.h"
#include "Shell/AppServices.h"
#include "Transcription/AppleSpeechEngine.h"
#include "support/TestMicrophone.h"
#include "support/TestSupport.h"
#include "support/XTestKeyboard.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QTest>
#include <QThreadPool>
#include <QVBoxLayout>

#include <X11/keysym.h>

using State = DictationController::State;

namespace {

QString logText()
{
    Log::shared().waitForIdle();
    return TestSupport::readText(AppPaths::logFile());
}

std::optional<DictationSession> newestSession()
{
    DurableWork::waitForDone(); // dictations being stored
    QThreadPool::globalInstance()->waitForDone();
    SessionStore *store = SessionStore::shared();
    if (!store)
        return std::nullopt;
    const auto rows = store->fetchSessions(std::nullopt, std::nullopt, false, HistorySort::newest, 1);
    return rows.isEmpty() ? std::nullopt : std::optional<DictationSession>(rows.first());
}

} // namespace

class TestDictationRoad : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QString why;
        if (!TestMicrophone::available(&why))
            QSKIP(qPrintable(why));
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs the X server of scripts/with-test-services");
        Settings::shared().setBool(Settings::pauseMediaEnabled, false);
        // The application's own services. Cleanup on, no language model configured: the model
        // refiner falls back to the rules.
        m_services = AppServices::desktop();
        // Load the speech model now, as a user's first dictation finds it loaded at launch.
        AppleSpeechEngine().prepare(QStringLiteral("en-US")).waitForFinished();
        m_controller = &DictationController::shared();
        m_controller->activate();

        m_window = new QWidget;
        m_window->setWindowTitle(QStringLiteral("Road Test Notes"));
        auto *layout = new QVBoxLayout(m_window);
        m_field = new QLineEdit;
        layout->addWidget(m_field);
        m_window->resize(500, 80);
        m_window->show();
        m_window->activateWindow();
        m_field->setFocus();
        QVERIFY(QTest::qWaitForWindowActive(m_window));
        QVERIFY(m_keyboard.isOpen());
    }

    void cleanupTestCase()
    {
        delete m_window;
        // As the application does on exit: the services go while the application object exists.
        m_controller = nullptr;
        m_services.reset();
    }

    void holdToTalkPutsTheSentenceInTheWindowAndStoresIt()
    {
        m_field->clear();
        const qsizetype logStart = logText().size();
        m_keyboard.press(XK_Alt_R);
        QTRY_COMPARE(m_controller->state(), State::recording);
        speak(TestMicrophone::silence(0.3) + TestMicrophone::goForward() + TestMicrophone::silence(0.4));
        m_keyboard.release(XK_Alt_R);
        QTRY_COMPARE_WITH_TIMEOUT(m_controller->state(), State::idle, 15000);

        const std::optional<DictationSession> row = newestSession();
        QVERIFY(row);
        QVERIFY2(row->rawText.contains(QStringLiteral("forward")), qPrintable(row->rawText));
        const QString expected = RuleBasedRefiner::clean(row->rawText).text; // "Go forward ten meters."
        QTRY_COMPARE(m_field->text(), expected);
        QCOMPARE(row->cleanedText, expected);
        QCOMPARE(row->appName.has_value(), true);
        QCOMPARE(row->windowTitle, std::optional<QString>(QStringLiteral("Road Test Notes")));
        QCOMPARE(row->language, QStringLiteral("en_US"));
        QVERIFY(row->durationMs > 2500);
        QVERIFY(row->insertionSucceeded);
        QVERIFY(row->cleanupApplied);
        QCOMPARE(row->engine, QStringLiteral("apple"));
        const QFileInfo audio(QDir(AppPaths::recordingsFolder()).filePath(row->id + QStringLiteral(".caf")));
        QVERIFY(audio.exists());
        QVERIFY(audio.size() > 16000 * 2); // more than a second of audio

        QCOMPARE(m_controller->lastTranscript(), std::optional<QString>(expected));
        QVERIFY(m_controller->lastSummaryText().endsWith(QStringLiteral("s, ") + expected));
        const QString log = logText().mid(logStart);
        for (const QString &line :
             {QStringLiteral("controller: recording started in "),
              QStringLiteral("controller: 1 live stream attached (en-US)"), QStringLiteral("controller: captured "),
              QStringLiteral("controller: transcript finalised in "), QStringLiteral("ms, streamed"),
              QStringLiteral("controller: transcript ok, "), QStringLiteral("controller: insertion posted"),
              QStringLiteral("store: session saved, ")})
            QVERIFY2(log.contains(line), qPrintable(line + QStringLiteral("\n---\n") + log));
    }

    void tapToToggle()
    {
        m_field->clear();
        m_keyboard.press(XK_Alt_R);
        m_keyboard.release(XK_Alt_R); // a tap: the recording goes on
        QTRY_COMPARE(m_controller->state(), State::recording);
        speak(TestMicrophone::silence(0.2) + TestMicrophone::goForward() + TestMicrophone::silence(0.4));
        QCOMPARE(m_controller->state(), State::recording);
        m_keyboard.press(XK_Alt_R); // the second press ends it
        m_keyboard.release(XK_Alt_R);
        QTRY_COMPARE_WITH_TIMEOUT(m_controller->state(), State::idle, 15000);
        QTRY_VERIFY(m_field->text().contains(QStringLiteral("orward")));
    }

    void nothingCaptured()
    {
        const qsizetype logStart = logText().size();
        m_keyboard.press(XK_Alt_R);
        QTRY_COMPARE(m_controller->state(), State::recording);
        QTest::qWait(500); // nobody feeds the microphone
        m_keyboard.release(XK_Alt_R);
        QTRY_COMPARE(m_controller->state(), State::idle);
        QCOMPARE(m_controller->lastSummaryText(), QStringLiteral("Nothing captured"));
        QVERIFY(logText().mid(logStart).contains(QStringLiteral("controller: recorder returned nothing")));
    }

private:
    /// Plays into the microphone in real time while the GUI thread goes on serving events.
    void speak(const QByteArray &samples)
    {
        m_mic.play(samples);
        QTest::qWait(int(samples.size() / 32)); // 16 kHz, two bytes a sample
        m_mic.wait();
    }

    std::unique_ptr<AppServices> m_services;
    DictationController *m_controller = nullptr;
    QWidget *m_window = nullptr;
    QLineEdit *m_field = nullptr;
    XTestKeyboard m_keyboard;
    TestMicrophone m_mic;
};

QTEST_MAIN(TestDictationRoad)
#include "tst_dictationroad.moc"
