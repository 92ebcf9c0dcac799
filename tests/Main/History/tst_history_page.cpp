// The history page offscreen over a real store and real recording files: what it lists for each
// search, filter and sort, that only the newest read is shown, the selection, the row and detail
// actions, the tiles, the detail pane and the export.
#include "App/Base/Settings.h"
#include "App/Style/ApplicationAppearance.h"
#include "App/Style/Typography.h"
#include "Data/Recordings/AudioArchive.h"
#include "Data/Records/RecordId.h"
#include "Data/Store/SessionStore.h"
#include "Main/Charts/TimeSeriesChart.h"
#include "Main/History/HistoryDetailPane.h"
#include "Main/History/HistoryExport.h"
#include "Main/History/HistoryIconButton.h"
#include "Main/History/HistoryListModel.h"
#include "Main/History/HistoryRowDelegate.h"
#include "Main/History/HistoryRowGeometry.h"
#include "Main/History/HistoryTexts.h"
#include "Main/History/HistoryV2View.h"
#include "Main/Widgets/Card.h"
#include "Main/Widgets/SegmentedControl.h"
#include "Main/Widgets/Tile.h"
#include "Main/Window/MainView.h"
#include "Main/Window/MainWindowState.h"
#include "support/ContrastRatio.h"
#include "support/Dictations.h"
#include "support/PageRig.h"

#include <QAbstractButton>
#include <QAbstractItemModelTester>
#include <QClipboard>
#include <QDir>
#include <QEnterEvent>
#include <QFile>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QToolTip>

#include <memory>

using Role = HistoryListModel::Role;
using Action = HistoryRowDelegate::Action;

namespace {

// One dictation for the fixture to store. `name` is only the test's key for it in `Fixture::ids`;
// the rest becomes the stored session's text, application, optional topic (null for none), age,
// word count and star.
struct Seed
{
    const char *name;
    const char *text;
    const char *app;
    const char *topic;
    // Hours before the rig's now. For example, 2 * 24 puts "apples" two days back, which is inside
    // the 7D filter but outside today.
    int hoursAgo;
    // Stored as the word count, so the longest sort and the Words tile read this and not the text.
    // The total over the five seeds is 6 + 7 + 4 + 5 + 3 = 25.
    int words;
    bool starred;
};

// Five dictations around the rig's "now" (18 March 2026, 15:30 UTC; tests run in UTC).
const Seed seeds[] = {
    {"budget", "The budget is 50% done", "Slack", nullptr, 1, 6, true},
    {"topic", "nothing special here at all today ok", "Notes", "Budget review", 3, 7, false},
    {"apples", "We have 50 apples", "Mail", nullptr, 2 * 24, 4, false},
    {"snake", "rename to snake_case please", "Text Editor", nullptr, 10 * 24, 5, true},
    {"snakeX", "the snakeXcase file", "Terminal", "Code", 30 * 24, 3, false},
};

// Builds the five seeded dictations and a shown history page over them, and maps each seed name to
// its stored id. Tests then act and check by name instead of by id or row.
class Fixture
{
public:
    // Every seed is saved before the page exists, so the first read in `load()` lists all five,
    // newest first, with "budget" selected.
    Fixture()
    {
        for (const Seed &seed : seeds) {
            DictationSession s =
                Dictations::make(QString::fromUtf8(seed.text), QString(), rig.now().addSecs(-3600LL * seed.hoursAgo));
            s.appName = QString::fromUtf8(seed.app);
            s.topic = seed.topic ? std::optional<QString>(QString::fromUtf8(seed.topic)) : std::nullopt;
            s.wordCount = seed.words;
            s.starred = seed.starred;
            // Every seed gets the same 4000 ms duration and 90 words per minute. The detail pane
            // shows them as "4s" and "90 wpm", and the Avg WPM tile reads 90.
            s.durationMs = 4000;
            s.wordsPerMinute = 90;
            rig.store()->save(s);
            // Keyed by seed name with the id read back from `s` after the save; `listed()` maps
            // ids back to these names.
            ids.insert(QString::fromUtf8(seed.name), s.id);
        }
        // The page is created from the rig's context and declared after `rig`. Members are
        // destroyed in reverse order, so the page goes before the rig it reads from.
        page = std::make_unique<HistoryV2View>(rig.context());
        // The main window's default size (see `longNamesFit`), so the rows have the width they get
        // there.
        page->resize(1360, 860);
        page->show();
        load();
    }

    // Asks for a read and waits until it is shown.
    void load()
    {
        // The spy is created before the reload is asked for, so a `listShown` that arrives quickly
        // is still counted.
        QSignalSpy shown(page.get(), &HistoryV2View::listShown);
        page->requestReload();
        QVERIFY(shown.wait(5000));
    }

    // Waits for the read that an edit started.
    static void waitForList(QSignalSpy &shown, int count = 1) { QTRY_COMPARE_WITH_TIMEOUT(shown.count(), count, 5000); }

    // Names of the model's rows in order. An id not in `ids` falls back to the id itself, so a
    // stray row still shows up in a failing comparison.
    QStringList listed() const
    {
        QStringList names;
        for (const HistoryRow &row : page->model()->rows())
            names << ids.key(row.session.id, row.session.id);
        return names;
    }

    // The model index of a named row. If the model has no such row, `click` stops at its validity
    // check.
    QModelIndex indexOf(const QString &name) const { return page->model()->index(page->model()->rowOf(ids[name])); }

