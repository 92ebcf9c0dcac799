// The session store at the size of a long-time user's history: 100,000 dictations of everyday
// length. Prints the time of one save (median, 99th percentile and slowest of single saves, each
// its own transaction), of count(), of the history page's search (newest first, 300 rows) for words
// of three rarities, the time and disk space the search index takes when an existing history
// is brought up to it, and the time an open of the history takes at launch.

#include "Data/Records/RecordId.h"
#include "Data/Store/DamagedDatabase.h"
#include "Data/Store/SessionStore.h"

#include <QDateTime>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <SQLiteCpp/Database.h>

#include <algorithm>
#include <chrono>
#include <random>

namespace {

constexpr int kStored = 100000;

// Everyday dictation vocabulary; "quarterly" is in about 1 dictation of 20, "Zanzibar" in about
// 1 of 5,000 and "xylophonist" in none.
const char *const kWords[] = {
    "the",      "a",         "to",       "and",    "of",     "I",        "you",       "we",      "it",       "is",
    "that",     "for",       "on",       "with",   "this",   "be",       "have",      "can",     "will",     "just",
    "so",       "about",     "meeting",  "email",  "send",   "please",   "tomorrow",  "today",   "project",  "update",
    "team",     "thanks",    "call",     "review", "draft",  "notes",    "client",    "budget",  "plan",     "schedule",
    "morning",  "afternoon", "let",      "me",     "know",   "think",    "should",    "could",   "would",    "need",
    "report",   "slides",    "deadline", "Friday", "Monday", "Sarah",    "David",     "design",  "feedback", "launch",
    "customer", "issue",     "fix",      "code",   "test",   "release",  "write",     "message", "reply",    "question",
    "idea",     "um",        "uh",       "like",   "really", "actually", "basically", "maybe",   "next",     "week",
    "time",     "good",      "great",
};
constexpr int kWordCount = int(sizeof(kWords) / sizeof(kWords[0]));
const char *const kApps[] = {"Slack", "Mail", "Text Editor", "Firefox", "Terminal", "Notes", "Zoom"};

QString dictation(std::mt19937 &rng, int &words)
{
    std::uniform_int_distribution<int> length(15, 90);
    std::uniform_int_distribution<int> pick(0, kWordCount - 1);
    std::uniform_int_distribution<int> rare(0, 99999);
    words = length(rng);
    QStringList out;
    for (int i = 0; i < words; ++i)
        out << QString::fromLatin1(kWords[pick(rng)]);
    if (rare(rng) < 5000)
        out[0] = QStringLiteral("quarterly");
    if (rare(rng) < 20)
        out[words / 2] = QStringLiteral("Zanzibar");
    return out.join(QLatin1Char(' ')) + QLatin1Char('.');
}

DictationSession makeSession(std::mt19937 &rng, const QDateTime &at)
{
    int words = 0;
    const QString raw = dictation(rng, words);
    const QString app = QString::fromLatin1(kApps[rng() % 7]);
    return DictationSession{RecordId::make(),
                            at,
                            QStringLiteral("org.example.") + app,
                            app,
                            QStringLiteral("Inbox - ") + app,
                            raw,
                            raw,
                            true,
                            0.05,
                            qint64(words) * 400,
                            words,
                            150.0,
                            QStringLiteral("en_US"),
                            true,
                            QStringLiteral("apple"),
                            rng() % 3 ? std::optional<QString>(QStringLiteral("Work")) : std::nullopt,
                            rng() % 10 == 0};
}

// One history, filled once per process (filling is not measured).
SessionStore &history()
{
    static QTemporaryDir dir;
    static SessionStore *store = [] {
        auto *s = new SessionStore(dir.filePath(QStringLiteral("bench.sqlite")));
        std::mt19937 rng(42);
        const QDateTime start = QDateTime::currentDateTimeUtc().addDays(-3 * 365);
        // Filling without waiting for the disk after each row; the measured saves below wait as usual.
        s->withConnection([](SQLite::Database &db) { db.exec("PRAGMA synchronous = OFF"); });
        for (int i = 0; i < kStored; ++i)
            s->save(makeSession(rng, start.addSecs(i * 900)));
        s->withConnection([](SQLite::Database &db) { db.exec("PRAGMA synchronous = FULL"); });
        return s;
    }();
    return *store;
}

void setMedian(benchmark::State &state, std::vector<double> &ms)
{
    if (ms.empty())
        return;
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
    state.counters["max_ms"] = ms.back();
}

void BM_SaveOneDictation(benchmark::State &state)
{
    SessionStore &store = history();
    std::mt19937 rng(7);
    std::vector<double> ms;
    for (auto _ : state) {
        const DictationSession s = makeSession(rng, QDateTime::currentDateTimeUtc());
        const auto begin = std::chrono::steady_clock::now();
        store.save(s);
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count());
    }
    setMedian(state, ms);
}

