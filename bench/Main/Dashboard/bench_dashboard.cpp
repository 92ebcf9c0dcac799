// The dashboard over a long-time user's history: 100,000 dictations over three years. For each
// period, the time from choosing it in the picker to the page showing its figures, and the longest
// the GUI thread went without handling events meanwhile (the load and the score must run off it),
// in wall time and in the thread's own CPU time.
// Prints the resident memory with the page open.

#include "Data/Records/RecordId.h"
#include "Data/Store/SessionStore.h"
#include "Main/Dashboard/DashboardV2View.h"
#include "Main/Widgets/SegmentedControl.h"
#include "support/PageRig.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <SQLiteCpp/Database.h>

#include <algorithm>
#include <ctime>
#include <random>

namespace {

constexpr int kStored = 100000;
const char *const kWords[] = {"the",    "a",       "to",     "and",    "um",     "meeting", "email", "send",
                              "please", "project", "update", "team",   "uh",     "review",  "draft", "client",
                              "budget", "like",    "report", "slides", "design", "really",  "maybe", "next",
                              "week",   "time",    "good",   "I",      "mean",   "sort",    "of",    "launch"};
const char *const kApps[] = {"Slack", "Mail", "Text Editor", "Firefox", "Terminal", "Notes", "Zoom"};
const char *const kTopics[] = {"Work", "Planning", "Email", "Design", "Travel", "Family", "Code"};

DictationSession makeSession(std::mt19937 &rng, const QDateTime &at)
{
    std::uniform_int_distribution<int> length(15, 90);
    std::uniform_int_distribution<int> pick(0, int(std::size(kWords)) - 1);
    const int words = length(rng);
    QStringList out;
    for (int i = 0; i < words; ++i)
        out << QString::fromLatin1(kWords[pick(rng)]);
    const QString raw = out.join(QLatin1Char(' ')) + QLatin1Char('.');
    const QString app = QString::fromLatin1(kApps[rng() % std::size(kApps)]);
    DictationSession s;
    s.id = RecordId::make();
    s.createdAt = at;
    s.appBundleId = QStringLiteral("org.example.") + app;
    s.appName = app;
    s.rawText = raw;
    s.cleanedText = raw;
    s.cleanupApplied = true;
    s.durationMs = qint64(words) * 400;
    s.wordCount = words;
    s.wordsPerMinute = 150.0;
    s.language = QStringLiteral("en_US");
    s.insertionSucceeded = true;
    s.engine = QStringLiteral("apple");
    if (rng() % 3)
        s.topic = QString::fromLatin1(kTopics[rng() % std::size(kTopics)]);
    return s;
}

PageRig &rig()
{
    static PageRig *made = [] {
        auto *r = new PageRig(QDateTime::currentDateTimeUtc());
        std::mt19937 rng(42);
        const QDateTime start = r->now().addDays(-3 * 365);
        const qint64 step = qint64(3 * 365) * 86400 / kStored;
        r->store()->withConnection([](SQLite::Database &db) { db.exec("PRAGMA synchronous = OFF"); });
        for (int i = 0; i < kStored; ++i)
            r->store()->save(makeSession(rng, start.addSecs(qint64(i) * step)));
        r->store()->withConnection([](SQLite::Database &db) { db.exec("PRAGMA synchronous = FULL"); });
        return r;
    }();
    return *made;
}

/// CPU time of the calling thread: unlike wall time between timer ticks, it does not grow when a
/// busy machine leaves the thread waiting for a core.
double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

/// A resident size line of /proc/self/status ("VmRSS", "RssAnon", "RssFile"), in MiB. The file's
/// part is the database's pages mapped by the read connections: the system can drop them.
double residentMegabytes(const QByteArray &field = "VmRSS")
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray prefix = field + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

void countResident(benchmark::State &state)
{
    state.counters["rss_mb"] = residentMegabytes();
    state.counters["anon_mb"] = residentMegabytes("RssAnon");
    state.counters["file_mb"] = residentMegabytes("RssFile");
}

/// Chooses `index` in the picker and returns once the page shows that period's figures.
void choose(DashboardV2View &page, SegmentedControl &picker, int index)
{
    bool shown = false;
    QEventLoop loop;
    const QMetaObject::Connection done = QObject::connect(&page, &DashboardV2View::dataApplied, &loop, [&] {
        shown = true;
        loop.quit();
    });
    picker.choose(index);
    // A load that finished before its result was asked for shows it at once.
    if (!shown)
        loop.exec();
    QObject::disconnect(done);
}

/// From the picker's click to the figures on the page; the longest gap between ticks of a 1 ms
/// timer is the longest the GUI thread was busy.
void BM_PeriodChange(benchmark::State &state)
{
    const auto period = DashboardPeriod(state.range(0));
    DashboardV2View page(rig().context());
    page.resize(1360, 860);
    page.show();
    auto *picker = page.findChild<SegmentedControl *>(QStringLiteral("periodPicker"));
    std::vector<double> ms;
    double worstStall = 0;
    double worstBusy = 0;
    for (auto _ : state) {
        // Start from another period, settled, so every iteration is a real change.
        const DashboardPeriod other = period == DashboardPeriod::week ? DashboardPeriod::today : DashboardPeriod::week;
        if (picker->currentIndex() != int(other)) {
            choose(page, *picker, int(other));
        }

        QElapsedTimer since;
        QElapsedTimer tick;
        double stall = 0;
        double busy = 0;
        double cpuAtTick = threadCpuMs();
        QTimer ticker;
        ticker.setInterval(1);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            stall = std::max(stall, double(tick.nsecsElapsed()) / 1e6);
            tick.restart();
            const double cpu = threadCpuMs();
            busy = std::max(busy, cpu - cpuAtTick);
            cpuAtTick = cpu;
        });
        ticker.start();
        since.start();
        tick.start();
        choose(page, *picker, int(period));
        ms.push_back(double(since.nsecsElapsed()) / 1e6);
        // The apply itself runs on the GUI thread: count it as a stall too.
        stall = std::max(stall, double(tick.nsecsElapsed()) / 1e6);
        busy = std::max(busy, threadCpuMs() - cpuAtTick);
        worstStall = std::max(worstStall, stall);
        worstBusy = std::max(worstBusy, busy);
    }
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["worst_ms"] = ms.back();
    state.counters["gui_stall_ms"] = worstStall;
    state.counters["gui_busy_cpu_ms"] = worstBusy;
    countResident(state);
}

/// The store's part alone: the period's aggregation on the calling thread, as the page's load runs it.
void BM_DashboardData(benchmark::State &state)
{
    const auto period = DashboardPeriod(state.range(0));
    SessionStore *store = rig().store();
    for (auto _ : state)
        benchmark::DoNotOptimize(store->dashboardData(period));
    countResident(state);
}

} // namespace

BENCHMARK(BM_DashboardData)->ArgName("period")->DenseRange(0, 4)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeriodChange)
    ->ArgName("period")
    ->DenseRange(0, 4)
    ->Iterations(15)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    rig(); // filling is not measured
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