    // Clicks a row's button (or the row itself for `select`) where the delegate draws it.
    void click(const QString &name, Action action)
    {
        // A name that is not listed fails here, before any click is made.
        const QModelIndex index = indexOf(name);
        QVERIFY(index.isValid());
        // Scrolled into view first, so `visualRect` lies in the viewport and the click lands on
        // the drawn row.
        page->list()->scrollTo(index);
        const QRect row = page->list()->visualRect(index);
        // The button rect comes from the delegate's own layout, given whether the row has audio,
        // because the set of buttons changes with it.
        const QRect button = HistoryRowDelegate::actionRect(row, action, index.data(int(Role::hasAudio)).toBool());
        // For `select` the click goes 100 px left of and 20 px below the row's center instead of
        // at a button rect.
        const QPoint at = action == Action::select ? row.center() + QPoint(-100, 20) : button.center();
        // A null point would click the viewport's top-left corner, so this fails instead.
        QVERIFY(!at.isNull());
        QTest::mouseClick(page->list()->viewport(), Qt::LeftButton, {}, at);
    }

    // Finds the sort menu's entry by the raw value stored in its data and triggers it, as choosing
    // it from the menu would. A sort with no entry triggers nothing.
    void chooseSort(HistorySort sort)
    {
        for (QAction *action : page->sortButton()->menu()->actions()) {
            if (action->data().toString() == HistorySorts::rawValue(sort))
                action->trigger();
        }
    }

    // Real store and services for the page. The dialogs are fakes whose answers a test sets before
    // acting.
    PageRig rig;
    // Seed name to stored id. Tests add their own rows here, such as the typed entries in
    // `newestReadWins` and "odd" in `idThatIsNotAUuid`.
    QHash<QString, QString> ids;
    std::unique_ptr<HistoryV2View> page;
};

// Text of the value label on the tile with the given label, such as "Dictations shown".
QString tileValue(HistoryV2View &page, const QString &label)
{
    return page.tile(label)->valueLabel()->text();
}

// Whether `label` shows its whole text, or a shortened one ending in an ellipsis with the whole of
// `full` in its tooltip.
void checkFitted(QLabel *label, const QString &full)
{
    // A label narrower than its size hint was squeezed by its layout instead of fitting its text.
    QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(label->text()));
    // The shown text, ellipsis included, must fit the label's contents rect in the label's own
    // font.
    QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <= label->contentsRect().width(),
             qPrintable(label->text()));
    // A whole text needs no tooltip; a shortened one must carry the full text there.
    if (label->text() == full) {
        QVERIFY(label->toolTip().isEmpty());
    } else {
        QVERIFY2(label->text().endsWith(QChar(u'…')), qPrintable(label->text()));
        QCOMPARE(label->toolTip(), full);
    }
}

} // namespace