void BM_Count(benchmark::State &state)
{
    SessionStore &store = history();
    for (auto _ : state)
        benchmark::DoNotOptimize(store.count());
}

void BM_SearchNewest300(benchmark::State &state, const char *word)
{
    SessionStore &store = history();
    const QString text = QString::fromLatin1(word);
    std::vector<double> ms;
    qsizetype rows = 0;
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        rows = store.fetchSessions(text, std::nullopt, false, HistorySort::newest, 300).size();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count());
    }
    state.counters["rows"] = double(rows);
    setMedian(state, ms);
}

// The history copied as an earlier build left it (no search index), then opened: the open builds
// the index in one step.
void BM_BuildSearchIndex(benchmark::State &state)
{
    SessionStore &store = history();
    static QTemporaryDir dir;
    for (auto _ : state) {
        state.PauseTiming();
        const QString copy = dir.filePath(QStringLiteral("old-%1.sqlite").arg(state.iterations()));
        store.withConnection([&](SQLite::Database &db) {
            SQLite::Statement vacuum(db, "VACUUM INTO ?");
            vacuum.bind(1, copy.toStdString());
            vacuum.exec();
        });
        {
            SQLite::Database old(copy.toStdString(), SQLite::OPEN_READWRITE);
            old.exec("DROP TABLE sessions_search; DROP TRIGGER sessions_search_insert; "
                     "DROP TRIGGER sessions_search_delete; DROP TRIGGER sessions_search_update; "
                     "DELETE FROM quillet_migrations WHERE name = 'v8-search-index'; VACUUM;");
        }
        const qint64 before = QFileInfo(copy).size();
        state.ResumeTiming();
        {
            SessionStore migrated(copy);
        }
        state.PauseTiming();
        {
            SQLite::Database after(copy.toStdString(), SQLite::OPEN_READWRITE);
            after.exec("VACUUM");
        }
        state.counters["db_without_index_MB"] = double(before) / 1e6;
        state.counters["index_MB"] = double(QFileInfo(copy).size() - before) / 1e6;
        state.ResumeTiming();
    }
}

// Opening the history at launch, on the GUI thread: the migrations find nothing to do, then the
// check that the tables can take a row runs (reported alone as check_ms).
void BM_OpenHistory(benchmark::State &state)
{
    SessionStore &store = history();
    std::vector<double> checkMs;
    for (auto _ : state) {
        std::unique_ptr<SessionStore> opened = std::make_unique<SessionStore>(store.databaseFile());
        state.PauseTiming();
        opened->withConnection([&](SQLite::Database &db) {
            const auto begin = std::chrono::steady_clock::now();
            DamagedDatabase::check(db, true);
            checkMs.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count());
        });
        opened.reset();
        state.ResumeTiming();
    }
    std::sort(checkMs.begin(), checkMs.end());
    state.counters["check_median_ms"] = checkMs[checkMs.size() / 2];
    state.counters["check_max_ms"] = checkMs.back();
}

} // namespace

BENCHMARK(BM_OpenHistory)->Unit(benchmark::kMillisecond)->Iterations(50)->UseRealTime();
BENCHMARK(BM_BuildSearchIndex)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_SaveOneDictation)->Unit(benchmark::kMillisecond)->Iterations(2000)->UseRealTime();
BENCHMARK(BM_Count)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_SearchNewest300, common_word, "quarterly")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_SearchNewest300, rare_word, "Zanzibar")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_SearchNewest300, absent_word, "xylophonist")->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
