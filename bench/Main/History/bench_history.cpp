// The history page over a long-time user's history: 100,000 dictations of everyday length, the
// newest 60 with recordings. Prints, as medians in milliseconds:
// - a search edit until the list shows its result, for a rare word, a common word and no match,
//   beside the store's own search time for the same text (the page's share is the difference);
// - a click on another row until the detail pane shows it with its waveform (first read of the file);
// - the longest the GUI thread went without turning its event loop while a word was typed.

#include "Data/Records/RecordId.h"
#include "Data/Store/SessionStore.h"
#include "Main/History/HistoryListModel.h"
#include "Main/History/HistoryRowDelegate.h"
#include "Main/History/HistoryV2View.h"
#include "support/PageRig.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QListView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <SQLiteCpp/Database.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <random>

namespace {

constexpr int kStored = 100000;
constexpr int kRecordings = 60;

// "quarterly" is in about 1 dictation of 20, "Zanzibar" in about 1 of 5,000, "xylophonist" in none.
const char *const kWords[] = {
    "the",    "a",     "to",      "and",    "of",       "I",      "you",     "we",     "it",       "is",
    "that",   "for",   "on",      "with",   "this",     "be",     "have",    "can",    "will",     "just",
    "so",     "about", "meeting", "email",  "send",     "please", "project", "update", "team",     "call",
    "review", "draft", "notes",   "client", "budget",   "plan",   "report",  "slides", "deadline", "design",
    "um",     "uh",    "like",    "really", "actually", "maybe",  "next",    "week",   "time",     "good",
};
constexpr int kWordCount = int(sizeof(kWords) / sizeof(kWords[0]));
const char *const kApps[] = {"Slack", "Mail", "Text Editor", "Firefox", "Terminal", "Notes", "Zoom"};

DictationSession makeSession(std::mt19937 &rng, const QDateTime &at)
{
    std::uniform_int_distribution<int> length(15, 90), pick(0, kWordCount - 1), rare(0, 99999);
    const int words = length(rng);
    QStringList out;
    for (int i = 0; i < words; ++i)
        out << QString::fromLatin1(kWords[pick(rng)]);
    if (rare(rng) < 5000)
        out[0] = QStringLiteral("quarterly");
    if (rare(rng) < 20)
        out[words / 2] = QStringLiteral("Zanzibar");
    const QString raw = out.join(QLatin1Char(' ')) + QLatin1Char('.');
    const QString app = QString::fromLatin1(kApps[rng() % 7]);
    DictationSession s;
    s.id = RecordId::make();
    s.createdAt = at;
    s.appBundleId = QStringLiteral("org.example.") + app;
    s.appName = app;
    s.rawText = raw;
    s.cleanedText = raw;
    s.cleanupApplied = true;
    s.changeRatio = 0.05;
    s.durationMs = qint64(words) * 400;
    s.wordCount = words;
    s.wordsPerMinute = 150;
    s.language = QStringLiteral("en_US");
    s.engine = QStringLiteral("pocketsphinx");
    s.topic = rng() % 3 ? std::optional<QString>(QStringLiteral("Work")) : std::nullopt;
    s.starred = rng() % 10 == 0;
    return s;
}

struct World
{
    PageRig rig;
    std::unique_ptr<HistoryV2View> page;
};

World &world()
{
    static World *w = [] {
        auto *made = new World;
        SessionStore &store = *made->rig.store();
        std::mt19937 rng(42);
        store.withConnection([](SQLite::Database &db) { db.exec("PRAGMA synchronous = OFF"); });
        for (int i = 0; i < kStored; ++i) {
            const DictationSession s = makeSession(rng, made->rig.now().addSecs(-qint64(kStored - i) * 900));
            store.save(s);
            if (i >= kStored - kRecordings)
                PageRig::seedRecording(s.id, double(s.durationMs) / 1000);
        }
        store.withConnection([](SQLite::Database &db) { db.exec("PRAGMA synchronous = FULL"); });
        made->page = std::make_unique<HistoryV2View>(made->rig.context());
        made->page->resize(1360, 860);
        made->page->show();
        QEventLoop loop;
        QObject::connect(made->page.get(), &HistoryV2View::listShown, &loop, &QEventLoop::quit);
        made->page->requestReload();
        loop.exec();
        return made;
    }();
    return *w;
}

void setMedian(benchmark::State &state, std::vector<double> &ms, const char *name = "median_ms")
{
    if (ms.empty())
        return;
    std::nth_element(ms.begin(), ms.begin() + ms.size() / 2, ms.end());
    state.counters[name] = ms[ms.size() / 2];
}

double msSince(std::chrono::steady_clock::time_point begin)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
}

