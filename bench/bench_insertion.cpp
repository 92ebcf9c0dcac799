// Time to insert a 200-character dictation into a text field of a real window, by paste and by
// typing. Run under an X server: scripts/with-test-services build/bench/bench_insertion
#include "App/Base/Settings.h"
#include "Insertion/TextInserter.h"
#include "Platform/Linux/X11KeySynthesizer.h"
#include "Platform/Qt/QtClipboard.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

namespace {

struct Fixture
{
    QTemporaryDir dir;
    Settings settings{dir.filePath(QStringLiteral("bench.ini"))};
    QLineEdit field;
    X11KeySynthesizer keys;
    QtClipboard board;
    TextInserter inserter{&keys, &board, &settings};
    bool ready = false;

    Fixture()
    {
        field.resize(1200, 40);
        field.show();
        field.activateWindow();
        ready = QTest::qWaitForWindowActive(&field) && keys.isTrusted();
    }
};

Fixture *fixture = nullptr;

QString dictation()
{
    // 200 characters of ordinary prose with a few characters a US keyboard does not have.
    QString text = QStringLiteral("Let's meet on Thursday at the café near the station – bring the naïve draft and "
                                  "the numbers for Q3. I think we can finish the review before noon if everyone "
                                  "reads it first. Thanks!");
    text = text.leftJustified(200, QLatin1Char('.'), true);
    return text;
}

void run(benchmark::State &state, const char *mode)
{
    if (!fixture->ready) {
        state.SkipWithError("needs an X server with XTEST");
        return;
    }
    fixture->settings.setString(Settings::insertionMode, QString::fromLatin1(mode));
    const QString text = dictation();
    double posted = 0;
    for (auto _ : state) {
        fixture->field.clear();
        QElapsedTimer timer;
        timer.start();
        if (!fixture->inserter.insert(text)) {
            state.SkipWithError("insertion failed");
            return;
        }
        posted += timer.nsecsElapsed() / 1e6;
        // Until the whole text is in the field.
        QElapsedTimer wait;
        wait.start();
        while (fixture->field.text() != text && wait.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
        if (fixture->field.text() != text) {
            state.SkipWithError("the text did not arrive");
            return;
        }
        // Let the clipboard restore and key unbinding run between rounds.
        QTest::qWait(TextInserter::restoreDelayMs + 100);
    }
    state.counters["ms_to_chord_or_last_key"] = posted / double(state.iterations());
}

void BM_PasteInsertion(benchmark::State &state)
{
    run(state, "paste");
}

void BM_TypeInsertion(benchmark::State &state)
{
    run(state, "type");
}

} // namespace

BENCHMARK(BM_PasteInsertion)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_TypeInsertion)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    Fixture f;
    fixture = &f;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fixture = nullptr;
    return 0;
}
