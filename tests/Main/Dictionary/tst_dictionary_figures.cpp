/*
 * Tests the pure helpers behind the dictionary page without any widgets: filtering and searching
 * terms, the usage line for a term, relative time text, the tile counts and parsing a stored
 * filter name. Most tests are data-driven, so a `_data` slot supplies rows that the matching slot
 * reads with QFETCH. Every helper that needs the time is given the fixed `now`, so texts like
 * "yesterday" do not depend on the real clock.
 */
#include "Main/Dictionary/DictionaryFigures.h"

#include <QTest>

namespace {

// The fixed reference instant, in UTC. It is passed as "now" to every time-dependent helper, and
// every date in the rows is an offset from it.
const QDateTime now(QDate(2026, 3, 18), QTime(15, 30), Qt::UTC);

// Builds a term from the arguments. By default it has no replacement, zero uses and no last use.
DictionaryTerm entry(const QString &term, const std::optional<QString> &replacement = std::nullopt, qint64 uses = 0,
                     const std::optional<QDateTime> &lastUsed = std::nullopt)
{
    // The term text fills both of the first two fields, the added time is `now`, and the source is
    // "manual".
    return DictionaryTerm{term, term, replacement, now, QStringLiteral("manual"), uses, lastUsed};
}

// Reduces terms to their term strings, in order, so results compare as a QStringList.
QStringList termsOf(const QList<DictionaryTerm> &terms)
{
    QStringList out;
    for (const DictionaryTerm &t : terms)
        out.append(t.term);
    return out;
}

} // namespace

// Registers these types with Qt's metatype system so QTest columns and QFETCH can carry them.
Q_DECLARE_METATYPE(DictionaryFilter)
Q_DECLARE_METATYPE(std::optional<QDateTime>)

// The dictionary page's figures without widgets: filter and search, usage lines, tiles.
class TestDictionaryFigures : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The spelling filter takes entries with no replacement and entries with an empty one
    // (Kubernetes uses QString()). Searching ignores case and also looks inside replacements, so a
    // single space matches only "New York".
    void visibleTerms_data()
    {
        QTest::addColumn<DictionaryFilter>("filter");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("terms");
        QTest::newRow("all, store order")
            << DictionaryFilter::all << "" << QStringList{"Anna", "gif", "Kubernetes", "NYC"};
        QTest::newRow("spelling: none or empty")
            << DictionaryFilter::spelling << "" << QStringList{"Anna", "Kubernetes"};
        QTest::newRow("replacements") << DictionaryFilter::replacements << "" << QStringList{"gif", "NYC"};
        QTest::newRow("found in the replacement, case ignored")
            << DictionaryFilter::all << "new YORK" << QStringList{"NYC"};
        // "york" matches only NYC through its replacement, and the spelling filter then drops NYC,
        // so nothing remains.
        QTest::newRow("search and filter") << DictionaryFilter::spelling << "york" << QStringList{};
        QTest::newRow("spaces are searched as typed") << DictionaryFilter::all << " " << QStringList{"NYC"};
    }

    void visibleTerms()
    {
        QFETCH(DictionaryFilter, filter);
        QFETCH(QString, query);
        QFETCH(QStringList, terms);
        // The entries are in store order Anna, gif, Kubernetes, NYC, and every expected list keeps
        // that order.
        const QList<DictionaryTerm> all{entry("Anna"), entry("gif", "GIF"), entry("Kubernetes", QString()),
                                        entry("NYC", "New York")};
        QCOMPARE(termsOf(DictionaryFigures::visibleTerms(all, filter, query)), terms);
    }

    // A usage line needs both a positive count and a last-use date; with either missing it reads
    // "Not used yet". Counts are printed without digit grouping, so 1234 stays "1234".
    void usageLine_data()
    {
        QTest::addColumn<qint64>("uses");
        QTest::addColumn<std::optional<QDateTime>>("lastUsed");
        QTest::addColumn<QString>("line");
        QTest::newRow("once") << qint64(1) << std::optional(now.addDays(-1)) << "Used 1 time, last yesterday";
        QTest::newRow("four times") << qint64(4) << std::optional(now.addDays(-3)) << "Used 4 times, last 3 days ago";
        QTest::newRow("no grouping") << qint64(1234) << std::optional(now.addSecs(-300))
                                     << "Used 1234 times, last 5 minutes ago";
        QTest::newRow("count without date") << qint64(3) << std::optional<QDateTime>() << "Not used yet";
        QTest::newRow("date without count") << qint64(0) << std::optional(now.addDays(-2)) << "Not used yet";
    }

    void usageLine()
    {
        QFETCH(qint64, uses);
        QFETCH(std::optional<QDateTime>, lastUsed);
        QFETCH(QString, line);
        QCOMPARE(DictionaryFigures::usageLine(entry("x", std::nullopt, uses, lastUsed), now), line);
    }

    // Times in the future clamp to "now". Ten days gives "last week" rather than a day count.
    // Larger spans step up: 21 days gives 3 weeks, 150 days gives 5 months, 800 days gives 2
    // years.
    void relativeText_data()
    {
        QTest::addColumn<qint64>("secondsBefore");
        QTest::addColumn<QString>("text");
        QTest::newRow("this second") << qint64(0) << "now";
        QTest::newRow("seconds, not now") << qint64(10) << "10 seconds ago";
        QTest::newRow("one second") << qint64(1) << "1 second ago";
        QTest::newRow("under a minute") << qint64(59) << "59 seconds ago";
        QTest::newRow("a minute") << qint64(60) << "1 minute ago";
        QTest::newRow("in the future") << qint64(-500) << "now";
        QTest::newRow("one hour") << qint64(3600) << "1 hour ago";
        QTest::newRow("ten days") << qint64(10 * 86400) << "last week";
        QTest::newRow("three weeks") << qint64(21 * 86400) << "3 weeks ago";
        QTest::newRow("five months") << qint64(150 * 86400) << "5 months ago";
        QTest::newRow("two years") << qint64(800 * 86400) << "2 years ago";
    }

    void relativeText()
    {
        QFETCH(qint64, secondsBefore);
        QFETCH(QString, text);
        // The row's seconds are subtracted from `now`, so -500 yields a time 500 seconds after
        // `now`.
        QCOMPARE(DictionaryFigures::relativeText(now.addSecs(-secondsBefore), now), text);
    }

    // `correctionsMade` sums use counts, 2 + 5 + 0 = 7. `usedThisWeek` counts only "a", whose last
    // use is exactly seven days back.
    void tiles()
    {
        const QList<DictionaryTerm> all{entry("a", std::nullopt, 2, now.addDays(-7)),
                                        entry("b", std::nullopt, 5, now.addDays(-7).addSecs(-1)),
                                        entry("c", std::nullopt, 0, std::nullopt)};
        QCOMPARE(DictionaryFigures::correctionsMade(all), qint64(7));
        // Exactly seven days ago at this clock time counts; a second earlier does not.
        QCOMPARE(DictionaryFigures::usedThisWeek(all, now), qint64(1));
        // Raw filter values match case-sensitively, so "All" parses to nullopt.
        QCOMPARE(DictionaryFigures::filterFromRawValue("replacements"), DictionaryFilter::replacements);
        QCOMPARE(DictionaryFigures::filterFromRawValue("All"), std::nullopt);
    }
};

// No widgets are created, so a GUI-less application is enough.
QTEST_GUILESS_MAIN(TestDictionaryFigures)
#include "tst_dictionary_figures.moc"
