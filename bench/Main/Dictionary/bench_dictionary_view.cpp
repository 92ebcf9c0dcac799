// The dictionary page with 2,000 entries over a history of 10,000 dictations: the time from
// building the page to its first drawn frame (the first load, with its suggestions, included).

#include "Data/Records/RecordId.h"
#include "Data/Store/DictionaryStore.h"
#include "Data/Store/RecordRows.h"
#include "Data/Store/SessionStore.h"
#include "Main/Dictionary/DictionaryV2View.h"
#include "support/PageRig.h"

#include <QApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <algorithm>

namespace {

constexpr int kTerms = 2000;
constexpr int kDictations = 10000;

PageRig &rig()
{
    // Seeded once, on the first call, and never deleted; main calls rig() before the run, so the
    // filling is not timed.
    static PageRig *const seeded = [] {
        auto *r = new PageRig(QDateTime::currentDateTimeUtc());
        // All 12,000 inserts go through one transaction, committed at the end.
        r->store()->withConnection([&](SQLite::Database &db) {
            SQLite::Transaction transaction(db);
            for (int i = 0; i < kTerms; ++i) {
                // A statement is prepared for each term, with seven placeholders for termColumns,
                // bound from index 1; the sessions insert below is prepared once and reset after
                // each row.
                SQLite::Statement insert(db, std::string("INSERT INTO dictionary (") + RecordRows::termColumns
                                                 + ") VALUES (?, ?, ?, ?, ?, ?, ?)");
                // Every third term (i = 0, 3, 6, …) gets a replacement; the rest get nullopt.
                const bool replaces = i % 3 == 0;
                // The sixth value is i % 7, and the seventh is set only when that is nonzero: for
                // i = 10 it is 3 with a time 6,000 s before now, and for i = 14 it is 0 with
                // nullopt.
                const DictionaryTerm t{RecordId::make(),
                                       QStringLiteral("Term%1").arg(i),
                                       replaces ? std::optional(QStringLiteral("Replacement %1").arg(i)) : std::nullopt,
                                       r->now(),
                                       QStringLiteral("manual"),
                                       i % 7,
                                       i % 7 ? std::optional(r->now().addSecs(-i * 600)) : std::nullopt};
                RecordRows::bind(insert, 1, t);
                insert.exec();
            }
            // One "?" and 16 more, 17 placeholders in all, to go with sessionColumns.
            QString marks = QStringLiteral("?");
            for (int i = 1; i < 17; ++i)
                marks += QStringLiteral(", ?");
            SQLite::Statement insert(db, QStringLiteral("INSERT INTO sessions (%1) VALUES (%2)")
                                             .arg(QLatin1String(RecordRows::sessionColumns), marks)
                                             .toStdString());
            // Dictations are 900 s apart going back from now, so the oldest (i = 9,999) is about
            // 104 days old.
            for (int i = 0; i < kDictations; ++i) {
                DictationSession s;
                s.id = RecordId::make();
                s.createdAt = r->now().addSecs(-qint64(i) * 900);
                s.rawText = QStringLiteral("Send the Quarterly numbers to Priya and Marcus before Friday, then "
                                           "book the Lisbon trip with Atlassian credits number %1")
                                .arg(i);
                s.cleanedText = s.rawText;
                s.wordCount = 20;
                s.language = QStringLiteral("en_US");
                s.engine = QStringLiteral("apple");
                RecordRows::bind(insert, 1, s);
                insert.exec();
                insert.reset();
            }
            transaction.commit();
        });
        // The rows went in by SQL rather than through the dictionary store, so it is reloaded; the
        // terms counter below reads from it.
        r->dictionary()->reload();
        return r;
    }();
    return *seeded;
}

void BM_OpenPage(benchmark::State &state)
{
    PageRig &r = rig();
    std::vector<double> ms;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        // The view is built inside the timed span, so its construction is part of the measured
        // time.
        DictionaryV2View view(r.context());
        view.resize(1136, 860);
        view.reload();
        view.show();
        // The first frame: layout and painting of what is on screen.
        benchmark::DoNotOptimize(view.grab());
        ms.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    // With 10 iterations this takes index 5, the upper of the two middle values.
    std::nth_element(ms.begin(), ms.begin() + ms.size() / 2, ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["terms"] = double(r.dictionary()->terms().size());
}

} // namespace

BENCHMARK(BM_OpenPage)->Unit(benchmark::kMillisecond)->Iterations(10);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    rig();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
