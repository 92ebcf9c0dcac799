// Saves beside page reads: 4 threads store dictations at 200 rows/s in all while 2 threads read
// as pages do (history, search, dashboard, count), for 30 s over a history of 20,000 dictations.
// Prints the rows stored and the times of saves and reads (median, 99th percentile, slowest).
//
//   bench_savesbesidereads [seconds] [readers]
//
// With 0 readers it gives the saves' own times on this disk, to tell what the reads add.

#include "Data/Insights/Calendar.h"
#include "Data/Records/RecordId.h"
#include "Data/Store/SessionStore.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <SQLiteCpp/Database.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// These rows exist before the timed run; the final check subtracts them from the table's count.
constexpr int kHistory = 20000;
constexpr int kWriters = 4;
// Each of the 4 writers saves every 1,000,000 × 4 / 200 = 20,000 µs, that is 50 rows/s each.
constexpr int kRowsPerSecond = 200; // all writers together

const char *const kWords[] = {"the",     "meeting", "email",  "send",   "please",    "tomorrow", "project",
                              "update",  "team",    "thanks", "review", "draft",     "notes",    "client",
                              "budget",  "plan",    "report", "slides", "deadline",  "Friday",   "design",
                              "release", "message", "reply",  "idea",   "basically", "maybe",    "quarterly"};
constexpr int kWordCount = int(sizeof(kWords) / sizeof(kWords[0]));

DictationSession makeSession(std::mt19937 &rng, const QDateTime &at)
{
    // A session has 15 to 89 words.
    const int words = 15 + int(rng() % 75);
    QStringList out;
    for (int i = 0; i < words; ++i)
        out << QString::fromLatin1(kWords[rng() % kWordCount]);
    const QString text = out.join(QLatin1Char(' ')) + QLatin1Char('.');
    // The fields are given by position, so this list must follow DictationSession's declaration
    // order. The duration is words × 400 ms, for example 50 words give 20,000 ms.
    return DictationSession{RecordId::make(),
                            at,
                            QStringLiteral("org.example.Mail"),
                            QStringLiteral("Mail"),
                            QStringLiteral("Inbox"),
                            text,
                            text,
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

/// Times in milliseconds, gathered from several threads.
class Times
{
public:
    void add(double ms)
    {
        // The four writers share one Times for saves, so add must lock.
        std::lock_guard lock(m_mutex);
        m_ms.push_back(ms);
    }

    void print(const char *what)
    {
        std::lock_guard lock(m_mutex);
        // A Times nobody filled prints nothing, as search and count do with fewer than two
        // readers.
        if (m_ms.empty())
            return;
        std::sort(m_ms.begin(), m_ms.end());
        // The median takes the upper middle value for an even count. The p99 index is size × 99 /
        // 100, capped at size − 1: 1,000 times give index 990, and a single time gives 0.
        std::printf("%-10s %7zu   median %7.2f ms   p99 %7.2f ms   max %7.2f ms\n", what, m_ms.size(),
                    m_ms[m_ms.size() / 2], m_ms[std::min(m_ms.size() - 1, m_ms.size() * 99 / 100)], m_ms.back());
    }

private:
    std::mutex m_mutex;
    std::vector<double> m_ms;
};

/// The machine's load (/proc/loadavg), which these figures depend on.
QByteArray load()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    // If /proc/loadavg cannot be read, the load is printed as "unknown".
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray("unknown");
}

template <typename Fn>
double timed(Fn &&fn)
{
    const auto begin = Clock::now();
    fn();
    return std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
}

} // namespace

