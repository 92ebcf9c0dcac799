// Opening the main window on the settings page over 100,000 stored dictations and 2 GB of
// recordings (100,000 files of 20 kB, sparse, so they take no disk space): the time from show() to
// the window's first paint and to the page's first paint, the time until the page has filled in
// its microphones, start-at-login status and recordings size, and the longest stall of the GUI
// thread from the page's first paint until it is filled (a 2 ms timer measures the gaps between
// its ticks). Runs offscreen.
#include "App/Base/AppPaths.h"
#include "App/Base/Settings.h"
#include "Data/Recordings/AudioArchive.h"
#include "Data/Store/SessionNotifications.h"
#include "Data/Store/SessionStore.h"
#include "Main/Page/PageContext.h"
#include "Main/SettingsPage/SettingsV2View.h"
#include "Main/Window/MainView.h"
#include "Main/Window/MainWindowState.h"
#include "support/Dictations.h"
#include "support/FakeDialogs.h"

#include <benchmark/benchmark.h>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>

#include <memory>

namespace {

constexpr int dictations = 100'000;
constexpr qint64 recordingBytes = 20'000; // 100,000 of them: 2 GB

QTemporaryDir *home = nullptr;
SessionStore *store = nullptr;

void seed()
{
    store = new SessionStore(AppPaths::databaseFile());
    Dictations::seedHistory(*store, QDateTime::currentDateTimeUtc(), 30);
    // Copies of the seeded rows with new ids, in one transaction.
    store->withConnection([](SQLite::Database &db) {
        QStringList columns;
        SQLite::Statement info(db, "PRAGMA table_info(sessions)");
        while (info.executeStep())
            columns.append(QString::fromUtf8(info.getColumn(1).getText()));
        QStringList selected = columns;
        selected.replaceInStrings(QRegularExpression(QStringLiteral("^id$")), QStringLiteral("?"));
        const QString sql = QStringLiteral("INSERT INTO sessions (%1) SELECT %2 FROM sessions WHERE rowid = ?")
                                .arg(columns.join(u','), selected.join(u','));
        const qint64 seeded = db.execAndGet("SELECT count(*) FROM sessions").getInt64();
        SQLite::Transaction transaction(db);
        SQLite::Statement insert(db, sql.toStdString());
        for (qint64 i = seeded; i < dictations; ++i) {
            insert.bind(1, QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString());
            insert.bind(2, static_cast<int64_t>(1 + i % seeded));
            insert.exec();
            insert.reset();
        }
        transaction.commit();
    });
    QDir().mkpath(AppPaths::recordingsFolder());
    for (int i = 0; i < dictations; ++i) {
        QFile file(AudioArchive::fileURL(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()));
        if (file.open(QIODevice::WriteOnly))
            file.resize(recordingBytes);
    }
}

/// The first paint of `widget` or, with none, of any widget.
class FirstPaint : public QObject
{
public:
    explicit FirstPaint(QWidget *widget = nullptr)
        : m_widget(widget)
    {
        qApp->installEventFilter(this);
    }
    ~FirstPaint() override { qApp->removeEventFilter(this); }
    qint64 atNs = -1;
    const QElapsedTimer *clock = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && atNs < 0 && clock && (!m_widget || watched == m_widget))
            atNs = clock->nsecsElapsed();
        return false;
    }

private:
    QObject *m_widget;
};

void openOnSettingsPage(benchmark::State &state, bool alone)
{
    double worstStallMs = 0;
    double windowPaintMs = 0;
    double pagePaintMs = 0;
    double filledMs = 0;
    for (auto _ : state) {
        Settings settings(home->filePath(QStringLiteral("bench.conf")));
        FakeDialogs dialogs;
        SessionNotifications notifications;
        PageContext context{
            .store = [] { return store; },
            .settings = settings,
            .player = nullptr,
            .dialogs = dialogs,
            .now = [] { return QDateTime::currentDateTime(); },
            .notifications = notifications,
        };
        MainWindowState windowState;
        windowState.setSection(MainSection::settings);
        QElapsedTimer clock;
        std::unique_ptr<QWidget> window;
        SettingsV2View *page = nullptr;
        if (alone) {
            page = new SettingsV2View(context);
            window.reset(page);
        } else {
            auto *view = new MainView(windowState, context, nullptr);
            window.reset(view);
            page = static_cast<SettingsV2View *>(view->page(MainSection::settings));
        }
        window->resize(1360, 860);
        auto *size = page->findChild<QLabel *>(QStringLiteral("recordingsSize"));
        FirstPaint windowPaint;
        FirstPaint pagePaint(page);
        windowPaint.clock = pagePaint.clock = &clock;

        // Stalls once the page has painted: the show itself (polishing and laying out every page of
        // the window) is the first paint's time.
        qint64 lastTick = 0;
        qint64 worstGap = 0;
        QTimer ticker;
        ticker.setInterval(2);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            if (pagePaint.atNs >= 0 && lastTick >= pagePaint.atNs)
                worstGap = std::max(worstGap, now - lastTick);
            lastTick = now;
        });
        clock.start();
        ticker.start();
        window->show();
        if (alone)
            page->reload(); // what the window does when its content appears
        // Filled: the size of the 2 GB of recordings is shown.
        QElapsedTimer limit;
        limit.start();
        qint64 filledAt = -1;
        while (limit.elapsed() < 20000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (filledAt < 0 && size->text().contains(QStringLiteral("GB")))
                filledAt = clock.nsecsElapsed();
            if (filledAt >= 0 && windowPaint.atNs >= 0 && pagePaint.atNs >= 0)
                break;
        }
        // A little longer, for the language list and anything that follows the fill.
        const qint64 settleUntil = clock.nsecsElapsed() + 200'000'000;
        while (clock.nsecsElapsed() < settleUntil)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        ticker.stop();
        state.SetIterationTime(double(windowPaint.atNs) / 1e9);
        worstStallMs = std::max(worstStallMs, worstGap / 1e6);
        windowPaintMs = std::max(windowPaintMs, windowPaint.atNs / 1e6);
        pagePaintMs = std::max(pagePaintMs, pagePaint.atNs / 1e6);
        filledMs = std::max(filledMs, filledAt / 1e6);
        if (filledAt < 0)
            state.SkipWithError("the recordings size never showed");
    }
    state.counters["window_first_paint_ms"] = windowPaintMs;
    state.counters["page_first_paint_ms"] = pagePaintMs;
    state.counters["filled_ms"] = filledMs;
    state.counters["worst_gui_stall_ms"] = worstStallMs;
}
void BM_OpenOnSettingsPage(benchmark::State &state)
{
    openOnSettingsPage(state, false);
}
BENCHMARK(BM_OpenOnSettingsPage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The settings page by itself, without the other five pages loading beside it.
void BM_SettingsPageAlone(benchmark::State &state)
{
    openOnSettingsPage(state, true);
}
BENCHMARK(BM_SettingsPageAlone)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir dir;
    home = &dir;
    qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    seed();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete store;
    return 0;
}
