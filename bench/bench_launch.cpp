// Start-up of the real quillet executable: from process start until its tray item is registered
// with the desktop's tray host (which happens once the launch steps, hot key included, are done),
// and its resident memory once it has settled. Run under scripts/with-test-services (X server and
// session bus); the tray host is played by the test support's StatusNotifierWatcher.
#include "support/StatusNotifierWatcher.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QDir>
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

struct Run {
    double startSeconds = -1;
    qint64 rssKiB = -1;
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
    if (measureMemory) {
        QTest::qWait(8000); // the speech model loads in the background meanwhile
        run.rssKiB = residentKiB(process.processId());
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
        if (run.startSeconds < 0) {
            state.SkipWithError("the tray item never registered");
            break;
        }
        state.SetIterationTime(run.startSeconds);
    }
}
BENCHMARK(BM_StartToTrayItem)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_IdleResidentMemory(benchmark::State &state)
{
    qint64 rss = -1;
    for (auto _ : state)
        rss = launchOnce(true).rssKiB;
    state.counters["rss_MiB"] = double(rss) / 1024.0;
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
