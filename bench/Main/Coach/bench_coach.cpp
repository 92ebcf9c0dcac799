// The coach page over 100,000 stored dictations (three years of everyday dictation). Prints the
// time from choosing a period to the page showing its score and cards, the longest stretch the
// GUI thread was busy meanwhile, and the resident memory once "All time" is shown.

#include "Data/Records/RecordId.h"
#include "Data/Store/SessionStore.h"
#include "Main/Coach/CoachView.h"
#include "support/PageRig.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <SQLiteCpp/Database.h>

#include <algorithm>
#include <random>

namespace {

constexpr int kStored = 100000;

const char *const kWords[] = {
    "the",     "a",        "to",      "and",      "of",      "I",        "you",      "we",     "it",
    "is",      "that",     "for",     "on",       "with",    "this",     "be",       "have",   "can",
    "will",    "just",     "so",      "about",    "meeting", "email",    "send",     "please", "tomorrow",
    "project", "update",   "team",    "call",     "review",  "draft",    "notes",    "client", "budget",
    "plan",    "schedule", "morning", "report",   "slides",  "deadline", "Friday",   "design", "feedback",
    "launch",  "customer", "issue",   "fix",      "release", "message",  "question", "idea",   "um",
    "uh",      "like",     "really",  "actually", "maybe",   "next",     "week",     "time",   "great",
};
constexpr int kWordCount = int(sizeof(kWords) / sizeof(kWords[0]));

DictationSession makeSession(std::mt19937 &rng, const QDateTime &at)
{
    std::uniform_int_distribution<int> length(15, 90);
    std::uniform_int_distribution<int> pick(0, kWordCount - 1);
    const int words = length(rng);
    QStringList out;
    for (int i = 0; i < words; ++i) {
        out << QString::fromLatin1(kWords[pick(rng)]);
        if (i % 12 == 11)
            out.last() += QLatin1Char('.');
    }
    DictationSession s;
    s.id = RecordId::make();
    s.createdAt = at;
    s.appName = QStringLiteral("Notes");
    s.rawText = out.join(QLatin1Char(' ')) + QLatin1Char('.');
    s.cleanedText = s.rawText;
    s.cleanupApplied = true;
    s.durationMs = qint64(words) * 400;
    s.wordCount = words;
    s.wordsPerMinute = 150;
    s.language = QStringLiteral("en_US");
    s.engine = QStringLiteral("apple");
    return s;
}

PageRig &rig()
{
    static PageRig *r = [] {
        auto *rig = new PageRig;
        SessionStore &store = *rig->store();
        std::mt19937 rng(42);
        const QDateTime start = rig->now().addDays(-3 * 365);
        store.withConnection([](SQLite::Database &db) { db.exec("PRAGMA synchronous = OFF"); });
        for (int i = 0; i < kStored; ++i)
            store.save(makeSession(rng, start.addSecs(qint64(i) * 945)));
        store.withConnection([](SQLite::Database &db) { db.exec("PRAGMA synchronous = FULL"); });
        return rig;
    }();
    return *r;
}

/// A resident size line of /proc/self/status ("VmRSS", "RssAnon", "RssFile"), in MiB. The file's
/// part is mostly the database's pages mapped by the read connections: the system can drop them.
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

struct Shown
{
    double ms = 0;
    double longestStallMs = 0;
};

/// Chooses `period` and runs the event loop until the page shows it; a 2 ms timer records the
/// longest gap the GUI thread left between its ticks.
Shown choose(CoachView &page, CoachPeriod period)
{
    Shown shown;
    QEventLoop loop;
    QElapsedTimer clock;
    qint64 lastTick = 0;
    QTimer ticker;
    ticker.setInterval(2);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 t = clock.nsecsElapsed();
        shown.longestStallMs = std::max(shown.longestStallMs, double(t - lastTick) / 1e6);
        lastTick = t;
    });
    const QMetaObject::Connection done = QObject::connect(&page, &CoachView::loaded, &loop, &QEventLoop::quit);
    const int before = page.loadsApplied();
    clock.start();
    ticker.start();
    page.setPeriod(period);
    if (page.loadsApplied() == before)
        loop.exec();
    shown.ms = double(clock.nsecsElapsed()) / 1e6;
    // Applying the result ends the loop: the stretch since the last tick is GUI time too.
    shown.longestStallMs = std::max(shown.longestStallMs, double(clock.nsecsElapsed() - lastTick) / 1e6);
    QObject::disconnect(done);
    return shown;
}

void BM_PeriodChange(benchmark::State &state, CoachPeriod period)
{
    PageRig &r = rig();
    const double rssBefore = residentMegabytes();
    CoachView page(r.context());
    page.resize(1360, 860);
    page.show();
    std::vector<double> ms;
    double stall = 0;
    for (auto _ : state) {
        state.PauseTiming();
        choose(page, period == CoachPeriod::week ? CoachPeriod::month : CoachPeriod::week);
        state.ResumeTiming();
        const Shown shown = choose(page, period);
        ms.push_back(shown.ms);
        stall = std::max(stall, shown.longestStallMs);
    }
    std::nth_element(ms.begin(), ms.begin() + ms.size() / 2, ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["longest_gui_stall_ms"] = stall;
    state.counters["sessions"] = page.shown().sessions;
    // What the page holds, apart from what filling the store left in this process.
    state.counters["rss_mb"] = residentMegabytes();
    state.counters["anon_mb"] = residentMegabytes("RssAnon");
    state.counters["file_mb"] = residentMegabytes("RssFile");
    state.counters["rss_before_page_mb"] = rssBefore;
}

BENCHMARK_CAPTURE(BM_PeriodChange, all, CoachPeriod::all)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_PeriodChange, quarter, CoachPeriod::quarter)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_PeriodChange, month, CoachPeriod::month)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
