/*
 * Exercises the building blocks of content pages through real widgets, and the pure helpers
 * Sparkline::points and ChartScale that the charts draw with. Widget tests show the widgets and
 * read back text, colours, visibility and geometry. Tests that compare positions first wait for
 * the window to be exposed, so layouts have run. Widget tests build their parent on the stack, so
 * children go with it and nothing carries over between tests. The chart-scale and elided-label
 * tests run once per row of their _data function.
 */
#include "App/Style/Theme.h"
#include "App/Style/Typography.h"
#include "Main/Charts/ChartScale.h"
#include "Main/Charts/Sparkline.h"
#include "Main/Widgets/Card.h"
#include "Main/Widgets/ElidedLabel.h"
#include "Main/Widgets/FlowLayout.h"
#include "Main/Widgets/Tile.h"
#include "Main/Widgets/TrendChip.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

// The shared pieces every content page is laid out with, through the real widgets.
class TestPageBlocks : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void trendChipShowsOnlyTheCallersTextInItsColours()
    {
        QWidget host;
        auto *chip = new TrendChip(&host);
        // Showing the parent is what lets isVisible turn true once a trend is set; isHidden only
        // reflects the chip's own hidden flag.
        host.show();
        QVERIFY(chip->isHidden()); // no trend: takes no space

        chip->setTrend(Trend{true, QStringLiteral("↑ 12%")});
        QVERIFY(chip->isVisible());
        QCOMPARE(chip->text(), QStringLiteral("↑ 12%"));
        // The expected colour is resolved against the chip's own palette, so the comparison
        // follows whichever palette the chip ends up with.
        QCOMPARE(chip->palette().color(QPalette::WindowText), Theme::chartLime().resolve(chip->palette()));

        // Down is grey whatever the text claims: the arrow is the caller's business.
        chip->setTrend(Trend{false, QStringLiteral("↑ 3%")});
        QCOMPARE(chip->text(), QStringLiteral("↑ 3%"));
        QCOMPARE(chip->palette().color(QPalette::WindowText), Typography::secondaryText().resolve(chip->palette()));

        // Clearing with nullopt hides the chip again, giving its space back to the row.
        chip->setTrend(std::nullopt);
        QVERIFY(chip->isHidden());
    }

    void cardHeadingPutsTheControlBeforeTheChip()
    {
        Card card(QStringLiteral("Words"));
        auto *picker = new QPushButton(QStringLiteral("Words"));
        card.addTrailingWidget(picker);
        card.setTrailingText(QStringLiteral("last 7 days"));
        card.content()->addWidget(new QLabel(QStringLiteral("body")));
        // Width 500 leaves room for title, picker and chip side by side; the height is the card's
        // own hint.
        card.resize(500, card.sizeHint().height());
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        // Strict less-than means title, picker and chip sit left to right without touching, and
        // the chip's right edge stays inside the card's inset.
        QVERIFY(card.titleLabel()->geometry().right() < picker->geometry().left());
        QVERIFY(picker->geometry().right() < card.trailingChip()->geometry().left());
        QVERIFY(card.trailingChip()->geometry().right() <= card.width() - Card::inset);

        Card bare(QStringLiteral("Plain"));
        // Without setTrailingText the chip stays hidden.
        QVERIFY(bare.trailingChip()->isHidden());
    }

    void fillHeightTakesTheOfferedHeightWithContentOnTop()
    {
        // Without fill, a trailing stretch takes the spare height, so the card keeps its size
        // hint. With fill, no stretch is added, so the card must take most of the 600-pixel host.
        for (const bool fill : {false, true}) {
            QWidget host;
            auto *column = new QVBoxLayout(&host);
            auto *card = new Card(QStringLiteral("Peak hours"));
            card->setFillHeight(fill);
            auto *body = new QLabel(QStringLiteral("body"));
            card->content()->addWidget(body);
            column->addWidget(card);
            if (!fill)
                column->addStretch(1);
            host.resize(400, 600);
            host.show();
            QVERIFY(QTest::qWaitForWindowExposed(&host));
            if (fill)
                QVERIFY(card->height() > 500);
            else
                QCOMPARE(card->height(), card->sizeHint().height());
            // Content sits under the title either way.
            QVERIFY(body->geometry().top() < card->titleLabel()->geometry().bottom() + 2 * Card::spacing);
        }
    }

    void tileSparklineNeedsTwoValues()
    {
        Tile tile(QStringLiteral("waveform"), QStringLiteral("Words"));
        tile.setValue(QStringLiteral("1,204"));
        tile.resize(240, tile.sizeHint().height());
        tile.show();
        QCOMPARE(tile.valueLabel()->text(), QStringLiteral("1,204"));
        // No trend has been set, so the tile's chip stays hidden.
        QVERIFY(tile.chip()->isHidden());
        // The sparkline's accessible name is taken from the tile's title, here "Words".
        QCOMPARE(tile.sparkline()->accessibleName(), QStringLiteral("Words"));

        const QRectF area(0, 0, 100, 20);
        // Fewer than two values give no line at all, whether the list is empty or holds one value.
        QVERIFY(Sparkline::points({}, area).isEmpty());
        QVERIFY(Sparkline::points({5}, area).isEmpty());
        const QList<QPointF> two = Sparkline::points({1, 3}, area);
        QCOMPARE(two.size(), 2);
        // x runs across the 100-wide area, so with two values the first point is at the left edge
        // and the last at the right.
        QCOMPARE(two.first().x(), 0.0);
        QCOMPARE(two.last().x(), 100.0);
        QVERIFY(two.first().y() > two.last().y()); // the larger value is higher up
        // The line sits at the bottom edge of the tile, inset from its sides.
        QCOMPARE(tile.sparkline()->geometry(), QRect(6, tile.height() - 4 - 22, tile.width() - 12, 22));
    }

    void chartScaleGivesRoundMarksThatCoverTheData_data()
    {
        // Each row gives input values, whether zero must be on the axis, and the expected round
        // bounds. For example, counts 3, 17 and 42 with zero give 0 to 50.
        QTest::addColumn<QList<double>>("values");
        QTest::addColumn<bool>("includeZero");
        QTest::addColumn<double>("lower");
        QTest::addColumn<double>("upper");

        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        QTest::newRow("counts") << QList<double>{3, 17, 42} << true << 0.0 << 50.0;
        QTest::newRow("small rates") << QList<double>{0.8, 2.3} << true << 0.0 << 2.5;
        QTest::newRow("away from zero") << QList<double>{61, 78} << false << 60.0 << 80.0;
        QTest::newRow("negative") << QList<double>{-12, 4} << true << -15.0 << 5.0;
        // Empty and all-zero input both fall back to 0 to 1, so the axis never has zero height.
        QTest::newRow("empty") << QList<double>{} << true << 0.0 << 1.0;
        QTest::newRow("all zero") << QList<double>{0, 0} << true << 0.0 << 1.0;
        // A flat 70, 70 without zero is widened to 60 to 80 rather than collapsing to one point.
        QTest::newRow("flat") << QList<double>{70, 70} << false << 60.0 << 80.0;
        // NaN and infinity are left out, so only 8 counts and the axis runs 0 to 8.
        QTest::newRow("not finite skipped") << QList<double>{nan, 8, inf} << true << 0.0 << 8.0;
    }

    void chartScaleGivesRoundMarksThatCoverTheData()
    {
        QFETCH(QList<double>, values);
        QFETCH(bool, includeZero);
        QFETCH(double, lower);
        QFETCH(double, upper);

        const ChartScale::Axis axis = ChartScale::axis(values, includeZero);
        QCOMPARE(axis.lower, lower);
        QCOMPARE(axis.upper, upper);
        // Beyond the bounds, the first and last ticks must equal them, there must be at least two
        // ticks, and every tick must be finite.
        QVERIFY(axis.ticks.size() >= 2);
        QCOMPARE(axis.ticks.first(), lower);
        QCOMPARE(axis.ticks.last(), upper);
        for (const double value : values) {
            // Non-finite inputs are skipped here, just as the scale is expected to skip them.
            if (std::isfinite(value))
                QVERIFY(value >= axis.lower && value <= axis.upper);
        }
        for (const double tick : axis.ticks)
            QVERIFY(std::isfinite(tick));
    }

    void chartFractionIsAlwaysUsable()
    {
        // fraction places a value within lower..upper. 5 in 0..10 gives 0.5, and 15 is clamped to
        // 1.0. A zero-width range 4..4 or a NaN value gives the middle, 0.5, rather than a
        // division by zero or NaN.
        QCOMPARE(ChartScale::fraction(5, 0, 10), 0.5);
        QCOMPARE(ChartScale::fraction(15, 0, 10), 1.0);
        QCOMPARE(ChartScale::fraction(3, 4, 4), 0.5);
        QCOMPARE(ChartScale::fraction(std::numeric_limits<double>::quiet_NaN(), 0, 10), 0.5);
    }

    void flowLayoutWrapsWhenTheWidthRunsOut()
    {
        QWidget host;
        // The positions below show no outer margin, a 6-pixel gap between items and 4 pixels
        // between lines.
        auto *flow = new FlowLayout(&host, 6, 4);
        QList<QLabel *> chips;
        for (int i = 0; i < 5; ++i) {
            auto *chip = new QLabel;
            chip->setFixedSize(50, 20);
            flow->addWidget(chip);
            chips.append(chip);
        }
        // 50 + 6 + 50 fits in 120, a third does not: three lines of two, two and one.
        QCOMPARE(flow->heightForWidth(120), 3 * 20 + 2 * 4);
        // At width 1000 all five items fit on one line, so the height is one item's 20.
        QCOMPARE(flow->heightForWidth(1000), 20);
        host.resize(120, flow->heightForWidth(120));
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        // The second chip starts at 50 + 6 = 56. The third wraps to y = 20 + 4 = 24, and the fifth
        // opens the third line at 24 + 24 = 48.
        QCOMPARE(chips[1]->geometry().topLeft(), QPoint(56, 0));
        QCOMPARE(chips[2]->geometry().topLeft(), QPoint(0, 24));
        QCOMPARE(chips[4]->geometry().topLeft(), QPoint(0, 48));

        flow->clear();
        QCOMPARE(flow->count(), 0);
        // clear removes the items and also deletes their widgets, since no QLabel children remain
        // under host.
        QCOMPARE(host.findChildren<QLabel *>().size(), 0);
    }
    void elidedLabelKeepsToItsWidth_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("width");
        // whole means the text is expected to show uncut, with no tooltip.
        QTest::addColumn<bool>("whole");
        QTest::addColumn<bool>("small"); // in the small caption type, whose lines stand closer
        const QString longName =
            QStringLiteral("Regional Planning Workspace for the Northern and Southern Offices, Quarterly Edition");
        QTest::newRow("room enough") << QStringLiteral("Code") << 1 << 300 << true << false;
        QTest::newRow("long name, one line") << longName << 1 << 120 << false << false;
        // A right-to-left script must also be cut at its start and end in "…".
        QTest::newRow("right to left") << QStringLiteral("ملاحظات الاجتماعات اليومية والأسبوعية") << 1 << 80 << false
                                       << false;
        // Angle brackets and the ampersand must show as literal characters, which the PlainText
        // check confirms.
        QTest::newRow("markup stays text") << QStringLiteral("<b>Code</b> & <i>more</i>") << 1 << 300 << true << false;
        QTest::newRow("two lines, room enough")
            << QStringLiteral("Keeps your own words, only tidies.") << 2 << 300 << true << false;
        QTest::newRow("long, two lines") << longName + QLatin1Char(' ') + longName << 2 << 160 << false << false;
        QTest::newRow("long, two lines, small type")
            << longName + QLatin1Char(' ') + longName << 2 << 160 << false << true;
        // A single 60-character word has no space to wrap at, so the check that all lines are
        // filled is skipped for it.
        QTest::newRow("one long word, two lines") << QString(60, QLatin1Char('W')) << 2 << 100 << false << false;
    }

    // Beside a fixed neighbour, however long the text: it never asks for more than its share,
    // ends in "…" when cut (the whole in the tooltip), and wraps only up to its lines.
    void elidedLabelKeepsToItsWidth()
    {
        QFETCH(QString, text);
        QFETCH(int, lines);
        QFETCH(int, width);
        QFETCH(bool, whole);
        QFETCH(bool, small);
        QWidget host;
        auto *row = new QHBoxLayout(&host);
        row->setContentsMargins(0, 0, 0, 0);
        auto *label = new ElidedLabel(text, &host);
        if (small)
            label->setFont(Typography::font(TextStyle::caption2));
        label->setMaximumLines(lines);
        row->addWidget(label, 1);
        auto *neighbour = new QWidget(&host);
        neighbour->setFixedSize(40, 10);
        row->addWidget(neighbour);
        // With zero margins, the label's share is exactly `width`: the host is `width` plus the
        // fixed 40 of the neighbour plus the layout spacing.
        host.resize(width + 40 + row->spacing(), 100);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));

        QCOMPARE(label->textFormat(), Qt::PlainText);
        QCOMPARE(label->fullText(), text);
        QCOMPARE(label->accessibleName(), text);
        QVERIFY2(neighbour->geometry().right() < host.width(), "the neighbour is pushed out of the row");
        const QFontMetrics metrics(label->font());
        // The shown text is laid out in the label's width, word-wrapped only when more than one
        // line is allowed. The 10000 height keeps the measurement from being cut vertically.
        const QRect shown = metrics.boundingRect(QRect(0, 0, label->width(), 10000),
                                                 lines > 1 ? int(Qt::TextWordWrap) : 0, label->text());
        QVERIFY2(shown.width() <= label->width(), qPrintable(label->text()));
        // Lines as the text is laid out, which may be a pixel apart from the font's line spacing.
        const int line = metrics.boundingRect(QRect(0, 0, 1000, 1000), 0, QStringLiteral("…")).height();
        // The laid-out text must fit within the allowed number of lines.
        QVERIFY(shown.height() <= lines * line);
        QVERIFY(label->height() >= shown.height());
        QCOMPARE(label->isElided(), !whole);
        if (whole) {
            QCOMPARE(label->text(), text);
            QVERIFY(label->toolTip().isEmpty());
        } else {
            QVERIFY(label->text().endsWith(QStringLiteral("…")));
            // What stands before "…" is the start of the text (a joining script may keep a joiner).
            const QString start = label->text().chopped(1).remove(QChar(0x200D)).trimmed();
            QVERIFY2(!start.isEmpty() && text.startsWith(start), qPrintable(label->text()));
            QCOMPARE(label->toolTip(), text);
            // Where it may wrap, it uses its lines before it cuts.
            if (lines > 1 && text.contains(QLatin1Char(' ')))
                QVERIFY2(shown.height() == lines * line, qPrintable(label->text()));
        }

        // Room again: the whole text comes back.
        host.resize(2000, 100);
        // QTRY_COMPARE polls because the label re-elides only after the new width has been
        // applied.
        QTRY_COMPARE(label->text(), text);
        QVERIFY(label->toolTip().isEmpty());
    }
};

// QTEST_MAIN creates the application and runs each private slot, once per data row where there is
// one.
QTEST_MAIN(TestPageBlocks)
#include "tst_page_blocks.moc"