// Edits the search field to `text` and waits until the page shows the result.
double searchOnce(HistoryV2View &page, const QString &text)
{
    if (page.searchField()->text() == text)
        return 0; // no edit, no read
    QEventLoop loop;
    const auto connection = QObject::connect(&page, &HistoryV2View::listShown, &loop, &QEventLoop::quit);
    const auto begin = std::chrono::steady_clock::now();
    page.searchField()->setText(text);
    loop.exec();
    const double ms = msSince(begin);
    QObject::disconnect(connection);
    return ms;
}

void BM_SearchUntilShown(benchmark::State &state, const char *word)
{
    World &w = world();
    std::vector<double> page, store;
    for (auto _ : state) {
        searchOnce(*w.page, QString()); // from the unfiltered list each time
        page.push_back(searchOnce(*w.page, QString::fromLatin1(word)));
        const auto begin = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(
            w.rig.store()->fetchSessions(QString::fromLatin1(word), std::nullopt, false, HistorySort::newest, 300));
        store.push_back(msSince(begin));
    }
    state.counters["rows"] = double(w.page->model()->rowCount());
    setMedian(state, page, "page_ms");
    setMedian(state, store, "store_only_ms");
}
BENCHMARK_CAPTURE(BM_SearchUntilShown, rare, "Zanzibar")->Iterations(15)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchUntilShown, common, "meeting")->Iterations(15)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchUntilShown, none, "xylophonist")->Iterations(15)->Unit(benchmark::kMillisecond);

// A click on a row with a recording not read before, until the pane shows it with its waveform.
void BM_OpenDetailWithWaveform(benchmark::State &state)
{
    World &w = world();
    searchOnce(*w.page, QStringLiteral("a"));
    searchOnce(*w.page, QString());
    QListView *list = w.page->list();
    std::vector<double> ms;
    int row = 1;
    for (auto _ : state) {
        const QModelIndex index = w.page->model()->index(row++);
        list->scrollTo(index);
        const QRect rect = list->visualRect(index);
        const auto begin = std::chrono::steady_clock::now();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center() + QPoint(-100, 20));
        w.page->repaint(); // the pane drawn, waveform included
        ms.push_back(msSince(begin));
        if (w.page->selectedId() != index.data(int(HistoryListModel::Role::id)).toString())
            state.SkipWithError("the click did not select the row");
    }
    setMedian(state, ms);
    state.counters["max_ms"] = *std::max_element(ms.begin(), ms.end());
}
BENCHMARK(BM_OpenDetailWithWaveform)->Iterations(kRecordings - 2)->Unit(benchmark::kMillisecond);

// Typing a word one letter at a time: the longest gap between turns of the GUI event loop.
void BM_TypingStall(benchmark::State &state)
{
    World &w = world();
    std::vector<double> worst;
    for (auto _ : state) {
        searchOnce(*w.page, QString());
        QElapsedTimer sinceTick;
        double longest = 0;
        QTimer probe;
        probe.setInterval(1);
        QObject::connect(&probe, &QTimer::timeout, [&] {
            longest = std::max(longest, double(sinceTick.nsecsElapsed()) / 1e6);
            sinceTick.restart();
        });
        sinceTick.start();
        probe.start();
        const QString word = QStringLiteral("quarterly");
        for (qsizetype i = 1; i <= word.size(); ++i) {
            w.page->searchField()->setText(word.left(i));
            QTest::qWait(60); // a quick typist
        }
        QEventLoop loop;
        QObject::connect(w.page.get(), &HistoryV2View::listShown, &loop, &QEventLoop::quit);
        QTimer::singleShot(2000, &loop, &QEventLoop::quit);
        loop.exec();
        probe.stop();
        worst.push_back(longest);
    }
    setMedian(state, worst, "longest_gap_ms");
}
BENCHMARK(BM_TypingStall)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
