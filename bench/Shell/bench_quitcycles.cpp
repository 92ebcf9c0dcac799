// Start → quit cycles of the real quillet executable with every core kept busy: each cycle starts
// the program, waits until its tray item has registered, chooses "Quit Quillet" in the tray menu
// (over D-Bus, the way a tray host does) and times the process until it is gone. Half the cycles
// quit at once, while the launch's background work (speech model, store checks) still runs; the
// other half quit once the speech model has loaded and the process has settled.
//
// A cycle fails when the process aborts or crashes, writes an assertion to its standard error,
// exits with a status other than 0, or has not gone 10 s after the quit. The figures: failures
// (must be 0) and the quit times (median, 95th percentile, worst) of each half.
//
// Run under scripts/with-test-services (X server, session bus, sound server):
//   scripts/with-test-services build/bench/bench_quitcycles [--cycles 200] [--busy N] [--executable PATH]
// --busy is the number of spinning threads (default: one per core; 0 for an idle machine);
// --executable runs another build of quillet (default: the one built beside this tool);
// --quiet-server leaves the sound server without other clients at work.
#include "support/StatusNotifierWatcher.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <optional>
#include <thread>
#include <vector>

namespace {

constexpr int quitLimitMs = 10000;

struct Cycle
{
    double quitMs = -1;
    QString failure; // empty when the cycle ended cleanly
};

/// Spinning threads that keep every core busy while they live.
class BusyCores
{
public:
    explicit BusyCores(int count)
    {
        for (int i = 0; i < count; ++i)
            m_threads.emplace_back([this] {
                unsigned long spin = 0;
                while (!m_stop.load(std::memory_order_relaxed))
                    ++spin;
                m_spins.fetch_add(spin, std::memory_order_relaxed);
            });
    }
    ~BusyCores()
    {
        m_stop = true;
        for (std::thread &thread : m_threads)
            thread.join();
    }
    BusyCores(const BusyCores &) = delete;
    BusyCores &operator=(const BusyCores &) = delete;

private:
    std::atomic<bool> m_stop = false;
    std::atomic<unsigned long> m_spins = 0;
    std::vector<std::thread> m_threads;
};

// The launch's background preparation of the speech model has ended: loaded, or given up.
bool modelPrepared(const QString &log)
{
    for (const char *line : {"engine: prewarm model load finished", "engine: prewarm, model already loaded",
                             "engine: prewarm failed", "engine: prewarm skipped"})
        if (log.contains(QLatin1String(line)))
            return true;
    return false;
}

/// Other clients at work on the test sound server, as on a desktop where a player runs beside
/// Quillet (and as in the test suite, where many tests share one server): sink volume changes and
/// sinks coming and going, which every client subscribed to the server's events hears.
class SoundServerChurn
{
public:
    SoundServerChurn()
        : m_thread([this] {
            int step = 0;
            while (!m_stop.load()) {
                const QString percent = QString::number(40 + (step++ % 2) * 30) + QLatin1Char('%');
                QProcess::execute(QStringLiteral("pactl"),
                                  {QStringLiteral("set-sink-volume"), QStringLiteral("@DEFAULT_SINK@"), percent});
                QProcess load;
                load.start(QStringLiteral("pactl"), {QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                                                     QStringLiteral("sink_name=quitcycles_churn")});
                load.waitForFinished(5000);
                const QString module = QString::fromLatin1(load.readAllStandardOutput()).trimmed();
                if (!module.isEmpty())
                    QProcess::execute(QStringLiteral("pactl"), {QStringLiteral("unload-module"), module});
            }
        })
    {
    }
    ~SoundServerChurn()
    {
        m_stop = true;
        m_thread.join();
    }
    SoundServerChurn(const SoundServerChurn &) = delete;
    SoundServerChurn &operator=(const SoundServerChurn &) = delete;

private:
    std::atomic<bool> m_stop = false;
    std::thread m_thread;
};

QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()).trimmed() : QStringLiteral("?");
}

class Runner
{
public:
    Runner(StatusNotifierWatcher &tray, const QTemporaryDir &home, QString executable)
        : m_tray(tray)
        , m_executable(std::move(executable))
    {
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        for (const char *name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"}) {
            const QString dir = home.filePath(QString::fromLatin1(name));
            QDir().mkpath(dir);
            m_env.insert(QString::fromLatin1(name), dir);
        }
        // The single-instance socket goes to a private runtime folder; the sound server stays
        // reachable through PULSE_RUNTIME_PATH, which scripts/with-test-services sets.
        const QString runtime = home.filePath(QStringLiteral("runtime"));
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        m_log = home.filePath(QStringLiteral("XDG_DATA_HOME/Quillet/debug.log"));
    }

