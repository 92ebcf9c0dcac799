/*
 * Drives DashboardV2View over a real session store from PageRig, checking what its tiles, charts,
 * heat map, score card, applications card and topics card show. Each test saves dictations at
 * fixed UTC instants, builds a page, starts a load with reload, setPeriod or a saved-session
 * notification, and waits on the page's loaded signal, since results arrive only through the event
 * loop. Helpers find widgets by caption or object name. Small LanguageModel and AppCatalog
 * subclasses answer with fixed values, and inkRuns measures drawn pixel columns to check the
 * metric picker's layout. cleanup drains the global thread pool so no read outlives its test.
 */
#include "App/Base/Settings.h"
#include "Data/Insights/Calendar.h"
#include "Data/Store/SessionStore.h"
#include "Data/Topics/TopicTagger.h"
#include "Main/Charts/BarChart.h"
#include "Main/Charts/HeatmapView.h"
#include "Main/Charts/Sparkline.h"
#include "Main/Dashboard/CapsuleBar.h"
#include "Main/Dashboard/DashboardV2View.h"
#include "Main/Dashboard/ScoreComponentRow.h"
#include "Main/Dashboard/ScoreDetail.h"
#include "Main/Dashboard/ScoreTile.h"
#include "Main/Dashboard/TextButton.h"
#include "Main/Widgets/AppIconView.h"
#include "Main/Widgets/Card.h"
#include "Main/Widgets/SegmentedControl.h"
#include "Main/Widgets/SymbolLabel.h"
#include "Main/Widgets/Tile.h"
#include "Main/Window/MainView.h"
#include "Main/Window/MainWindowState.h"
#include "Platform/AppCatalog.h"
#include "Platform/LanguageModel.h"
#include "Platform/LocalModel/OpenAICompatibleModel.h"
#include "support/Dictations.h"
#include "support/FakeModelServer.h"
#include "support/PageRig.h"

#include <QAbstractButton>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QTimeZone>
#include <QToolButton>

namespace {

/// One stored dictation of a table row: when (UTC), how many words, how long, how fast.
struct Seed
{
    // The instant is in UTC, so the calendar's time zone under test decides which local day and
    // hour it falls on.
    QDateTime at;
    int words = 0;
    qint64 durationMs = 0;
    // Stored as the session's words per minute; 0 together with a zero duration marks a dictation
    // without timed speech.
    double wpm = 0;
};

// Every seed falls in 2026, at a UTC wall time.
QDateTime utc(int month, int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2026, month, day), QTime(hour, minute), Qt::UTC);
}

void save(SessionStore &store, const Seed &seed, const QString &app = QStringLiteral("Mail"))
{
    // Builds a session from padding text sized by seed.words at the seed's instant, then overrides
    // its duration, speed and application.
    DictationSession session = Dictations::make(Dictations::padding(seed.words), QString(), seed.at);
    session.durationMs = seed.durationMs;
    session.wordsPerMinute = seed.wpm;
    session.appName = app;
    store.save(session);
}

/// Five dictations around Wednesday 18 March 2026: three in the week to the 18th (in every zone
/// tested), one the week before, one early in the month.
QList<Seed> spring()
{
    // In UTC these fall on the 18th at 09:10 (40 words), the 17th at 20:00 (20), the 16th at 14:05
    // (30), the 1st at noon (10, untimed) and the 10th at noon (60).
    return {{utc(3, 18, 9, 10), 40, 60000, 40},
            {utc(3, 17, 20), 20, 30000, 40},
            {utc(3, 16, 14, 5), 30, 90000, 20},
            {utc(3, 1, 12), 10, 0, 0},
            {utc(3, 10, 12), 60, 30000, 60}};
}

/// Two dictations on the day Los Angeles moves its clocks forward (2026-03-08, 02:00 → 03:00).
QList<Seed> clockChange()
{
    // In Los Angeles these are 00:30 PST and 04:15 PDT, because 10:00 UTC is 02:00 PST, when the
    // clocks jump to 03:00.
    return {{utc(3, 8, 8, 30), 15, 30000, 30}, {utc(3, 8, 11, 15), 25, 30000, 50}};
}

