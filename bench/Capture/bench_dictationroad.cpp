// Key release to text in a window, for a spoken sentence of about three seconds, on the real road:
// XTest key events, the PulseAudio pipe-source microphone, live PocketSphinx streams, rule cleanup
// (no language model), paste into a Qt text field, and storing in the background.
// Run under scripts/with-test-services:  scripts/with-test-services build/bench/bench_dictationroad
#include "App/Base/Settings.h"
#include "Capture/Dictation/DictationController.h"
#include "Data/Store/SessionNotifications.h"
#include "Shell/AppServices.h"
#include "Transcription/AppleSpeechEngine.h"
#include "support/TestMicrophone.h"
#include "support/XTestKeyboard.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <X11/keysym.h>

#include <algorithm>

namespace {

QLineEdit *field = nullptr;

bool waitFor(const std::function<bool()> &done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void ReleaseToText(benchmark::State &state)
{
    DictationController &controller = DictationController::shared();
    XTestKeyboard keyboard;
    TestMicrophone mic;
    std::vector<double> releaseToText, finalPass, cleanup, insertion, stored;
    bool saved = false;
    QObject::connect(&SessionNotifications::shared(), &SessionNotifications::quilletSessionSaved,
                     [&saved] { saved = true; });
    const QByteArray speech = TestMicrophone::silence(0.2) + TestMicrophone::goForward();

    for (auto _ : state) {
        field->clear();
        saved = false;
        keyboard.press(XK_Alt_R);
        if (!waitFor([&] { return controller.state() == DictationController::State::recording; }, 3000)) {
            state.SkipWithError("the recording did not start");
            break;
        }
        mic.play(speech);
        waitFor([] { return false; }, int(speech.size() / 32)); // 16 kHz, two bytes a sample
        mic.wait();
        waitFor([] { return false; }, 200); // the speaker lets go a moment after the last word
        QElapsedTimer clock;
        keyboard.release(XK_Alt_R);
        clock.start();
        if (!waitFor([] { return !field->text().isEmpty(); }, 10000)) {
            state.SkipWithError("no text arrived");
            break;
        }
        const double textMs = double(clock.nsecsElapsed()) / 1e6;
        state.SetIterationTime(textMs / 1000.0);
        releaseToText.push_back(textMs);
        waitFor([&] { return saved; }, 5000);
        stored.push_back(double(clock.elapsed()));
        const auto &t = controller.lastTimings();
        finalPass.push_back(double(t.transcribed));
        cleanup.push_back(double(t.cleaned - t.transcribed));
        insertion.push_back(double(t.inserted - t.cleaned));
        waitFor([&] { return controller.state() == DictationController::State::idle; }, 5000);
    }
    state.counters["median_ms"] = median(releaseToText);
    state.counters["final_pass_ms"] = median(finalPass);
    state.counters["cleanup_ms"] = median(cleanup);
    state.counters["insertion_ms"] = median(insertion);
    state.counters["stored_after_release_ms"] = median(stored);
}
BENCHMARK(ReleaseToText)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(9);

} // namespace

int main(int argc, char **argv)
{
    if (!TestMicrophone::available()) {
        fprintf(stderr, "run under scripts/with-test-services\n");
        return 1;
    }
    // Never touch the user's own data: a private data and config folder for this run.
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toLocal8Bit());
    QApplication app(argc, argv);
    Settings::shared().setBool(Settings::pauseMediaEnabled, false);
    Settings::shared().setBool(Settings::playSounds, false);
    // The application's own services; they go before the application object does.
    std::unique_ptr<AppServices> services = AppServices::desktop();
    AppleSpeechEngine().prepare(QStringLiteral("en-US")).waitForFinished();
    DictationController::shared().activate();

    auto window = std::make_unique<QLineEdit>();
    field = window.get();
    window->setWindowTitle(QStringLiteral("Bench Notes"));
    window->resize(500, 40);
    window->show();
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window.get()))
        fprintf(stderr, "the bench window did not become active\n");

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // As the application does on exit: the windows and services go while the application exists.
    field = nullptr;
    window.reset();
    services.reset();
    return 0;
}
