// The topics page over a long-time user's history: 100,000 dictations over three years, tagged
// with 40 topics. Prints, for a change of period, the time until the page shows the new figures
// and the longest time the GUI thread was busy meanwhile (a timer ticking every millisecond
// measures the gaps between its ticks).

#include "Data/Records/RecordId.h"
#include "Data/Store/RecordRows.h"
#include "Data/Store/SessionStore.h"
#include "Main/Topics/TopicsView.h"
#include "support/PageRig.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <algorithm>
#include <random>

namespace {

// The history has 100,000 dictations; at 945 s apart they span 94,500,000 s, about 1,094 days,
// which fits the three years before the rig's clock.
constexpr int kStored = 100000;
constexpr int kTopics = 40;

const char *const kWords[] = {"meeting", "budget",   "roadmap",  "client",   "release", "design", "feedback",
                              "launch",  "customer", "deadline", "schedule", "report",  "slides", "review",
                              "the",     "and",      "with",     "about",    "please",  "thanks", "tomorrow"};

// Builds and fills the rig once, on the first call; the static pointer is never freed, so every
// benchmark shares the same store and clock.
PageRig &rig()
{
    static PageRig *const seeded = [] {
        auto *r = new PageRig(QDateTime::currentDateTimeUtc());
        // A fixed seed gives the same words, lengths and topics on every run, so figures from
        // different runs compare.
        std::mt19937 rng(42);
        // Each dictation has 15 to 90 words, both ends included.
        std::uniform_int_distribution<int> length(15, 90);
        std::uniform_int_distribution<int> pick(0, int(std::size(kWords)) - 1);
        const QDateTime start = r->now().addDays(-3 * 365);
        QList<DictationSession> sessions;
        for (int i = 0; i < kStored; ++i) {
            QStringList words;
            const int n = length(rng);
            for (int w = 0; w < n; ++w)
                words << QString::fromLatin1(kWords[pick(rng)]);
            const QString text = words.join(QLatin1Char(' '));
            DictationSession s;
            s.id = RecordId::make();
            s.createdAt = start.addSecs(qint64(i) * 945);
            s.rawText = text;
            s.cleanedText = text;
            s.wordCount = n;
            s.language = QStringLiteral("en_US");
            s.engine = QStringLiteral("apple");
            // About nine in ten dictations get a topic, "Topic 0" to "Topic 39"; the rest keep
            // none.
            if (rng() % 10 != 0)
                s.topic = QStringLiteral("Topic %1").arg(int(rng() % kTopics));
            sessions.append(s);
        }
        // One transaction for the whole history: filling is not what is measured.
        r->store()->withConnection([&](SQLite::Database &db) {
            SQLite::Transaction transaction(db);
            // One "?" plus sixteen ", ?" make 17 placeholders, and SQLite rejects the insert
            // unless that equals the number of columns in RecordRows::sessionColumns.
            QString marks = QStringLiteral("?");
            for (int i = 1; i < 17; ++i)
                marks += QStringLiteral(", ?");
            SQLite::Statement insert(db, QStringLiteral("INSERT INTO sessions (%1) VALUES (%2)")
                                             .arg(QLatin1String(RecordRows::sessionColumns), marks)
                                             .toStdString());
            for (const DictationSession &s : sessions) {
                // Binding starts at index 1, SQLite's first placeholder.
                RecordRows::bind(insert, 1, s);
                insert.exec();
                insert.reset();
            }
            transaction.commit();
        });
        return r;
    }();
    return *seeded;
}

// Both times stay 0 when the period was already the one asked for.
struct Measure
{
    double shownMs = 0;
    double longestStallMs = 0;
};

/// Changes the period and runs the event loop until the page shows the result.
Measure change(TopicsView &view, DashboardPeriod period)
{
    // Nothing changes, so nothing is measured and no loop runs.
    if (view.period() == period)
        return {};
    QEventLoop loop;
    QElapsedTimer clock;
    qint64 lastTick = 0;
    qint64 longest = 0;
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        // Any gap well over the 1 ms interval is time the GUI thread spent busy.
        longest = std::max(longest, now - lastTick);
        lastTick = now;
    });
    Measure m;
    // The page's shown signal stops the clock and ends the wait.
    const QMetaObject::Connection done = QObject::connect(&view, &TopicsView::shown, [&] {
        m.shownMs = double(clock.nsecsElapsed()) / 1e6;
        loop.quit();
    });
    ticker.start();
    clock.start();
    view.setPeriod(period);
    // The call itself runs on the GUI thread too: it counts as a stall from the start.
    longest = std::max(longest, clock.nsecsElapsed());
    // The next gap is counted from the end of the call, so its time is not counted twice.
    lastTick = clock.nsecsElapsed();
    // If shown fired inside setPeriod, quit() ran before exec(), which would then wait forever;
    // this check skips the wait.
    if (m.shownMs == 0)
        loop.exec();
    // The stretch after the last tick until shown also counts as a possible stall.
    longest = std::max(longest, clock.nsecsElapsed() - lastTick);
    // The lambda holds references to this function's locals, and the view outlives them.
    QObject::disconnect(done);
    m.longestStallMs = double(longest) / 1e6;
    return m;
}

// Takes the vector by value, so reordering it leaves the caller's data alone; with 10 values,
// index 5 is taken, the upper of the two middle ones.
void setMedian(benchmark::State &state, const char *name, std::vector<double> values)
{
    if (values.empty())
        return;
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    state.counters[name] = values[values.size() / 2];
}

// Reading and counting alone, on the calling thread.
void BM_Read(benchmark::State &state, DashboardPeriod period)
{
    std::vector<double> ms;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        // DoNotOptimize keeps the result, so the read cannot be dropped.
        benchmark::DoNotOptimize(TopicsView::read(*rig().store(), period, rig().now(), QString()));
        ms.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    std::nth_element(ms.begin(), ms.begin() + ms.size() / 2, ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
}

void BM_PeriodChange(benchmark::State &state, DashboardPeriod from, DashboardPeriod to)
{
    // One view serves all iterations; it is shown once so each change repaints a visible page.
    TopicsView view(rig().context());
    view.resize(1136, 860);
    view.show();
    std::vector<double> shown;
    std::vector<double> stalls;
    double worstStall = 0;
    for (auto _ : state) {
        // Going back to the starting period is kept out of the framework's time; only the change
        // to the target period counts.
        state.PauseTiming();
        change(view, from);
        state.ResumeTiming();
        const Measure m = change(view, to);
        shown.push_back(m.shownMs);
        stalls.push_back(m.longestStallMs);
        // The worst stall is kept beside the medians so a single long freeze still shows.
        worstStall = std::max(worstStall, m.longestStallMs);
    }
    setMedian(state, "shown_ms", shown);
    setMedian(state, "stall_ms", stalls);
    state.counters["worst_stall_ms"] = worstStall;
}

} // namespace

BENCHMARK_CAPTURE(BM_Read, all, DashboardPeriod::all)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(BM_PeriodChange, to_all, DashboardPeriod::week, DashboardPeriod::all)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK_CAPTURE(BM_PeriodChange, to_year, DashboardPeriod::all, DashboardPeriod::year)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Seeding happens here, before any benchmark runs, so its time lands in none of them.
    rig();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
