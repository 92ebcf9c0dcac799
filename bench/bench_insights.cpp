// Dashboard aggregation and the Quill score over a large history of realistic dictations.
#include "Data/Insights/Calendar.h"
#include "Data/Insights/CommunicationScore.h"
#include "Data/Insights/DashboardAggregation.h"
#include "Data/Insights/SessionFigures.h"
#include "Data/Store/SessionStore.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QRandomGenerator>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimeZone>

#include <SQLiteCpp/SQLiteCpp.h>

#include <unistd.h>

namespace {

// With the three-year span in history(), 100,000 rows come out 946 seconds apart: 94,608,000 s
// divided by 100,000 is 946.08, and the fraction is lost per row in integer division.
constexpr int kDictations = 100000;

const QStringList kWords{"the",   "meeting", "project",  "should",   "we",    "send",     "update", "to",    "team",
                         "about", "budget",  "and",      "review",   "notes", "tomorrow", "I",      "think", "maybe",
                         "just",  "really",  "customer", "feedback", "on",    "release",  "draft",  "email", "please",
                         "check", "numbers", "before",   "friday",   "call",  "schedule", "plan"};
// Fillers go only into the raw text, so each dictation's raw text has at least as many words as
// its cleaned text.
const QStringList kFillers{"um", "uh", "you know", "i mean"};

DictationSession makeDictation(QRandomGenerator &rng, const QDateTime &createdAt)
{
    // bounded(70) yields 0 to 69, so a dictation has 8 to 77 words.
    const int words = 8 + int(rng.bounded(70));
    QStringList raw;
    QStringList cleaned;
    for (int i = 0; i < words; ++i) {
        // About one word in 14 is preceded by a filler, and a filler can be two words.
        if (rng.bounded(14) == 0)
            raw.append(kFillers[rng.bounded(kFillers.size())]);
        const QString w = kWords[rng.bounded(kWords.size())];
        raw.append(w);
        cleaned.append(w);
        // About one word in 12 ends a sentence in the cleaned text, giving the measures sentence
        // breaks to count.
        if (rng.bounded(12) == 0) {
            cleaned.last() += QLatin1Char('.');
        }
    }
    DictationSession s;
    s.id = QString::number(rng.generate64());
    s.createdAt = createdAt;
    // The app name and the bundle id are drawn independently, so a name need not pair with the
    // same bundle id.
    s.appName = QStringLiteral("App %1").arg(rng.bounded(12));
    s.appBundleId = QStringLiteral("app.%1").arg(rng.bounded(12));
    s.rawText = raw.join(u' ');
    s.cleanedText = cleaned.join(u' ') + QLatin1Char('.');
    s.cleanupApplied = true;
    s.changeRatio = rng.bounded(0.2);
    // The duration is 2,000 to 31,999 ms, never zero, so the division below is always defined.
    s.durationMs = 2000 + rng.bounded(30000);
    s.wordCount = words;
    // For example, 60 words over 30,000 ms gives 60 / 0.5 = 120 words per minute.
    s.wordsPerMinute = double(words) / (double(s.durationMs) / 60000.0);
    s.language = QStringLiteral("en_US");
    s.engine = QStringLiteral("apple");
    // About one dictation in three gets one of nine topics.
    if (rng.bounded(3) == 0)
        s.topic = QStringLiteral("Topic %1").arg(rng.bounded(9));
    return s;
}

/// 100,000 dictations over the three years before `now`, oldest first.
const QList<DictationSession> &history(const QDateTime &now)
{
    // The list is built once, on the first call, and the lambda reads `now` only then, so a later
    // call with another time still gets rows built around the first one; every caller here passes
    // kNow.
    static const QList<DictationSession> rows = [&] {
        // A fixed seed gives the same history on every run, so timings stay comparable.
        QRandomGenerator rng(42);
        QList<DictationSession> list;
        const qint64 span = qint64(3) * 365 * 24 * 3600;
        for (int i = 0; i < kDictations; ++i)
            list.append(makeDictation(rng, now.addSecs(-span + span * i / kDictations)));
        return list;
    }();
    return rows;
}

// A fixed instant and zone keep calendar days and periods the same, whatever the machine's clock
// and zone.
const QDateTime kNow(QDate(2026, 6, 30), QTime(12, 0), QTimeZone("Europe/Berlin"));

void dashboardDataAll(benchmark::State &state)
{
    const QList<DictationSession> &rows = history(kNow);
    const Calendar calendar(QTimeZone("Europe/Berlin"));
    for (auto _ : state) {
        // The rows are measured on every call, as the store measures what it reads.
        const DashboardData data =
            DashboardAggregation::compute(DashboardPeriod::all, calendar, kNow,
                                          [&](const std::optional<QDateTime> &, const std::optional<QDateTime> &) {
                                              // The bounds are ignored because the period is
                                              // `all`. The rows are measured inside the timed
                                              // loop, so the measuring is part of each iteration.
                                              return SessionFigures::measure(rows);
                                          });
        benchmark::DoNotOptimize(data.commScore.overall);
    }
}
// Real time is reported, so work handed to other threads during compute is counted.
BENCHMARK(dashboardDataAll)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

/// A database file holding the same 100,000 dictations.
SessionStore &storedHistory()
{
    static QTemporaryDir dir;
    // The store is never deleted, so its connection and file stay open for every benchmark that
    // follows.
    static SessionStore *store = [] {
        auto *s = new SessionStore(dir.filePath(QStringLiteral("quillet.sqlite")));
        // Syncing is off only while the history is filled, then restored to FULL, so the timed
        // work runs with the usual setting.
        s->withConnection([](SQLite::Database &db) { db.exec("PRAGMA synchronous = OFF"); });
        for (const DictationSession &d : history(kNow))
            s->save(d);
        s->withConnection([](SQLite::Database &db) { db.exec("PRAGMA synchronous = FULL"); });
        // Written without syncing: let the file settle on disk, as a history built over years has,
        // before anything is timed.
        QFile file(s->databaseFile());
        if (file.open(QIODevice::ReadOnly))
            ::fsync(file.handle());
        return s;
    }();
    return *store;
}

void dashboardDataAllStored(benchmark::State &state)
{
    SessionStore &store = storedHistory();
    const Calendar calendar(QTimeZone("Europe/Berlin"));
    for (auto _ : state) {
        // Unlike dashboardDataAll, the rows come from the database file, so this figure adds the
        // store's reading to the aggregation.
        const DashboardData data = store.dashboardData(DashboardPeriod::all, calendar, kNow);
        benchmark::DoNotOptimize(data.commScore.overall);
    }
}
BENCHMARK(dashboardDataAllStored)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

void fetchAllStored(benchmark::State &state)
{
    SessionStore &store = storedHistory();
    for (auto _ : state) {
        const QList<DictationSession> rows =
            store.fetchSessions(std::optional<QDateTime>(), std::optional<QDateTime>());
        benchmark::DoNotOptimize(rows.size());
    }
}
BENCHMARK(fetchAllStored)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

void fetchFiguresAllStored(benchmark::State &state)
{
    SessionStore &store = storedHistory();
    for (auto _ : state) {
        // Only the figures are fetched, to set their cost beside fetchAllStored's full sessions.
        const QList<SessionFigures> rows = store.fetchFigures(std::nullopt, std::nullopt);
        benchmark::DoNotOptimize(rows.size());
    }
}
BENCHMARK(fetchFiguresAllStored)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

/// Measuring the texts of every dictation on one thread: what the pool shares out.
void measureOneThread(benchmark::State &state)
{
    const QList<DictationSession> &rows = history(kNow);
    for (auto _ : state) {
        SessionFigureCounter &counter = SessionFigureCounter::forThisThread();
        qint64 total = 0;
        for (const DictationSession &s : rows)
            total += counter.measure(s).rawWords;
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(measureOneThread)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

void communicationScoreBuild(benchmark::State &state)
{
    const QList<DictationSession> &rows = history(kNow);
    for (auto _ : state) {
        const CommunicationScore score = CommunicationScore::build(rows, {});
        benchmark::DoNotOptimize(score.overall);
    }
}
BENCHMARK(communicationScoreBuild)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