class TestHistoryPage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each row gives the search text, filter and sort to set from the fixture's start, and the
    // seed names expected in order.
    void listing_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<HistoryFilter>("filter");
        QTest::addColumn<HistorySort>("sort");
        QTest::addColumn<QStringList>("listed");
        const auto all = HistoryFilter::all;
        const auto newest = HistorySort::newest;
        QTest::newRow("everything") << "" << all << newest
                                    << QStringList{"budget", "topic", "apples", "snake", "snakeX"};
        QTest::newRow("oldest first") << "" << all << HistorySort::oldest
                                      << QStringList{"snakeX", "snake", "apples", "topic", "budget"};
        // Ordered by stored word count: topic 7, budget 6, snake 5, apples 4, snakeX 3.
        QTest::newRow("most words") << "" << all << HistorySort::longest
                                    << QStringList{"topic", "budget", "snake", "apples", "snakeX"};
        // "50%" lists "apples", whose text has "50" but no "%", so the percent sign matches any
        // run of characters.
        QTest::newRow("percent is a wildcard") << "50%" << all << newest << QStringList{"budget", "apples"};
        // "e_c" matches "snake_case" and also "snakeXcase" through "eXc", so the underscore
        // matches any one character.
        QTest::newRow("underscore is a wildcard") << "e_c" << all << newest << QStringList{"snake", "snakeX"};
        // "budget" matches the first seed's text and, without regard to case, the second seed's
        // topic "Budget review".
        QTest::newRow("text or topic, any case") << "budget" << all << newest << QStringList{"budget", "topic"};
        QTest::newRow("application") << "slack" << all << newest << QStringList{"budget"};
        // A single space is not trimmed away: every seed text has one, so all five are listed.
        QTest::newRow("blank is searched as typed")
            << " " << all << newest << QStringList{"budget", "topic", "apples", "snake", "snakeX"};
        // No seed text holds two spaces in a row, so nothing is listed and the empty card shows.
        QTest::newRow("two blanks") << "  " << all << newest << QStringList{};
        // Now is 15:30, so the 1 and 3 hours ago seeds fall on the same day and the 2-day-old one
        // does not.
        QTest::newRow("today") << "" << HistoryFilter::today << newest << QStringList{"budget", "topic"};
        QTest::newRow("7D") << "" << HistoryFilter::week << newest << QStringList{"budget", "topic", "apples"};
        QTest::newRow("favourites") << "" << HistoryFilter::favourites << newest << QStringList{"budget", "snake"};
        // Only "snake" and "snakeX" match, and only "snake" is starred.
        QTest::newRow("favourites and search")
            << "snake" << HistoryFilter::favourites << HistorySort::oldest << QStringList{"snake"};
        QTest::newRow("no match") << "zzz" << all << newest << QStringList{};
    }

    // Applies only the choices that differ from the fixture's start. Each one is a new read, and
    // `reads` counts them so every wait is for the total so far.
    void listing()
    {
        QFETCH(QString, query);
        QFETCH(HistoryFilter, filter);
        QFETCH(HistorySort, sort);
        QFETCH(QStringList, listed);
        Fixture f;
        QSignalSpy shown(f.page.get(), &HistoryV2View::listShown);
        int reads = 0;
        if (!query.isEmpty()) {
            f.page->searchField()->setText(query);
            Fixture::waitForList(shown, ++reads);
        }
        if (filter != HistoryFilter::all) {
            f.page->filterControl()->segment(int(HistoryFilters::allCases().indexOf(filter)))->click();
            Fixture::waitForList(shown, ++reads);
        }
        if (sort != HistorySort::newest) {
            f.chooseSort(sort);
            Fixture::waitForList(shown, ++reads);
            // The sort button's text follows the choice.
            QCOMPARE(f.page->sortButton()->text(), HistoryTexts::sortLabel(sort));
        }
        QCOMPARE(f.listed(), listed);
        QCOMPARE(tileValue(*f.page, QStringLiteral("Dictations shown")), QString::number(listed.size()));
        // The empty card is shown exactly when nothing is listed.
        QCOMPARE(f.page->emptyCard()->isVisible(), listed.isEmpty());
        // The first read selected the newest; it stays selected while listed.
        const QString selected = listed.contains(QStringLiteral("budget")) ? QStringLiteral("budget")
                                 : listed.isEmpty()                        ? QString()
                                                                           : listed.first();
        QCOMPARE(f.page->selectedId(), f.ids.value(selected));
    }

    // Choosing the current sort or filter again reads nothing.
    void sameChoiceDoesNotReload()
    {
        // Both choices repeat the fixture's start, newest and all.
        Fixture f;
        QSignalSpy shown(f.page.get(), &HistoryV2View::listShown);
        f.chooseSort(HistorySort::newest);
        f.page->filterControl()->segment(int(HistoryFilters::allCases().indexOf(HistoryFilter::all)))->click();
        // Gives any read that was started time to come back, so a count of 0 means none was
        // started.
        QTest::qWait(100);
        QCOMPARE(shown.count(), 0);
    }

    // Each keystroke reads again; reads that a newer one overtook are never shown.
    void newestReadWins()
    {
        Fixture f;
        // These three are saved without a reload, so the list only changes through the searches
        // below.
        for (const char *text : {"a first match", "ab second", "abc third"}) {
            DictationSession s = Dictations::make(QString::fromLatin1(text), QString(), f.rig.now());
            f.rig.store()->save(s);
            f.ids.insert(QString::fromLatin1(text), s.id);
        }
        QSignalSpy shown(f.page.get(), &HistoryV2View::listShown);
        // Three edits before any read can come back, as when typing quickly.
        for (const QString &typed : {QStringLiteral("a"), QStringLiteral("ab"), QStringLiteral("abc")})
            f.page->searchField()->setText(typed);
        // Only the last read should be shown, so the first `listShown` must already hold the "abc"
        // result.
        QVERIFY(shown.wait(5000));
        // Waits long enough for an overtaken read to arrive, so a second emission would be caught.
        QTest::qWait(200);
        QCOMPARE(shown.count(), 1);
        // "abc" matches only "abc third". The other two contain "a" and "ab" but not "abc".
        QCOMPARE(f.listed(), QStringList{"abc third"});
    }

    // In the main window, a saved dictation shows in the list while another page is shown.
    void savedDictationAppearsWhileHidden()
    {
        PageRig rig;
        MainWindowState state;
        // The dashboard is the shown section, so the history page exists in the view but stays
        // hidden.
        state.setSection(MainSection::dashboard);
        MainView view(state, rig.context(), nullptr);
        auto *page = qobject_cast<HistoryV2View *>(view.page(MainSection::history));
        QVERIFY(page);
        QSignalSpy shown(page, &HistoryV2View::listShown);
        view.resize(1360, 860);
        view.show();
        // The first read runs when the view is shown, although the history page itself is not
        // visible. The store is empty, so it lists nothing.
        QVERIFY(shown.wait(5000));
        QCOMPARE(page->model()->rowCount(), 0);
        QVERIFY(!page->isVisible());

        const DictationSession saved = Dictations::make(QStringLiteral("just saved"), QString(), rig.now());
        rig.store()->save(saved);
        // The saved notification, not the page becoming visible, starts the second read; the page
        // is still hidden when the row appears.
        rig.notifications().postSessionSaved();
        QVERIFY(shown.wait(5000));
        QCOMPARE(page->model()->rowCount(), 1);
        // With nothing selected before, the new only row becomes the selection.
        QCOMPARE(page->selectedId(), saved.id);
    }

    void emptyStates_data()
    {
        QTest::addColumn<bool>("storeOpen");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("message");
        // With no search the message speaks of the filter; with a search it speaks of the search.
        // A closed store shows the same message as an empty one.
        QTest::newRow("empty store") << true << ""
                                     << "No dictations match this filter yet.";
        QTest::newRow("empty store, searched") << true << "x"
                                               << "Nothing matches that search.";
        QTest::newRow("no store") << false << ""
                                  << "No dictations match this filter yet.";
    }

    void emptyStates()
    {
        QFETCH(bool, storeOpen);
        QFETCH(QString, query);
        QFETCH(QString, message);
        PageRig rig;
        // The page is built over a closed store, and its read must still finish and show the empty
        // state.
        if (!storeOpen)
            rig.closeStore();
        HistoryV2View page(rig.context());
        page.resize(1240, 700);
        page.show();
        QSignalSpy shown(&page, &HistoryV2View::listShown);
        QSignalSpy trend(&page, &HistoryV2View::trendShown);
        page.requestReload();
        QVERIFY(shown.wait(5000));
        if (!query.isEmpty()) {
            page.searchField()->setText(query);
            // The fixed count of 2 is the first read plus the search's read.
            QTRY_COMPARE(shown.count(), 2);
        }
        QVERIFY(page.emptyCard()->isVisible());
        QCOMPARE(page.emptyCard()->titleLabel()->text(), QStringLiteral("Nothing here"));
        QCOMPARE(page.emptyMessage()->text(), message);
        // The card is as tall as its title and message, the message right under the title.
        QCoreApplication::sendPostedEvents();
        QCOMPARE(page.emptyCard()->height(), page.emptyCard()->sizeHint().height());
        // The card stays small against the detail pane's parent instead of stretching to fill it.
        QVERIFY(page.emptyCard()->height() < page.detail()->parentWidget()->height() / 4);
        const QRect titleArea = page.emptyCard()->titleLabel()->geometry();
        QVERIFY(page.emptyMessage()->geometry().top() - titleArea.bottom() <= Card::spacing + 4);
        QVERIFY(page.detail()->placeholder()->isVisible());
        QCOMPARE(tileValue(page, QStringLiteral("Dictations shown")), QStringLiteral("0"));
        QCOMPARE(tileValue(page, QStringLiteral("Words")), QStringLiteral("0"));
        QCOMPARE(tileValue(page, QStringLiteral("Avg WPM")), QStringLiteral("0"));
        QCOMPARE(tileValue(page, QStringLiteral("Fillers / 100 words")), QStringLiteral("0.0"));
        // `trendShown` may already have fired during the first read, so either one emission or a
        // wait for it is accepted.
        QVERIFY(trend.count() == 1 || trend.wait(5000));
        // With nothing stored, the first trend series has no points. `value(0)` gives an empty
        // series if the chart has none.
        QVERIFY(page.detail()->trendChart()->series().value(0).points.isEmpty());
    }

    // Whatever the names, a row's texts stay inside the row and clear of its buttons, and the detail
    // card's title and topic stay whole or end in an ellipsis; what is shortened is whole in a
    // tooltip. In the main window at its smallest and its default size.
    void longNamesFit_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QString>("app");
        QTest::addColumn<QString>("topic");
        QTest::addColumn<bool>("whole");
        const QString longApp = QStringLiteral("Extraordinarily Long Application Name of a Suite, Enterprise Edition");
        const QString longTopic = QStringLiteral("Quarterly budget review and planning for the next financial year");
        const QString arabic = QStringLiteral("تطبيق الملاحظات اليومية الطويل جدا للاختبار والمراجعة");
        const QString hebrew = QStringLiteral("יישום הערות ארוך מאוד לבדיקה של שורות ארוכות במיוחד");
        const QString emojiApp = QStringLiteral("🚀 Launch Pad 🎉🎉 Studio Deluxe 🧪🧪🧪 Nightly Build");
        const QString emojiTopic = QStringLiteral("🎯🎯 Goals and targets for the coming year 🎯🎯🎯");
        // Each case runs at the smallest (1240 × 700) and the default (1360 × 860) window sizes,
        // named by size in the row tag.
        for (const QSize &size : {QSize(1240, 700), QSize(1360, 860)}) {
            const QByteArray at = QByteArray::number(size.width()) + "x" + QByteArray::number(size.height()) + ", ";
            // Only these short names are expected to appear unshortened; every other case may be
            // cut.
            QTest::newRow(QByteArray(at + "short names").constData()) << size << "Slack"
                                                                      << "Work" << true;
            QTest::newRow(QByteArray(at + "long application").constData()) << size << longApp << QString() << false;
            QTest::newRow(QByteArray(at + "long application and topic").constData())
                << size << longApp << longTopic << false;
            QTest::newRow(QByteArray(at + "right-to-left application and topic").constData())
                << size << arabic << hebrew << false;
            QTest::newRow(QByteArray(at + "emoji application and topic").constData())
                << size << emojiApp << emojiTopic << false;
            // A line break in an application name is compared against the simplified name, in
            // which it becomes a space.
            QTest::newRow(QByteArray(at + "line break in a name").constData())
                << size << QStringLiteral("Two\nLines") << QString() << false;
        }
    }

    void longNamesFit()
    {
        QFETCH(QSize, window);
        QFETCH(QString, app);
        QFETCH(QString, topic);
        QFETCH(bool, whole);
        PageRig rig;
        DictationSession s = Dictations::make(QStringLiteral("A dictation whose row shows long names and a text long "
                                                             "enough to take both of its lines and then some more."),
                                              QString(), rig.now().addSecs(-60));
        s.appName = app;
        s.topic = topic.isEmpty() ? std::nullopt : std::optional<QString>(topic);
        rig.store()->save(s);
        // Seeded after the save, so the first read already finds the recording and gives the row
        // its playback button.
        PageRig::seedRecording(s.id, 1.0); // four buttons: the least room for the names
        MainWindowState state;
        state.setSection(MainSection::history);
        MainView view(state, rig.context(), nullptr);
        auto *page = qobject_cast<HistoryV2View *>(view.page(MainSection::history));
        QSignalSpy shown(page, &HistoryV2View::listShown);
        view.resize(window);
        view.show();
        // The history section is shown from the start, so showing the view triggers the read that
        // is waited for here.
        QVERIFY(shown.wait(5000));
        QCoreApplication::sendPostedEvents();

        QListView *list = page->list();
        const QModelIndex index = page->model()->index(0);
        const QRect row = list->visualRect(index);
        QVERIFY(list->viewport()->rect().contains(row));
        // The delegate's layout for the row, computed the same way it paints, so the rects checked
        // are the drawn ones.
        const HistoryRowDelegate::Layout parts = HistoryRowDelegate::layout(row, index);
        QCOMPARE(parts.buttons.size(), 4);
        QVERIFY(!parts.app.rect.isEmpty());
        QVERIFY(!parts.date.rect.isEmpty());
        QCOMPARE(parts.topic.rect.isEmpty(), topic.isEmpty());
        // The full app text is the simplified name; for "Two\nLines" that is "Two Lines".
        QCOMPARE(parts.app.full, app.simplified());
        QCOMPARE(parts.measures.size(), 3);
        if (whole) {
            QCOMPARE(parts.app.shown, app);
            QCOMPARE(parts.topic.shown, topic);
        }
        // Each text is measured in the font the delegate draws it with: medium caption2 for the
        // app and topic chips, caption2 for the date and measures, callout for the body.
        const QFont chipFont = Typography::font(TextStyle::caption2, QFont::Medium);
        const QFont small = Typography::font(TextStyle::caption2);
        QList<std::pair<HistoryRowDelegate::Text, QFont>> texts{{parts.app, chipFont}, {parts.date, small}};
        if (!topic.isEmpty())
            texts.append({parts.topic, chipFont});
        for (const HistoryRowDelegate::Text &line : parts.body)
            texts.append({line, Typography::font(TextStyle::callout)});
        for (const HistoryRowDelegate::Text &measure : parts.measures)
            texts.append({measure, small});
        // The row's padded interior; every text must lie inside it.
        const QRect inside = row.adjusted(HistoryRowGeometry::pad, HistoryRowGeometry::pad, -HistoryRowGeometry::pad,
                                          -HistoryRowGeometry::pad);
        for (const auto &[text, font] : texts) {
            QVERIFY2(inside.contains(text.rect), qPrintable(text.shown));
            for (const QRect &button : parts.buttons)
                QVERIFY2(!text.rect.intersects(button), qPrintable(text.shown));
            // The shown text, ellipsis included, must fit its rect in its own font.
            QVERIFY2(QFontMetrics(font).horizontalAdvance(text.shown) <= text.rect.width(), qPrintable(text.shown));
            if (text.shown == text.full)
                continue;
            QVERIFY2(text.shown.endsWith(QChar(u'…')), qPrintable(text.shown));
        }
        // Each shortened name is whole in the tooltip over it.
        for (const HistoryRowDelegate::Text &name : {parts.app, parts.topic}) {
            if (name.shown == name.full)
                continue;
            const QPoint at = name.rect.center();
            // A tooltip help event at the name's center, as hovering the viewport there would
            // send.
            QHelpEvent help(QEvent::ToolTip, at, list->viewport()->mapToGlobal(at));
            QCoreApplication::sendEvent(list->viewport(), &help);
            // Retried until the tooltip text matches, in case it is not set at once.
            QTRY_COMPARE(QToolTip::text(), name.full);
            // Hidden so the next name's check starts with no tooltip up.
            QToolTip::hideText();
        }

        HistoryDetailPane *pane = page->detail();
        QLabel *title = pane->textCard()->titleLabel();
        QLabel *chip = pane->textCard()->trailingChip();
        // The detail card's title is the app name, simplified as in the row.
        checkFitted(title, app.simplified());
        if (!topic.isEmpty()) {
            checkFitted(chip, topic);
            // The title ends left of the topic chip, so the two never overlap.
            QVERIFY(title->geometry().right() < chip->geometry().left());
            checkFitted(pane->metricValue(QStringLiteral("Topic")), topic);
        }
        // Only the short names must show unchanged in the title.
        if (whole)
            QCOMPARE(title->text(), app);
    }

    // The selection stays while listed, moves to the first row otherwise, and the pane follows it.
    void selection()
    {
        Fixture f;
        // Checks the model's consistency through every reset and change for the rest of the test,
        // reporting through QtTest.
        QAbstractItemModelTester tester(f.page->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(f.page->selectedId(), f.ids["budget"]);
        QVERIFY(f.page->model()->index(0).data(int(Role::selected)).toBool());
        f.click(QStringLiteral("apples"), Action::select);
        QCOMPARE(f.page->selectedId(), f.ids["apples"]);
        QVERIFY(f.indexOf(QStringLiteral("apples")).data(int(Role::selected)).toBool());
        QVERIFY(!f.indexOf(QStringLiteral("budget")).data(int(Role::selected)).toBool());
        // The pane shows the selected row, and its title is the app of "apples".
        QCOMPARE(f.page->detail()->textCard()->titleLabel()->text(), QStringLiteral("Mail"));

        QSignalSpy shown(f.page.get(), &HistoryV2View::listShown);
        // "50" lists budget and apples, so the selection on apples is kept.
        f.page->searchField()->setText(QStringLiteral("50"));
        Fixture::waitForList(shown, 1);
        QCOMPARE(f.page->selectedId(), f.ids["apples"]); // still listed
        // "snake" lists snake and snakeX; apples is gone, so the selection moves to the first
        // listed, snake.
        f.page->searchField()->setText(QStringLiteral("snake"));
        Fixture::waitForList(shown, 2);
        QCOMPARE(f.page->selectedId(), f.ids["snake"]); // gone: the first listed
        // An empty list clears the selection and the pane shows its placeholder.
        f.page->searchField()->setText(QStringLiteral("zzz"));
        Fixture::waitForList(shown, 3);
        QCOMPARE(f.page->selectedId(), QString());
        QVERIFY(f.page->detail()->placeholder()->isVisible());
    }

    void detailPane()
    {
        Fixture f;
        HistoryDetailPane *pane = f.page->detail();
        f.click(QStringLiteral("snakeX"), Action::select);
        QCOMPARE(pane->textCard()->titleLabel()->text(), QStringLiteral("Terminal"));
        QCOMPARE(pane->textCard()->trailingChip()->text(), QStringLiteral("Code"));
        // The date line is formatted from 30 days before now, the same as the seed's 30 × 24
        // hours.
        QCOMPARE(pane->findChild<QLabel *>(QStringLiteral("detailDate"))->text(),
                 HistoryTexts::longDate(f.rig.now().addDays(-30)));
        QCOMPARE(pane->findChild<QLabel *>(QStringLiteral("rawText"))->text(), QStringLiteral("the snakeXcase file"));
        QCOMPARE(pane->metricValue(QStringLiteral("Words"))->text(), QStringLiteral("3"));
        // Built from the seed's 4000 ms duration and 90 words per minute.
        QCOMPARE(pane->metricValue(QStringLiteral("Duration"))->text(), QStringLiteral("4s"));
        QCOMPARE(pane->metricValue(QStringLiteral("Pace"))->text(), QStringLiteral("90 wpm"));
        QCOMPARE(pane->metricValue(QStringLiteral("Fillers removed"))->text(), QStringLiteral("0"));
        QCOMPARE(pane->metricValue(QStringLiteral("Topic"))->text(), QStringLiteral("Code"));
        // No recording was seeded for this row, so the recording card is hidden.
        QVERIFY(!pane->recordingCard()->isVisible());
        f.click(QStringLiteral("apples"), Action::select);
        // Without a topic the pane has no Topic metric at all, not an empty one, and the chip is
        // empty.
        QCOMPARE(pane->metricValue(QStringLiteral("Topic")), nullptr);
        QCOMPARE(pane->textCard()->trailingChip()->text(), QString());
    }

    // Star and delete act on the store and on the recording file; a delete asks first.
    void starAndDelete()
    {
        Fixture f;
        // The recording is added after the fixture's first read, so `load()` reads again for the
        // row to report audio.
        const QString file = PageRig::seedRecording(f.ids["apples"], 1.0);
        QVERIFY(QFile::exists(file));
        f.load();
        QVERIFY(f.indexOf(QStringLiteral("apples")).data(int(Role::hasAudio)).toBool());
        QVERIFY(!f.indexOf(QStringLiteral("budget")).data(int(Role::hasAudio)).toBool());

        QSignalSpy shown(f.page.get(), &HistoryV2View::listShown);
        f.click(QStringLiteral("apples"), Action::star);
        // Starring stores the change and starts a new read of the list.
        Fixture::waitForList(shown, 1);
        QVERIFY(f.indexOf(QStringLiteral("apples")).data(int(Role::starred)).toBool());
        // Looks a dictation up in the store itself, up to 100 newest with no search or filter, and
        // gives nothing if it is absent.
        const auto stored = [&](const QString &name) {
            for (const DictationSession &s :
                 f.rig.store()->fetchSessions(std::nullopt, std::nullopt, false, HistorySort::newest, 100)) {
                if (s.id == f.ids[name])
                    return std::optional<DictationSession>(s);
            }
            return std::optional<DictationSession>();
        };
        QVERIFY(stored(QStringLiteral("apples"))->starred);

        // With the dialog declined, nothing is deleted: both the stored dictation and its
        // recording file remain.
        f.rig.dialogs().confirmAnswer = false; // "Keep it", Escape or closing the dialog
        f.click(QStringLiteral("apples"), Action::remove);
        QCOMPARE(f.rig.dialogs().asked(FakeDialogs::Kind::confirm).size(), 1);
        const FakeDialogs::Request asked = f.rig.dialogs().asked(FakeDialogs::Kind::confirm).first();
        QCOMPARE(asked.title, QStringLiteral("Delete this dictation?"));
        QCOMPARE(asked.text,
                 QStringLiteral("It removes the text and its recording from your history. It cannot be undone."));
        QCOMPARE(asked.confirmText, QStringLiteral("Delete"));
        QCOMPARE(asked.cancelText, QStringLiteral("Keep it"));
        QVERIFY(asked.destructive);
        QVERIFY(stored(QStringLiteral("apples")));
        QVERIFY(QFile::exists(file));

        // Selecting "apples" makes the deleted row the selected one, so the check below sees the
        // selection move to the first listed row, "budget".
        f.click(QStringLiteral("apples"), Action::select);
        f.rig.dialogs().confirmAnswer = true;
        f.click(QStringLiteral("apples"), Action::remove);
        Fixture::waitForList(shown, 2);
        QVERIFY(!stored(QStringLiteral("apples")));
        // Deleting removes the recording file as well as the stored dictation.
        QVERIFY(!QFile::exists(file));
        QCOMPARE(f.page->selectedId(), f.ids["budget"]);
        QCOMPARE(f.listed(), (QStringList{"budget", "topic", "snake", "snakeX"}));
    }

    // An id that is not a UUID (a restored database may hold one) never reaches a file path: the
    // row offers no playback, and deleting it removes the row but no file.
    void idThatIsNotAUuid()
    {
        Fixture f;
        DictationSession odd = Dictations::make(QStringLiteral("odd one"), QString(), f.rig.now());
        odd.id = QStringLiteral("..%2Fquillet");
        f.rig.store()->save(odd);
        // The directory where recordings are kept, found from the path a freshly made id would
        // get.
        const QString folder = QFileInfo(AudioArchive::fileURL(RecordId::make())).absolutePath();
        // A file named from the odd id in that directory, so a file is there if the id were turned
        // into a path.
        QFile decoy(QDir(folder).filePath(odd.id + QStringLiteral(".caf")));
        QVERIFY(decoy.open(QIODevice::WriteOnly));
        decoy.write("not audio");
        decoy.close();
        f.ids.insert(QStringLiteral("odd"), odd.id);
        f.load();
        const QModelIndex index = f.indexOf(QStringLiteral("odd"));
        // No playback is offered, although a file named after the id exists.
        QVERIFY(!index.data(int(Role::hasAudio)).toBool());
        // The delegate lays out no play button for a row without audio.
        QVERIFY(HistoryRowDelegate::actionRect(f.page->list()->visualRect(index), Action::play, false).isEmpty());

        QSignalSpy shown(f.page.get(), &HistoryV2View::listShown);
        f.rig.dialogs().confirmAnswer = true;
        f.click(QStringLiteral("odd"), Action::remove);
        Fixture::waitForList(shown, 1);
        QCOMPARE(f.page->model()->rowOf(odd.id), -1);
        // Deleting the row leaves the file in place; it is then removed so nothing is left in the
        // recordings folder.
        QVERIFY(decoy.exists());
        decoy.remove();
    }

    // One mark at a time, for its own span: an earlier copy's time running out leaves a later
    // mark alone. The page's clock is the test's, so no real time passes.
    void copyMark()
    {
        Fixture f;
        QList<QPair<int, std::function<void()>>> timers;
        // The page's delayed calls go into `timers` instead of running, so the test chooses when
        // each span ends.
        f.page->runAfter = [&timers](int ms, std::function<void()> done) { timers.append({ms, std::move(done)}); };
        const auto marked = [&f](const char *name) {
            return f.indexOf(QString::fromLatin1(name)).data(int(Role::copied)).toBool();
        };
        f.click(QStringLiteral("apples"), Action::copy);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("We have 50 apples"));
        QVERIFY(marked("apples"));
        QCOMPARE(timers.size(), 1);
        // A copy schedules its mark to clear after 1400 ms.
        QCOMPARE(timers[0].first, 1400);

        f.click(QStringLiteral("budget"), Action::copy);
        // A second copy moves the mark at once, without waiting for the first span to end.
        QVERIFY(!marked("apples"));
        QVERIFY(marked("budget"));
        // The detail pane's third icon button shows the copied state for the selected row.
        QCOMPARE(f.page->detail()->findChildren<HistoryIconButton *>().at(2)->symbol(),
                 QStringLiteral("checkmark.circle.fill")); // budget is selected
        QCOMPARE(timers.size(), 2);
        // The first span ending must not clear the mark that the second copy set.
        timers[0].second(); // the first copy's time runs out
        QVERIFY(marked("budget"));
        QCOMPARE(f.page->detail()->findChildren<HistoryIconButton *>().at(2)->symbol(),
                 QStringLiteral("checkmark.circle.fill"));
        // Only the second copy's own span clears its mark, and the pane's button returns to its
        // copy symbol.
        timers[1].second();
        QVERIFY(!marked("budget"));
        QVERIFY(!marked("apples"));
        QCOMPARE(f.page->detail()->findChildren<HistoryIconButton *>().at(2)->symbol(), QStringLiteral("doc.on.doc"));
    }

    void tiles()
    {
        Fixture f;
        QCOMPARE(tileValue(*f.page, QStringLiteral("Dictations shown")), QStringLiteral("5"));
        // 25 is the sum of the seeds' word counts, 6 + 7 + 4 + 5 + 3; the Avg WPM of 90 is each
        // seed's 90.
        QCOMPARE(tileValue(*f.page, QStringLiteral("Words")), QStringLiteral("25"));
        QCOMPARE(tileValue(*f.page, QStringLiteral("Avg WPM")), QStringLiteral("90"));
        QCOMPARE(tileValue(*f.page, QStringLiteral("Fillers / 100 words")), QStringLiteral("0.0"));
    }

    // The trend covers every stored dictation of the last 14 days, whatever is searched, and keeps
    // what it showed when the page appeared.
    void fillerTrend()
    {
        PageRig rig;
        // Seeds 30 days of history and returns how many dictations it stored; more than 20 gives
        // the trend enough days to fill.
        QVERIFY(rig.seedHistory(30) > 20);
        HistoryV2View page(rig.context());
        page.resize(1360, 860);
        page.show();
        QSignalSpy trend(&page, &HistoryV2View::trendShown);
        page.requestReload();
        QVERIFY(trend.wait(5000));
        QCOMPARE(page.detail()->trendChart()->series().size(), 1);
        const QList<TimeSeriesChart::Point> values = page.detail()->trendChart()->series().first().points;
        // At most one point per day over the 14 days.
        QVERIFY(!values.isEmpty() && values.size() <= 14);
        for (const TimeSeriesChart::Point &v : values) {
            QVERIFY(v.date >= rig.now().addDays(-14));
            QVERIFY(v.value >= 0 && v.value < 100);
        }
        // A search that matches nothing, followed by a reload, must not redraw the trend.
        page.searchField()->setText(QStringLiteral("zzz"));
        page.requestReload();
        QTest::qWait(200);
        // Still the one emission from when the page appeared, so the trend was neither read again
        // nor emptied.
        QCOMPARE(trend.count(), 1);
    }

    // The file holds the listed dictations as the page lists them; cancelling writes nothing.
    void exportListed()
    {
        Fixture f;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("export.md"));
        // An empty save answer is the user cancelling the chooser.
        f.rig.dialogs().saveAnswer = QString();
        f.page->exportButton()->click();
        QCOMPARE(f.rig.dialogs().asked(FakeDialogs::Kind::saveFile).first().place,
                 QDir::home().filePath(QStringLiteral("Quillet History.md")));
        QVERIFY(!QFile::exists(path));

        QSignalSpy shown(f.page.get(), &HistoryV2View::listShown);
        f.page->searchField()->setText(QStringLiteral("50"));
        // The export writes what is listed, so "50" narrows it to budget and apples.
        Fixture::waitForList(shown, 1);
        f.rig.dialogs().saveAnswer = path;
        f.page->exportButton()->click();
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString budget = HistoryTexts::longDate(f.rig.now().addSecs(-3600));
        const QString apples = HistoryTexts::longDate(f.rig.now().addDays(-2));
        // A title line, then one section per listed dictation, newest first: a heading with its
        // long date and app, a blank line, then its text.
        QCOMPARE(file.readAll(), QString(QStringLiteral("# Quillet History\n\n## ") + budget
                                         + QStringLiteral(", Slack\n\nThe budget is 50% done\n\n## ") + apples
                                         + QStringLiteral(", Mail\n\nWe have 50 apples\n"))
                                     .toUtf8());
        file.close();

        // `saveAnswer` still holds `path`, so this export overwrites the same file.
        f.page->searchField()->setText(QStringLiteral("zzz"));
        Fixture::waitForList(shown, 2);
        f.page->exportButton()->click();
        QVERIFY(file.open(QIODevice::ReadOnly));
        // With nothing listed, only the title line is written.
        QCOMPARE(file.readAll(), QByteArray("# Quillet History\n"));
        // The chooser comes back to the folder last exported to, proposing the name there.
        QCOMPARE(f.rig.dialogs().asked(FakeDialogs::Kind::saveFile).last().place,
                 dir.filePath(QStringLiteral("Quillet History.md")));
    }

    // In the dark appearance the sort button keeps its dark face and readable text while the
    // pointer is over it and after a choice from its menu.
    void controlsKeepTheirFaceInDark()
    {
        Fixture f;
        // Dark mode is stored before the appearance object is built from the settings, so the page
        // is painted dark.
        f.rig.settings().setString(Settings::appearanceMode, QStringLiteral("dark"));
        const ApplicationAppearance appearance(f.rig.settings(), nullptr);
        QToolButton *sort = f.page->sortButton();
        const auto check = [sort](const char *when) {
            // Grabs the button as painted and averages each pixel's lightness on a 0 to 255 scale;
            // under 100 counts as a dark face.
            const QImage image = sort->grab().toImage();
            qint64 sum = 0;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x)
                    sum += image.pixelColor(x, y).lightness();
            }
            const int mean = int(sum / (image.width() * image.height()));
            QVERIFY2(mean < 100, qPrintable(QStringLiteral("%1: a light face (%2)").arg(when).arg(mean)));
            // The face colour is sampled 2 px in from the left edge at half height. The text must
            // reach a 4.5:1 contrast against it somewhere in the image, the WCAG level for normal
            // text.
            const QColor face = image.pixelColor(2, image.height() / 2);
            const double text = ContrastRatio::strongestIn(image, image.rect(), face);
            QVERIFY2(text >= 4.5, qPrintable(QStringLiteral("%1: text at %2:1").arg(when).arg(text)));
        };
        check("at rest");
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), sort->mapToGlobal(QPointF(5, 5)));
        QCoreApplication::sendEvent(sort, &enter);
        // Marked as under the mouse by hand, in addition to the synthetic enter event, so it is
        // painted as hovered.
        sort->setAttribute(Qt::WA_UnderMouse, true);
        check("hovered");
        sort->setDown(true);
        check("pressed");
        sort->setDown(false);
        f.chooseSort(HistorySort::longest);
        check("after choosing");
        // The button's text follows the choice, which is the label of the longest sort.
        QCOMPARE(sort->text(), QStringLiteral("Most words"));
    }
};

// Creates the application and runs every private slot as a test, each `_data` function first
// feeding its rows.
QTEST_MAIN(TestHistoryPage)
#include "tst_history_page.moc"
