// Start-up of the real quillet executable: from process start until its tray item is registered
// with the desktop's tray host (which happens once the launch steps, hot key included, are done;
// the speech model goes on loading in the background), and its resident memory once the en-US
// speech model has loaded and the process has settled. Run under scripts/with-test-services
// (X server and session bus); the tray host is played by the test support's StatusNotifierWatcher.
#include "support/StatusNotifierWatcher.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

StatusNotifierWatcher *watcher = nullptr;

qint64 residentKiB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QRegularExpression rss(QStringLiteral("VmRSS:\\s+(\\d+) kB"));
    return rss.match(QString::fromLatin1(status.readAll())).captured(1).toLongLong();
}

QString debugLog(const QTemporaryDir &home)
{
    QFile log(home.filePath(QStringLiteral("XDG_DATA_HOME/Quillet/debug.log")));
    return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
}

// The launch's background preparation of the speech model has ended: loaded, or given up.
bool modelPrepared(const QString &log)
{
    return log.contains(QLatin1String("engine: prewarm model load finished"))
           || log.contains(QLatin1String("engine: prewarm, model already loaded"))
           || log.contains(QLatin1String("engine: prewarm failed"))
           || log.contains(QLatin1String("engine: prewarm skipped"));
}

struct Run
{
    double startSeconds = -1;
    double modelSeconds = -1; // start to the speech model loaded
    qint64 rssKiB = -1;
    QString failure;
};

Run launchOnce(bool measureMemory)
{
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    for (const char *name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
        const QString dir = home.filePath(QString::fromLatin1(name));
        QDir().mkpath(dir);
        QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env.insert(QString::fromLatin1(name), dir);
    }
    QSignalSpy registered(watcher, &StatusNotifierWatcher::itemRegistered);
    QProcess process;
    process.setProcessEnvironment(env);
    QElapsedTimer timer;
    timer.start();
    process.start(QStringLiteral(QUILLET_EXECUTABLE));
    Run run;
    if (registered.wait(10000))
        run.startSeconds = timer.nsecsElapsed() / 1e9;
    const QString launchLog = debugLog(home);
    if (launchLog.contains(QLatin1String("hotkey: could not")))
        run.failure = QStringLiteral("the hot key was not armed");
    if (measureMemory && run.failure.isEmpty()) {
        QString log;
        while (!modelPrepared(log = debugLog(home)) && timer.elapsed() < 60000)
            QTest::qWait(20);
        if (!log.contains(QLatin1String("engine: prewarm model load finished"))) {
            run.failure = QStringLiteral("the speech model did not load");
        } else {
            run.modelSeconds = timer.nsecsElapsed() / 1e9;
            QTest::qWait(2000); // let the process settle after loading
            run.rssKiB = residentKiB(process.processId());
        }
    }
    process.terminate();
    if (!process.waitForFinished(5000))
        process.kill();
    return run;
}

void BM_StartToTrayItem(benchmark::State &state)
{
    for (auto _ : state) {
        const Run run = launchOnce(false);
        if (run.startSeconds < 0 || !run.failure.isEmpty()) {
            state.SkipWithError(run.failure.isEmpty() ? "the tray item never registered" : qPrintable(run.failure));
            break;
        }
        state.SetIterationTime(run.startSeconds);
    }
}
BENCHMARK(BM_StartToTrayItem)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_IdleResidentMemory(benchmark::State &state)
{
    Run run;
    for (auto _ : state)
        run = launchOnce(true);
    if (!run.failure.isEmpty()) {
        state.SkipWithError(qPrintable(run.failure));
        return;
    }
    state.counters["rss_MiB"] = double(run.rssKiB) / 1024.0;
    state.counters["model_loaded_s"] = run.modelSeconds;
}
BENCHMARK(BM_IdleResidentMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    StatusNotifierWatcher tray;
    if (!tray.start()) {
        qWarning("bench_launch: needs a private session bus (scripts/with-test-services)");
        return 1;
    }
    watcher = &tray;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