QList<double> bars(int count, const QMap<int, double> &values)
{
    // Zeros of the given length, with the listed indices set, e.g. bars(7, {{4, 30}}) is {0, 0, 0,
    // 0, 30, 0, 0}.
    QList<double> result(count, 0);
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        result[it.key()] = it.value();
    return result;
}

Tile *tile(const QWidget &page, const QString &caption)
{
    // Returns the first tile whose caption text matches exactly, or null if none does.
    for (Tile *found : page.findChildren<Tile *>()) {
        if (found->captionLabel()->text() == caption)
            return found;
    }
    return nullptr;
}

template <typename T>
T *child(const QWidget &page, const QString &name)
{
    return page.findChild<T *>(name);
}

/// A model that is always there and names every dictation the same.
class NamingModel : public LanguageModel
{
public:
    QFuture<bool> availability() override { return QtFuture::makeReadyFuture(true); }
    // Every prompt gets the same answer, so every tagged session receives the same topic.
    QFuture<LanguageModelReply> respond(const QString &, const QList<LanguageModelMessage> &, const QString &) override
    {
        return QtFuture::makeReadyFuture(LanguageModelReply::answer(QStringLiteral("budget review")));
    }
    void prewarm(const QString &) override {}
};

/// True once `loaded` caught the end of the reads under way: a result only ever comes from the
/// event loop, never within the call that starts its read.
bool arrived(QSignalSpy &loaded)
{
    // QSignalSpy::wait spins the event loop for up to 10 s and is true only if the signal is
    // emitted during that wait.
    return loaded.wait(10000);
}

bool loaded(DashboardV2View &page)
{
    // The spy exists before reload, so an emission triggered by reload cannot be missed.
    QSignalSpy done(&page, &Page::loaded);
    page.reload();
    return arrived(done);
}

/// A desktop that knows one application, with an icon.
class OneIconCatalog : public AppCatalog
{
public:
    OneIconCatalog(QString bundleId, QString iconPath)
        : m_bundleId(std::move(bundleId))
        , m_iconPath(std::move(iconPath))
    {
    }
    std::optional<FrontWindow> frontWindow() override { return std::nullopt; }
    QList<RunningApplication> runningApplications() override { return {}; }
    AppIdentity application(const QString &bundleId) override
    {
        // Any other identifier gets an empty identity, which the page shows with its placeholder
        // icon.
        if (bundleId != m_bundleId)
            return {};
        return {m_bundleId, QStringLiteral("Postbox"), m_iconPath};
    }

private:
    QString m_bundleId;
    QString m_iconPath;
};

/// The runs of columns of `image` that hold ink, a colour away from the corner's, left to right.
QList<std::pair<int, int>> inkRuns(const QImage &image)
{
    // The top-left pixel is taken as background. A column counts as ink when any pixel differs
    // from it by more than 60 in some channel, and adjacent ink columns merge: ink at x = 3, 4, 5
    // and 9 gives runs (3, 5) and (9, 9).
    const QColor ground = image.pixelColor(0, 0);
    QList<std::pair<int, int>> runs;
    for (int x = 0; x < image.width(); ++x) {
        bool ink = false;
        for (int y = 0; y < image.height() && !ink; ++y) {
            const QColor c = image.pixelColor(x, y);
            ink = std::max({std::abs(c.red() - ground.red()), std::abs(c.green() - ground.green()),
                            std::abs(c.blue() - ground.blue())})
                  > 60;
        }
        if (!ink)
            continue;
        if (!runs.isEmpty() && runs.last().second == x - 1)
            runs.last().second = x;
        else
            runs.append({x, x});
    }
    return runs;
}

} // namespace

// Registers QList<Seed> so it can be used as a column type in the data tables.
Q_DECLARE_METATYPE(QList<Seed>)