int main(int argc, char **argv)
{
    // A missing or non-numeric argument makes atoi return 0, which becomes 1 second.
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
    // Readers are capped at 2 because the loop below has only two roles: reader 0 and every other
    // reader.
    const int readers = argc > 2 ? std::clamp(std::atoi(argv[2]), 0, 2) : 2;
    QTemporaryDir dir;
    SessionStore store(dir.filePath(QStringLiteral("bench.sqlite")));
    {
        std::mt19937 rng(42);
        // The history spans the year before now: 365 × 86,400 / 20,000 puts rows about 1,576
        // seconds apart.
        const QDateTime start = QDateTime::currentDateTimeUtc().addDays(-365);
        // The fill runs without syncing and FULL is restored before timing, so the measured saves
        // wait for the disk as usual.
        store.withConnection([](SQLite::Database &db) { db.exec("PRAGMA synchronous = OFF"); });
        for (int i = 0; i < kHistory; ++i)
            store.save(makeSession(rng, start.addSecs(qint64(i) * 365 * 86400 / kHistory)));
        store.withConnection([](SQLite::Database &db) { db.exec("PRAGMA synchronous = FULL"); });
    }

    const QByteArray loadBefore = load();
    Times saves;
    Times history;
    Times search;
    Times dashboard;
    Times count;
    std::atomic<int> stored = 0;
    std::atomic<int> failed = 0;
    std::atomic<int> unseen = 0; // a read after a save returned that did not see it
    std::atomic<bool> stop = false;
    // The end is fixed before any thread starts, so all writers stop at the same instant.
    const auto end = Clock::now() + std::chrono::seconds(seconds);

    std::vector<std::thread> threads;
    for (int w = 0; w < kWriters; ++w) {
        threads.emplace_back([&, w] {
            std::mt19937 rng(100 + w);
            const auto period = std::chrono::microseconds(1000000 * kWriters / kRowsPerSecond);
            // The writers are offset by a quarter period (0, 5, 10 and 15 ms), which spreads the
            // saves evenly rather than in bursts of four.
            auto next = Clock::now() + period * w / kWriters;
            // No save is scheduled after the end, so about seconds × 200 saves start in all.
            while (next < end) {
                std::this_thread::sleep_until(next);
                // The schedule advances from the plan, not from when a save finished, so after a
                // slow save sleep_until returns at once and the writer catches up.
                next += period;
                const DictationSession s = makeSession(rng, QDateTime::currentDateTimeUtc());
                try {
                    // Only store.save is timed; a save is counted as stored only if it did not
                    // throw.
                    saves.add(timed([&] { store.save(s); }));
                    ++stored;
                } catch (const StoreError &e) {
                    ++failed;
                    std::fprintf(stderr, "save failed: %s\n", qPrintable(e.description()));
                    // A failed save skips the visibility check, since there is no row to look for.
                    continue;
                }
                // Now and then, as a page reloading on the saved dictation would.
                if (rng() % 20 == 0) {
                    const QList<DictationSession> newest =
                        store.fetchSessions(std::nullopt, std::nullopt, false, HistorySort::newest, 300);
                    if (std::none_of(newest.cbegin(), newest.cend(),
                                     [&](const DictationSession &row) { return row.id == s.id; }))
                        ++unseen;
                }
            }
        });
    }
    for (int r = 0; r < readers; ++r) {
        threads.emplace_back([&, r] {
            std::mt19937 rng(200 + r);
            const Calendar calendar = Calendar::current();
            while (!stop) {
                // Reader 0 plays the history and dashboard pages; any other reader plays search
                // and the count.
                if (r == 0) {
                    history.add(timed(
                        [&] { store.fetchSessions(std::nullopt, std::nullopt, false, HistorySort::newest, 300); }));
                    dashboard.add(timed(
                        [&] { store.dashboardData(DashboardPeriod::week, calendar, QDateTime::currentDateTime()); }));
                } else {
                    // The search word comes from the same vocabulary as the stored text, so
                    // searches find many matches.
                    const QString word = QString::fromLatin1(kWords[rng() % kWordCount]);
                    search.add(
                        timed([&] { store.fetchSessions(word, std::nullopt, false, HistorySort::newest, 300); }));
                    count.add(timed([&] { store.count(); }));
                }
                // A 5 ms pause between rounds keeps the readers page-like and not continuous.
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
    }
    // The writers are joined before stop is set, so the readers keep loading the store until the
    // last save.
    for (int w = 0; w < kWriters; ++w)
        threads[size_t(w)].join();
    stop = true;
    // Reader threads follow the kWriters writer threads in the vector.
    for (size_t t = kWriters; t < threads.size(); ++t)
        threads[t].join();

    const qint64 inTable = store.count();
    std::printf("%d s, %d writers at %d rows/s in all, %d readers, over %d dictations\n", seconds, kWriters,
                kRowsPerSecond, readers, kHistory);
    std::printf("load before %s, after %s\n", loadBefore.constData(), load().constData());
    std::printf("stored %d rows (%.1f rows/s), %d failed, %d saves unseen by a later read; %lld new rows in the "
                "table\n",
                stored.load(), double(stored) / seconds, failed.load(), unseen.load(),
                static_cast<long long>(inTable - kHistory));
    // QFileInfo reports size 0 if the -wal file does not exist.
    std::printf("write-ahead log at the end: %.1f MB\n",
                double(QFileInfo(store.databaseFile() + QStringLiteral("-wal")).size()) / 1e6);
    saves.print("save");
    history.print("history");
    search.print("search");
    dashboard.print("dashboard");
    count.print("count");
    // The run passes only if the table grew by exactly the saves counted as stored, no save failed
    // and every checked save was seen.
    return inTable - kHistory == stored && failed == 0 && unseen == 0 ? 0 : 1;
}