    Cycle run(bool settle)
    {
        Cycle cycle;
        QSignalSpy registered(&m_tray, &StatusNotifierWatcher::itemRegistered);
        QProcess process;
        process.setProcessEnvironment(m_env);
        process.start(m_executable);
        const qsizetype logStart = logText().size();
        if (!process.waitForStarted(10000)) {
            cycle.failure = QStringLiteral("did not start");
            return cycle;
        }
        if (!registered.wait(30000)) {
            cycle.failure = QStringLiteral("the tray item never registered");
            stop(process);
            return cycle;
        }
        const QString item = registered.constLast().constFirst().toString();
        if (settle) {
            QElapsedTimer waited;
            waited.start();
            while (!modelPrepared(logText().mid(logStart)) && waited.elapsed() < 60000)
                QTest::qWait(50);
            QTest::qWait(500);
        }
        const auto *quit =
            StatusNotifierWatcher::find(StatusNotifierWatcher::menuOf(item), QStringLiteral("Quit Quillet"));
        if (!quit) {
            cycle.failure = QStringLiteral("no \"Quit Quillet\" in the tray menu");
            stop(process);
            return cycle;
        }
        QElapsedTimer clock;
        clock.start();
        StatusNotifierWatcher::click(item, quit->id);
        const bool gone = process.waitForFinished(quitLimitMs);
        cycle.quitMs = clock.nsecsElapsed() / 1e6;
        if (!gone) {
            cycle.failure = QStringLiteral("still running 10 s after the quit");
            stop(process);
            return cycle;
        }
        const QString errors = QString::fromLocal8Bit(process.readAllStandardError());
        if (process.exitStatus() == QProcess::CrashExit)
            cycle.failure = QStringLiteral("crashed");
        else if (process.exitCode() != 0)
            cycle.failure = QStringLiteral("exit status ") + QString::number(process.exitCode());
        if (errors.contains(QLatin1String("Assertion")))
            cycle.failure += (cycle.failure.isEmpty() ? QString() : QStringLiteral(", ")) + QStringLiteral("assertion");
        if (!cycle.failure.isEmpty()) {
            const qsizetype at = errors.indexOf(QLatin1String("Assertion"));
            cycle.failure +=
                QStringLiteral(": ") + errors.mid(at < 0 ? qMax<qsizetype>(0, errors.size() - 300) : at, 300).trimmed();
        }
        return cycle;
    }

private:
    QString logText() const
    {
        QFile file(m_log);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    static void stop(QProcess &process)
    {
        process.kill();
        process.waitForFinished(5000);
    }

    StatusNotifierWatcher &m_tray;
    QString m_executable;
    QProcessEnvironment m_env;
    QString m_log;
};

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    const size_t index = std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5));
    return values[index];
}

void report(const char *name, const std::vector<double> &times)
{
    if (times.empty())
        return;
    std::printf("%-28s %4zu cycles  median %7.1f ms  p95 %7.1f ms  worst %7.1f ms\n", name, times.size(),
                percentile(times, 0.5), percentile(times, 0.95), *std::max_element(times.begin(), times.end()));
}

int argument(const QStringList &arguments, const QString &name, int fallback)
{
    const qsizetype at = arguments.indexOf(name);
    return at >= 0 && at + 1 < arguments.size() ? arguments.at(at + 1).toInt() : fallback;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const int cycles = argument(arguments, QStringLiteral("--cycles"), 200);
    const int busy =
        argument(arguments, QStringLiteral("--busy"), int(std::max(1u, std::thread::hardware_concurrency())));

    StatusNotifierWatcher tray;
    if (!tray.start()) {
        std::fprintf(stderr, "bench_quitcycles: needs a private session bus (scripts/with-test-services)\n");
        return 2;
    }
    QTemporaryDir home;
    const qsizetype executableAt = arguments.indexOf(QStringLiteral("--executable"));
    const QString executable = executableAt >= 0 && executableAt + 1 < arguments.size()
                                   ? arguments.at(executableAt + 1)
                                   : QStringLiteral(QUILLET_EXECUTABLE);
    Runner runner(tray, home, executable);

    std::printf("bench_quitcycles: %s, %d cycles, %d busy threads, load before: %s\n", qPrintable(executable), cycles,
                busy, qPrintable(loadAverage()));
    std::vector<double> early;
    std::vector<double> settled;
    int failures = 0;
    QString loadDuring;
    {
        BusyCores cores(busy);
        std::optional<SoundServerChurn> churn;
        if (!arguments.contains(QStringLiteral("--quiet-server")))
            churn.emplace();
        for (int i = 0; i < cycles; ++i) {
            const bool settle = i % 2 == 1;
            const Cycle cycle = runner.run(settle);
            if (!cycle.failure.isEmpty()) {
                ++failures;
                std::printf("cycle %d (%s): %s\n", i + 1, settle ? "settled" : "at once", qPrintable(cycle.failure));
            } else {
                (settle ? settled : early).push_back(cycle.quitMs);
            }
            if (i == cycles / 2)
                loadDuring = loadAverage();
            std::fflush(stdout);
        }
    }
    std::printf("load during: %s\n", qPrintable(loadDuring));
    std::printf("failures (aborts, crashes, hangs): %d of %d\n", failures, cycles);
    report("quit at once after launch", early);
    report("quit once settled", settled);
    std::vector<double> all = early;
    all.insert(all.end(), settled.begin(), settled.end());
    report("all quits", all);
    return failures == 0 ? 0 : 1;
}