// The dashboard over a real store: what it shows for seeded dictations, periods and time zones.
class TestDashboardPage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Waits for the page's background reads, so a read from one test cannot finish during the
    // next.
    void cleanup() { QThreadPool::globalInstance()->waitForDone(); }

    void figuresOfAPeriod_data()
    {
        QTest::addColumn<QList<Seed>>("seeds");
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<DashboardPeriod>("period");
        QTest::addColumn<QStringList>("tiles"); // words, dictations, speaking time, avg wpm, words chip
        QTest::addColumn<QList<double>>("activity");
        QTest::addColumn<int>("activeDays");
        QTest::addColumn<QString>("todayTip");
        QTest::addColumn<int>("peakHour");

        const QDateTime wednesday = utc(3, 18, 15, 30);
        // Week in UTC: the 16th, 17th and 18th fill bars 4–6 with 90 words and 60 + 30 + 90 s = 3m
        // 0s; (40 + 40 + 20) / 3 ≈ 33 wpm; 90 against the previous week's 60 gives ↑ 50%; five
        // seeded days are active, and 09:00 is the busiest hour.
        QTest::newRow("week, UTC") << spring() << QByteArray("UTC") << wednesday << DashboardPeriod::week
                                   << QStringList{"90", "3", "3m 0s", "33", "↑ 50%"}
                                   << bars(7, {{4, 30}, {5, 20}, {6, 40}}) << 5 << "Mar 18, 2026, 40 words" << 9;
        // 20:00 UTC on the 17th is 01:30 on the 18th in India.
        QTest::newRow("week, India") << spring() << QByteArray("Asia/Kolkata") << wednesday << DashboardPeriod::week
                                     << QStringList{"90", "3", "3m 0s", "33", "↑ 50%"} << bars(7, {{4, 30}, {6, 60}})
                                     << 4 << "Mar 18, 2026, 60 words" << 14;
        // In Los Angeles (UTC−7) each dictation stays on its UTC day, but the 18th's 09:10 becomes
        // 02:10, so the peak hour is 2.
        QTest::newRow("week, Los Angeles")
            << spring() << QByteArray("America/Los_Angeles") << wednesday << DashboardPeriod::week
            << QStringList{"90", "3", "3m 0s", "33", "↑ 50%"} << bars(7, {{4, 30}, {5, 20}, {6, 40}}) << 5
            << "Mar 18, 2026, 40 words" << 2;
        // Today in UTC runs to 15:30, so there are 16 hourly bars. Today's 40 words against
        // yesterday's 20 gives ↑ 100%.
        QTest::newRow("today, UTC") << spring() << QByteArray("UTC") << wednesday << DashboardPeriod::today
                                    << QStringList{"40", "1", "1m 0s", "40", "↑ 100%"} << bars(16, {{9, 40}}) << 5
                                    << "Mar 18, 2026, 40 words" << 9;
        // At 21:00 in India there are 22 hourly bars: the 01:30 dictation (20 words) and the 14:40
        // one (40). The 17th there has no words, so there is no chip.
        QTest::newRow("today, India") << spring() << QByteArray("Asia/Kolkata") << wednesday << DashboardPeriod::today
                                      << QStringList{"60", "2", "1m 30s", "40", ""} << bars(22, {{1, 20}, {14, 40}})
                                      << 4 << "Mar 18, 2026, 60 words" << 14;
        // The year has three monthly bars to March, holding all 160 words. The untimed dictation
        // adds no speed: (40 + 40 + 20 + 60) / 4 = 40 wpm.
        QTest::newRow("year, UTC") << spring() << QByteArray("UTC") << wednesday << DashboardPeriod::year
                                   << QStringList{"160", "5", "3m 30s", "40", ""} << bars(3, {{2, 160}}) << 5
                                   << "Mar 18, 2026, 40 words" << 12;
        QTest::newRow("all, UTC") << spring() << QByteArray("UTC") << wednesday << DashboardPeriod::all
                                  << QStringList{"160", "5", "3m 30s", "40", ""} << bars(1, {{0, 160}}) << 5
                                  << "Mar 18, 2026, 40 words" << 12;
        // The day the clocks go forward has 23 hours: no bar for the hour that does not exist.
        QTest::newRow("today across the clock change")
            << clockChange() << QByteArray("America/Los_Angeles") << utc(3, 8, 19) << DashboardPeriod::today
            << QStringList{"40", "2", "1m 0s", "40", ""} << bars(12, {{0, 15}, {3, 25}}) << 1 << "Mar 8, 2026, 40 words"
            << 4;
        // On the 10th, the week runs from the 4th, so the 8th is bar 4, and today's cell shows 0
        // words.
        QTest::newRow("week across the clock change")
            << clockChange() << QByteArray("America/Los_Angeles") << utc(3, 10, 18) << DashboardPeriod::week
            << QStringList{"40", "2", "1m 0s", "40", ""} << bars(7, {{4, 40}}) << 1 << "Mar 10, 2026, 0 words" << 4;
    }
    void figuresOfAPeriod()
    {
        QFETCH(QList<Seed>, seeds);
        QFETCH(QByteArray, zone);
        QFETCH(QDateTime, now);
        QFETCH(DashboardPeriod, period);
        QFETCH(QStringList, tiles);
        QFETCH(QList<double>, activity);
        QFETCH(int, activeDays);
        QFETCH(QString, todayTip);
        QFETCH(int, peakHour);

        PageRig rig(now);
        for (const Seed &seed : seeds)
            save(*rig.store(), seed);
        DashboardV2View page(rig.context());
        page.resize(1200, 900);
        page.setCalendar(Calendar(QTimeZone(zone)));
        QSignalSpy done(&page, &Page::loaded);
        page.setPeriod(period);
        page.reload(); // the week is chosen already: choosing it again loads nothing
        QVERIFY(arrived(done));
        QCOMPARE(page.period(), period);

        QCOMPARE(tile(page, "Words dictated")->valueLabel()->text(), tiles[0]);
        QCOMPARE(tile(page, "Dictations")->valueLabel()->text(), tiles[1]);
        QCOMPARE(tile(page, "Speaking time")->valueLabel()->text(), tiles[2]);
        QCOMPARE(tile(page, "Avg WPM")->valueLabel()->text(), tiles[3]);
        const TrendChip *chip = tile(page, "Words dictated")->chip();
        QCOMPARE(chip->isHidden(), tiles[4].isEmpty());
        QCOMPARE(chip->trend() ? chip->trend()->text : QString(), tiles[4]);

        QCOMPARE(child<BarChart>(page, "activityChart")->values(), activity);
        QCOMPARE(child<Card>(page, "activityCard")->titleLabel()->text(),
                 period == DashboardPeriod::today ? "Activity per hour" : "Activity over time");

        const HeatmapView *heatmap = child<HeatmapView>(page, "heatmap");
        QCOMPARE(heatmap->columns(), 18);
        const QList<HeatmapView::Cell> cells = heatmap->cells();
        // The heat map always draws 120 cells, and the cells with any opacity are exactly the
        // active days.
        QCOMPARE(std::count_if(cells.cbegin(), cells.cend(), [](const auto &cell) { return cell.drawn; }), 120);
        QCOMPARE(std::count_if(cells.cbegin(), cells.cend(), [](const auto &cell) { return cell.opacity > 0; }),
                 activeDays);
        // The last drawn cell, searched from the end, is today's.
        const auto today = std::find_if(cells.crbegin(), cells.crend(), [](const auto &cell) { return cell.drawn; });
        QCOMPARE(today->toolTip, todayTip);
        QCOMPARE(child<QLabel>(page, "activeDays")->text(), QString::number(activeDays) + " of 120 days");

        const QList<double> hours = child<BarChart>(page, "peakChart")->values();
        QCOMPARE(hours.size(), 24);
        // The peak chart always has 24 hourly values; its first largest index must be the expected
        // peak hour.
        QCOMPARE(int(std::max_element(hours.cbegin(), hours.cend()) - hours.cbegin()), peakHour);
    }

    // No store, and a store without dictations: every card shows its empty state, and no figure
    // reads "nan".
    void emptyPage_data()
    {
        QTest::addColumn<bool>("withStore");
        QTest::newRow("no store") << false;
        QTest::newRow("empty store") << true;
    }
    void emptyPage()
    {
        QFETCH(bool, withStore);
        PageRig rig;
        // Closing the rig's store gives the page no store at all.
        if (!withStore)
            rig.closeStore();
        DashboardV2View page(rig.context());
        page.resize(1200, 900);
        QVERIFY(loaded(page));

        const auto *score = page.findChild<ScoreTile *>();
        // Without a score, the score tile shows an en dash.
        QCOMPARE(score->valueLabel()->text(), QStringLiteral("\u2013"));
        QVERIFY(score->chip()->isHidden());
        QVERIFY(!score->showsArea());
        const QStringList values{"0", "0", "0s", "0"};
        const QStringList captions{"Words dictated", "Dictations", "Speaking time", "Avg WPM"};
        for (qsizetype i = 0; i < captions.size(); ++i) {
            Tile *plain = tile(page, captions[i]);
            QCOMPARE(plain->valueLabel()->text(), values[i]);
            QVERIFY(plain->chip()->isHidden());
            if (!withStore)
                QVERIFY(plain->sparkline()->values().size() < 2);
        }
        QCOMPARE(child<QLabel>(page, "timeSaved")->text(), "About 0m saved against typing this period.");
        QCOMPARE(child<QLabel>(page, "scoreInvitation")->text(),
                 "Dictate once and your first score appears here, with exactly how it was made.");
        QVERIFY(child<QLabel>(page, "scoreInvitation")->isVisibleTo(&page));
        QVERIFY(child<QLabel>(page, "habitsEmpty")->isVisibleTo(&page));
        QVERIFY(child<QLabel>(page, "topicsEmpty")->isVisibleTo(&page));
        QVERIFY(page.findChildren<QWidget *>("appRow").isEmpty());
        QCOMPARE(child<QLabel>(page, "insight")->text(),
                 "Quillet is learning your baseline. Keep dictating and insights will follow.");
        QCOMPARE(child<QLabel>(page, "fillerValue")->text(), "0.0");
        QVERIFY(child<Card>(page, "fillerCard")->trailingChip()->isHidden());
        QCOMPARE(child<QLabel>(page, "activeDays")->text(), "0 of 120 days");
        QCOMPARE(child<BarChart>(page, "peakChart")->values(), QList<double>(24, 0));
        const QList<HeatmapView::Cell> cells = child<HeatmapView>(page, "heatmap")->cells();
        QVERIFY(std::none_of(cells.cbegin(), cells.cend(), [](const auto &cell) { return cell.opacity > 0; }));
        // Scans every label on the page so no empty figure slips through as "nan".
        for (const QLabel *label : page.findChildren<QLabel *>())
            QVERIFY2(!label->text().contains("nan", Qt::CaseInsensitive), qPrintable(label->text()));
        QCOMPARE(child<Card>(page, "lockedCard")->trailingChip()->text(), "Learning");
    }

    // The applications card scales its bars to the busiest application; with 0 words everywhere
    // that count is 0, and every bar stays at its minimum instead of a width that is not a number.
    void appsWithoutWords()
    {
        PageRig rig;
        DictationSession silent = Dictations::make(QStringLiteral("um"), QString(), rig.now().addSecs(-600));
        // Clearing the text and setting the word count to 0 makes the busiest application's count
        // 0.
        silent.cleanedText.clear();
        silent.wordCount = 0;
        silent.appName = QStringLiteral("Terminal");
        rig.store()->save(silent);
        DashboardV2View page(rig.context());
        page.resize(1200, 900);
        QVERIFY(loaded(page));
        const QList<QWidget *> rows = page.findChildren<QWidget *>("appRow");
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0]->accessibleName(), "Terminal");
        QCOMPARE(rows[0]->findChild<QLabel *>("appWords")->text(), "0");
        // The bar stays at its 6-pixel minimum.
        QCOMPARE(rows[0]->findChild<CapsuleBar *>()->barWidth(), 6.0);
    }

    // Each application's row asks the desktop for the application's own icon; one the desktop
    // does not know, or a dictation without an identifier, keeps the placeholder.
    void appsShowTheirOwnIcons()
    {
        QTemporaryDir icons;
        const QString iconPath = icons.filePath(QStringLiteral("postbox.png"));
        // A real image file is written so the catalogue's icon path points at something the page
        // can load.
        QImage artwork(32, 32, QImage::Format_ARGB32);
        artwork.fill(Qt::darkCyan);
        QVERIFY(artwork.save(iconPath));
        PageRig rig;
        OneIconCatalog catalog(QStringLiteral("org.example.DashboardPostbox"), iconPath);
        rig.context().appCatalog = &catalog;
        const QList<std::pair<QString, QString>> apps{{"Postbox", "org.example.DashboardPostbox"},
                                                      {"Unknown", "org.example.DashboardUnknown"},
                                                      {"Bare", QString()}};
        // The words shrink by 5 before each save, so the three applications get 25, 20 and 15
        // words.
        int words = 30;
        for (const auto &[name, bundleId] : apps) {
            DictationSession session =
                Dictations::make(Dictations::padding(words -= 5), QString(), rig.now().addSecs(-600));
            session.appName = name;
            // The last application gets no identifier at all, rather than an empty one.
            if (!bundleId.isEmpty())
                session.appBundleId = bundleId;
            rig.store()->save(session);
        }
        DashboardV2View page(rig.context());
        QVERIFY(loaded(page));
        QMap<QString, bool> placeholder;
        for (const QWidget *row : page.findChildren<QWidget *>("appRow"))
            placeholder[row->accessibleName()] = row->findChild<AppIconView *>()->showsPlaceholder();
        QCOMPARE(placeholder, (QMap<QString, bool>{{"Postbox", false}, {"Unknown", true}, {"Bare", true}}));
    }

    // The metric picker's menu symbol stands after its text with room between them, in both
    // appearances; the style's own arrow used to be drawn over the text's last letter.
    void metricPickerSymbolStandsClearOfItsText_data()
    {
        QTest::addColumn<QString>("appearance");
        QTest::newRow("light") << "light";
        QTest::newRow("dark") << "dark";
    }
    void metricPickerSymbolStandsClearOfItsText()
    {
        QFETCH(QString, appearance);
        PageRig rig;
        rig.settings().setString(Settings::appearanceMode, appearance);
        MainWindowState state;
        MainView view(state, rig.context(), nullptr);
        view.resize(1240, 700);
        view.show();
        auto *page = qobject_cast<DashboardV2View *>(view.page(MainSection::dashboard));
        QTRY_VERIFY(page->isLoaded());
        auto *picker = child<QToolButton>(*page, "metricPicker");
        for (const QString &text : {QStringLiteral("Words"), QStringLiteral("Dictations")}) {
            // Action 0 of the menu is Words, and action 1 is Dictations.
            picker->menu()->actions().at(text == QLatin1String("Words") ? 0 : 1)->trigger();
            QCOMPARE(picker->text(), text);
            // Waits for the picker to settle at its new size hint after the text changes, before
            // grabbing it.
            QTRY_COMPARE(picker->size(), picker->sizeHint());
            const QList<std::pair<int, int>> runs = inkRuns(picker->grab().toImage());
            QVERIFY2(runs.size() >= 2, qPrintable(text));
            // The gap is the number of blank columns between the last two ink runs: text ending at
            // x = 40 and a symbol starting at x = 45 give 4.
            const int gap = runs.last().first - runs[runs.size() - 2].second - 1;
            QVERIFY2(gap >= 3 && gap <= 8,
                     qPrintable(QStringLiteral("%1: %2 px between text and symbol").arg(text).arg(gap)));
            // The symbol is the last, narrow run, and the text before it is whole, not cut.
            QVERIFY(runs.last().second - runs.last().first < TextButton::symbolSize);
            // The ink from the first run to the end of the text must span at least the text's
            // advance minus 4 pixels, so no letter is covered.
            QVERIFY(runs[runs.size() - 2].second - runs.first().first
                    >= picker->fontMetrics().horizontalAdvance(text) - 4);
        }
    }

    // Quick switching: several loads are under way at once, and whatever order they finish in, the
    // page ends on the period chosen last.
    void quickSwitchingEndsOnTheChosenPeriod()
    {
        PageRig rig;
        rig.seedHistory();
        DashboardV2View page(rig.context());
        page.setCalendar(Calendar(QTimeZone("UTC")));
        auto *picker = page.findChild<SegmentedControl *>(QStringLiteral("periodPicker"));
        QCOMPARE(picker->titles(), (QStringList{"Today", "7D", "30D", "Year", "All"}));
        QSignalSpy applied(&page, &DashboardV2View::dataApplied);
        QSignalSpy done(&page, &Page::loaded);
        page.reload();
        // Clicks All, Year, 30D, All, 7D, Year and finally Today, with each click starting a load
        // before the last has finished.
        for (const int index : {4, 3, 2, 4, 1, 3, 0})
            picker->segment(index)->click();
        // The chosen period changes at once, before any load returns.
        QCOMPARE(page.period(), DashboardPeriod::today);
        // One announcement once every load is back, and only the chosen period's result applied.
        QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 20000);
        // Only the last chosen period's data is applied; the six earlier results are dropped.
        QCOMPARE(applied.count(), 1);
        QCOMPARE(child<BarChart>(page, "activityChart")->values().size(), 16);
        QCOMPARE(child<Card>(page, "activityCard")->titleLabel()->text(), "Activity per hour");
    }

    // A dictation saved while the dashboard is not the page shown still reaches it.
    void savedWhileHidden()
    {
        PageRig rig;
        rig.settings().setString(Settings::appearanceMode, QStringLiteral("light"));
        MainWindowState state;
        // Opening on the history section keeps the dashboard page built but hidden.
        state.setSection(MainSection::history);
        MainView view(state, rig.context(), nullptr);
        view.show();
        auto *page = qobject_cast<DashboardV2View *>(view.page(MainSection::dashboard));
        QVERIFY(page && !page->isVisible());
        // A hidden page still loads once.
        QTRY_VERIFY(page->isLoaded());
        QCOMPARE(tile(*page, "Dictations")->valueLabel()->text(), "0");
        save(*rig.store(), {rig.now().addSecs(-60), 1234, 60000, 120});
        QSignalSpy done(page, &Page::loaded);
        // The saved-session notification is what makes the hidden page reload.
        rig.notifications().postSessionSaved();
        QVERIFY(arrived(done));
        // The word count is shown grouped with a thousands separator.
        QCOMPARE(tile(*page, "Words dictated")->valueLabel()->text(), "1,234");
        QCOMPARE(tile(*page, "Dictations")->valueLabel()->text(), "1");
    }

    // A reload also starts a tagging pass when a tagger is at hand; its end does not load again.
    void reloadTagsTopics()
    {
        PageRig rig;
        save(*rig.store(), {rig.now().addSecs(-600), 12, 5000, 140});
        TopicTagger tagger(std::make_shared<NamingModel>(), rig.context().store);
        rig.context().topicTagger = &tagger;
        {
            DashboardV2View page(rig.context());
            QSignalSpy applied(&page, &DashboardV2View::dataApplied);
            page.reload();
            // Waits until the tagger has left no untagged session among the first 25 fetched.
            QTRY_VERIFY(rig.store()->fetchUntaggedSessions(25).isEmpty());
            QThreadPool::globalInstance()->waitForDone();
            // Drains the worker threads and lets queued events run, so any second apply caused by
            // tagging would be counted.
            QTest::qWait(20);
            QCOMPARE(applied.count(), 1);
        }
        // The model's "budget review" is stored title-cased.
        QCOMPARE(rig.store()->fetchSessions(std::nullopt, std::nullopt).value(0).topic, "Budget Review");
    }

    // Without a model that answers no topic is ever named: the topics card says what topics need
    // instead of promising them shortly.
    void withoutAModelTheTopicsCardSaysWhatItNeeds_data()
    {
        QTest::addColumn<bool>("configured");
        QTest::newRow("none set up") << false;
        QTest::newRow("does not answer") << true;
    }

    void withoutAModelTheTopicsCardSaysWhatItNeeds()
    {
        QFETCH(bool, configured);
        FakeModelServer server;
        // The server accepts requests but never answers them.
        server.handler = [](const FakeModelServer::Request &) { return FakeModelServer::hanging(); };
        if (configured)
            qputenv("QUILLET_MODEL_URL", server.baseUrl().toString().toUtf8());
        else
            qunsetenv("QUILLET_MODEL_URL");
        PageRig rig;
        save(*rig.store(), {rig.now().addSecs(-600), 12, 5000, 140});
        OpenAICompatibleModel::Limits limits;
        // The availability check gives up after 300 ms, so the card's text changes quickly.
        limits.availability = std::chrono::milliseconds(300);
        TopicTagger tagger(std::make_shared<OpenAICompatibleModel>(limits), rig.context().store);
        rig.context().topicTagger = &tagger;
        DashboardV2View page(rig.context());
        const QLabel *empty = child<QLabel>(page, "topicsEmpty");
        // Before any load, the card promises topics.
        QCOMPARE(empty->text(), "Quillet is reading your sessions and will name your topics here shortly.");
        QVERIFY(loaded(page));
        QTRY_COMPARE(empty->text(), "Topics need a local language model, and none answers. Point Quillet at one with "
                                    "QUILLET_MODEL_URL, as the README says.");
        QVERIFY(empty->isVisibleTo(&page));
        // Since availability fails, no chat request is ever sent to the server.
        QVERIFY(server.chatRequests().isEmpty());
        // Unset again so the address does not reach later tests.
        qunsetenv("QUILLET_MODEL_URL");
    }

    void scoreCardStaysAsLeft()
    {
        PageRig rig;
        // Thirty days of seeded history give a real score to show.
        rig.seedHistory(30);
        {
            DashboardV2View page(rig.context());
            QVERIFY(loaded(page));
            auto *score = page.findChild<ScoreTile *>();
            auto *card = child<Card>(page, "quillDetailCard");
            QVERIFY(!card->isHidden()); // open until closed
            QCOMPARE(score->chevron()->symbol(), "chevron.up");
            QCOMPARE(score->helpBadge()->toolTip(), ScoreTile::helpText);
            QVERIFY(score->valueLabel()->text().toInt() > 0);
            const ScoreDetail *detail = page.findChild<ScoreDetail *>();
            QCOMPARE(detail->row(CommDimension::fluency)->captionLabel()->text().section(", ", 1), "weighs 19%");
            QCOMPARE(detail->row(CommDimension::vocabulary)->captionLabel()->text().section(", ", 1), "weighs 13%");
            QVERIFY(detail->bestLabel()->text().startsWith("Best this period, "));
            // Clicking the score tile closes the detail card.
            QTest::mouseClick(score, Qt::LeftButton);
            QVERIFY(card->isHidden());
            QCOMPARE(score->chevron()->symbol(), "chevron.down");
        }
        // Closing is stored in the settings, so it outlives the page.
        QVERIFY(!rig.settings().boolValue(Settings::quillDetailOpen));
        DashboardV2View again(rig.context());
        // A new page reads the stored choice and starts with the card closed.
        QVERIFY(child<Card>(again, "quillDetailCard")->isHidden());
    }

    // The metric picker redraws the same buckets with their dictation counts, and a new period
    // keeps the choice; "View all" asks for the coach page even without habits.
    void controls()
    {
        PageRig rig;
        // Two dictations within the last hour, 30 + 10 words, both land in the chart's last
        // bucket.
        save(*rig.store(), {rig.now().addSecs(-3600), 30, 60000, 100});
        save(*rig.store(), {rig.now().addSecs(-3000), 10, 60000, 100});
        DashboardV2View page(rig.context());
        page.setCalendar(Calendar(QTimeZone("UTC")));
        QVERIFY(loaded(page));
        auto *chart = child<BarChart>(page, "activityChart");
        QCOMPARE(chart->values().last(), 40.0);
        auto *metric = child<QToolButton>(page, "metricPicker");
        QCOMPARE(metric->text(), "Words");
        metric->menu()->actions().at(1)->trigger();
        QCOMPARE(metric->text(), "Dictations");
        // The same bucket redrawn as a dictation count reads 2.
        QCOMPARE(chart->values().last(), 2.0);
        QSignalSpy done(&page, &Page::loaded);
        page.setPeriod(DashboardPeriod::today);
        QVERIFY(arrived(done));
        QCOMPARE(page.chartMetric(), ChartMetric::dictations);
        // After switching to today, both dictations fall in hour 14 of the UTC day, still counted
        // as dictations.
        QCOMPARE(chart->values().at(14), 2.0);

        QSignalSpy sectionRequested(&page, &Page::sectionRequested);
        child<QToolButton>(page, "viewAll")->click();
        QCOMPARE(sectionRequested.count(), 1);
        // The request's single argument names the coach section.
        QCOMPARE(sectionRequested.first().first().value<MainSection>(), MainSection::coach);
    }
};

QTEST_MAIN(TestDashboardPage)
#include "tst_dashboard_page.moc"
