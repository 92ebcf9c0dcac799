// The coach page inside the main window at its smallest and its default size, over a history that
// fills every card (four drills): it fits its width for every period, every text shows whole, and
// the cards keep their parts where a reader expects them.
#include "App/Base/Settings.h"
#include "App/Style/ApplicationAppearance.h"
#include "App/Style/Theme.h"
#include "Main/Coach/CoachTexts.h"
#include "Main/Coach/CoachView.h"
#include "Main/Coach/ColumnsLayout.h"
#include "Main/Coach/PracticePlanCard.h"
#include "Main/Widgets/SegmentedControl.h"
#include "Main/Window/MainView.h"
#include "Main/Window/MainWindowState.h"
#include "support/Dictations.h"
#include "support/PageAudit.h"
#include "support/PageRig.h"

#include "Data/Store/SessionStore.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLayout>
#include <QScrollArea>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

namespace {

// Each finding becomes one line holding its kind, widget and detail, so a failure lists every
// problem.
QStringList describe(const QList<PageAudit::Finding> &findings)
{
    QStringList out;
    for (const PageAudit::Finding &f : findings)
        out.append(PageAudit::kindName(f.kind) + u' ' + f.widget + u' ' + f.detail);
    return out;
}

/// `widget`'s rectangle in `ancestor`'s coordinates.
QRect rectIn(const QWidget *widget, const QWidget *ancestor)
{
    // mapTo gives the widget's origin in the ancestor's coordinates, and the size is the widget's
    // own.
    return QRect(widget->mapTo(ancestor, QPoint(0, 0)), widget->size());
}

/// A word-wrapped label has the height that its text needs at its width.
bool showsEveryLine(const QLabel *label)
{
    // contentsRect leaves out the label's margins, so this compares what the text needs with the
    // room actually given to it.
    return label->heightForWidth(label->contentsRect().width()) <= label->contentsRect().height();
}

// The QLabel descendant with that object name, or null when there is none.
QLabel *child(const QWidget *in, const QString &name)
{
    return in->findChild<QLabel *>(name);
}

} // namespace

// Checks the coach page inside one main window shared by every test, so each test's resize, period
// and appearance carry into the next; tests that need a particular period or size set it
// themselves. Two tests build their own widgets instead: one uses a ColumnsLayout alone, the other
// a short history.
class TestCoachLayout : public QObject
{
    Q_OBJECT
    std::unique_ptr<PageRig> m_rig;
    // Members are destroyed in reverse order: the view goes first, then the state it was given,
    // and the rig declared above them goes last.
    std::unique_ptr<MainWindowState> m_state;
    std::unique_ptr<MainView> m_view;

    // The page of the coach section is taken to be a CoachView.
    CoachView *page() const { return static_cast<CoachView *>(m_view->page(MainSection::coach)); }
    QScrollArea *scroll() const { return page()->findChild<QScrollArea *>(QStringLiteral("coachScroll")); }

    // Waits until the window reports the new size, which the window system may apply later, then
    // lets pending layout events run so the geometry has settled.
    void resize(const QSize &size)
    {
        m_view->resize(size);
        QTRY_COMPARE(m_view->size(), size);
        QCoreApplication::processEvents();
    }

    // Hidden cells are left out, since the tests expect four visible ones.
    QList<QWidget *> visibleCells() const
    {
        QList<QWidget *> cells;
        for (QWidget *cell : page()->findChildren<QWidget *>(QStringLiteral("practiceCell"))) {
            if (cell->isVisible())
                cells.append(cell);
        }
        return cells;
    }

private Q_SLOTS:
    // Seeds a history that fills every card, opens the window at the default size, and waits out
    // the splash (its time and fade plus two seconds). It then switches to the coach section and
    // waits up to 20 seconds for the page to load.
    void initTestCase()
    {
        m_rig = std::make_unique<PageRig>();
        QVERIFY(m_rig->seedRichHistory() > 0);
        m_state = std::make_unique<MainWindowState>();
        m_view = std::make_unique<MainView>(*m_state, m_rig->context(), nullptr);
        m_view->resize(1360, 860);
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
        QTRY_VERIFY_WITH_TIMEOUT(!m_view->splashShown(), MainView::splashMs + MainView::splashFadeMs + 2000);
        m_state->setSection(MainSection::coach);
        QTRY_VERIFY_WITH_TIMEOUT(page()->isLoaded(), 20000);
        QCOMPARE(visibleCells().size(), 4);
    }

    // Every period at both sizes, tagged by the size and the period label, for example "1240x700"
    // followed by the label.
    void fitsItsWidthForEveryPeriod_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<CoachPeriod>("period");
        for (const QSize size : {QSize(1240, 700), QSize(1360, 860)}) {
            for (const CoachPeriod period : CoachPeriods::allCases()) {
                const QByteArray tag = QByteArray::number(size.width()) + "x" + QByteArray::number(size.height()) + ' '
                                       + CoachTexts::periodLabel(period).toUtf8();
                QTest::newRow(tag.constData()) << size << period;
            }
        }
    }
    void fitsItsWidthForEveryPeriod()
    {
        QFETCH(QSize, size);
        QFETCH(CoachPeriod, period);
        resize(size);
        const QWidget *viewport = scroll()->viewport();

        // The period's segment lies inside the page's visible width and a click there picks it.
        auto *picker = page()->findChild<SegmentedControl *>(QStringLiteral("periodPicker"));
        // The segment's index is the period's position in allCases(), and its text must match the
        // period's label, so the picker's segments must follow that order.
        QAbstractButton *segment = picker->segment(int(CoachPeriods::allCases().indexOf(period)));
        QCOMPARE(segment->text(), CoachTexts::periodLabel(period));
        // The segment's rectangle in the viewport's coordinates must lie wholly within the visible
        // width.
        const QRect reach = rectIn(segment, viewport);
        QVERIFY2(reach.left() >= 0 && reach.right() < viewport->width(),
                 qPrintable(QStringLiteral("segment at %1..%2 of a visible width of %3")
                                .arg(reach.left())
                                .arg(reach.right())
                                .arg(viewport->width())));
        // The spy is made before the click, so a load that finishes during the click is still
        // counted.
        QSignalSpy loaded(page(), &CoachView::loaded);
        QTest::mouseClick(segment, Qt::LeftButton);
        QCOMPARE(page()->period(), period);
        QVERIFY(segment->isChecked());
        // When the page already shows this period, a click may start no load, so the signal is
        // awaited only when the shown period differs.
        if (page()->shown().period != period)
            QTRY_VERIFY_WITH_TIMEOUT(loaded.count() > 0, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(page()->isLoaded(), 20000);
        QCOMPARE(page()->shown().period, period);
        QCoreApplication::processEvents();

        // No horizontal scrolling: the content is as wide as the viewport and could be no wider.
        QVERIFY2(scroll()->widget()->width() <= viewport->width(),
                 qPrintable(QStringLiteral("content %1 wide in a viewport of %2")
                                .arg(scroll()->widget()->width())
                                .arg(viewport->width())));
        // The minimum size hint is checked too: content that needs more than the viewport would
        // force a horizontal scroll bar even when its current width fits.
        QVERIFY2(scroll()->widget()->minimumSizeHint().width() <= viewport->width(),
                 qPrintable(QStringLiteral("content needs %1 in a viewport of %2")
                                .arg(scroll()->widget()->minimumSizeHint().width())
                                .arg(viewport->width())));
        // Overflowing widgets and cut-off texts found by PageAudit are printed one per line.
        const QStringList overflow = describe(PageAudit::overflow(page()));
        QVERIFY2(overflow.isEmpty(), qPrintable(overflow.join(u'\n')));
        const QStringList clipped = describe(PageAudit::clippedText(page()));
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(u'\n')));
    }

    void practiceCellsShowTheirWholeDrill_data()
    {
        QTest::addColumn<QSize>("size");
        // Columns: the window size and how many cells share a line.
        QTest::addColumn<int>("perLine");
        // Four cells too narrow for one line make two lines of two.
        QTest::newRow("1240x700") << QSize(1240, 700) << 2;
        QTest::newRow("1360x860") << QSize(1360, 860) << 4;
    }
    void practiceCellsShowTheirWholeDrill()
    {
        QFETCH(QSize, size);
        QFETCH(int, perLine);
        // Month is set explicitly, since the previous test leaves the page on whichever period it
        // clicked last.
        page()->setPeriod(CoachPeriod::month);
        QTRY_VERIFY_WITH_TIMEOUT(page()->isLoaded() && page()->shown().period == CoachPeriod::month, 20000);
        resize(size);
        const QWidget *card = page()->findChild<PracticePlanCard *>();
        const QList<QWidget *> cells = visibleCells();
        QCOMPARE(cells.size(), 4);

        for (qsizetype i = 0; i < cells.size(); ++i) {
            const QWidget *cell = cells.at(i);
            const QRect box = rectIn(cell, card);
            // The whole cell lies inside the card.
            QVERIFY(card->rect().contains(box));
            // Cells of one line stand side by side, equally tall; the next line starts below.
            const QRect first = rectIn(cells.at(i - i % perLine), card);
            // A cell's line starts at index i - i % perLine. With two per line, cell 3 shares a
            // line with cell 2.
            QCOMPARE(box.top(), first.top());
            QCOMPARE(box.height(), first.height());
            // From the second line on, a cell starts below the bottom of the cell one line above
            // it.
            if (i >= perLine)
                QVERIFY(box.top() > rectIn(cells.at(i - perLine), card).bottom());

            const QLabel *title = child(cell, QStringLiteral("drillTitle"));
            const QLabel *instruction = child(cell, QStringLiteral("drillInstruction"));
            const auto *button = cell->findChild<QAbstractButton *>(QStringLiteral("practiseNow"));
            // Each cell must hold a title, an instruction and a button, found by object name.
            QVERIFY(title && instruction && button);
            QVERIFY2(showsEveryLine(title), qPrintable(title->text()));
            QVERIFY2(showsEveryLine(instruction), qPrintable(instruction->text()));
            const QRect titleBox = rectIn(title, cell);
            const QRect instructionBox = rectIn(instruction, cell);
            const QRect buttonBox = rectIn(button, cell);
            // Title, instruction and button run top to bottom with no shared row of pixels, since
            // QRect's bottom is inclusive.
            QVERIFY2(titleBox.bottom() < instructionBox.top(), qPrintable(title->text()));
            QVERIFY2(instructionBox.bottom() < buttonBox.top(), qPrintable(instruction->text()));
            QVERIFY(cell->rect().contains(buttonBox));
            // The buttons of a line sit on one level, at the cells' bottom.
            QCOMPARE(
                rectIn(button, card).top(),
                rectIn(cells.at(i - i % perLine)->findChild<QAbstractButton *>(QStringLiteral("practiseNow")), card)
                    .top());
        }
    }

    void whereYouAreRowsBreakAlike_data()
    {
        // Columns: the window size and whether each measure sits beside its name.
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("sideBySide");
        QTest::newRow("1240x700") << QSize(1240, 700) << false;
        QTest::newRow("1360x860") << QSize(1360, 860) << false;
        // With room for every measure on one line beside its name.
        QTest::newRow("1920x1080") << QSize(1920, 1080) << true;
    }
    void whereYouAreRowsBreakAlike()
    {
        QFETCH(QSize, size);
        QFETCH(bool, sideBySide);
        resize(size);
        QTRY_VERIFY_WITH_TIMEOUT(page()->isLoaded(), 20000);
        const QWidget *card = page()->findChild<QWidget *>(QStringLiteral("whereYouAreCard"));
        const QList<QWidget *> rows = card->findChildren<QWidget *>(QStringLiteral("dimensionRow"));
        // The card holds six dimension rows.
        QCOMPARE(rows.size(), 6);
        for (const QWidget *row : rows) {
            const QRect name = rectIn(child(row, QStringLiteral("dimensionName")), row);
            const QLabel *detailLabel = child(row, QStringLiteral("dimensionDetail"));
            const QRect detail = rectIn(detailLabel, row);
            const QRect band = rectIn(child(row, QStringLiteral("dimensionBand")), row);
            QVERIFY2(row->rect().contains(detail) && row->rect().contains(band), qPrintable(detailLabel->text()));
            QVERIFY2(showsEveryLine(detailLabel), qPrintable(detailLabel->text()));
            // The detail always lies left of the band, whatever the size.
            QVERIFY(detail.right() < band.left());
            if (sideBySide) {
                QVERIFY(name.right() < detail.left());
                // Their vertical ranges overlap, so the name and the detail share a line.
                QVERIFY(name.top() < detail.bottom() && detail.top() < name.bottom());
                // One line: a measure that has the room does not wrap.
                QVERIFY2(detail.height() < 2 * detailLabel->fontMetrics().lineSpacing(),
                         qPrintable(detailLabel->text()));
            } else {
                // Too narrow to share a line, so the name stacks above its detail.
                QVERIFY2(name.bottom() < detail.top(), qPrintable(detailLabel->text()));
            }
        }
    }

    void insightFootnoteSitsAtTheCardsBottom_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1240x700") << QSize(1240, 700);
        QTest::newRow("1360x860") << QSize(1360, 860);
    }
    void insightFootnoteSitsAtTheCardsBottom()
    {
        QFETCH(QSize, size);
        resize(size);
        const QWidget *insight = page()->findChild<QWidget *>(QStringLiteral("insightCard"));
        const QWidget *progress = page()->findChild<QWidget *>(QStringLiteral("progressCard"));
        // The insight card and the progress card share a height, so that height, not the sentence,
        // sets where the footnote goes.
        QCOMPARE(insight->height(), progress->height());
        const QLabel *sentence = child(insight, QStringLiteral("insightText"));
        const QLabel *footnote = child(insight, QStringLiteral("insightFootnote"));
        QVERIFY(showsEveryLine(sentence));
        // QRect::bottom is top + height - 1, so the footnote's last row must be the card's last
        // row less its bottom margin.
        const QRect note = rectIn(footnote, insight);
        // The card's padding is all that lies under the footnote, however short the sentence.
        QCOMPARE(note.bottom(), insight->height() - 1 - insight->layout()->contentsMargins().bottom());
        QVERIFY(rectIn(sentence, insight).bottom() < note.top());
    }

    /// Cells that do not all fit one line wrap into lines filled evenly, never leaving one alone.
    void columnsFillLinesEvenly_data()
    {
        // Columns: how many items there are, how many of the first ones are hidden, the width
        // offered, and the columns expected.
        QTest::addColumn<int>("items");
        QTest::addColumn<int>("hidden");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        // Items at least 100 wide, 10 apart.
        QTest::newRow("four on one line") << 4 << 0 << 430 << 4;
        // 4 × 100 + 3 × 10 = 430 fits four. One pixel less fits only three, which would leave one
        // alone, so the split is two and two.
        QTest::newRow("four, a pixel short: two and two") << 4 << 0 << 429 << 2;
        QTest::newRow("three fit") << 3 << 0 << 320 << 3;
        // 3 × 100 + 2 × 10 = 320. At 319 only two fit, and two and one is the even split.
        QTest::newRow("three, a pixel short: two and one") << 3 << 0 << 319 << 2;
        // Four fit in 430, but four and one would leave one alone, so the split is three and two.
        QTest::newRow("five where four fit: three and two") << 5 << 0 << 430 << 3;
        // Only the three visible items count, and three fit in 320.
        QTest::newRow("a hidden item takes no column") << 4 << 1 << 320 << 3;
    }
    void columnsFillLinesEvenly()
    {
        QFETCH(int, items);
        QFETCH(int, hidden);
        QFETCH(int, width);
        QFETCH(int, columns);
        QWidget host;
        auto *layout = new ColumnsLayout(&host, 10, 10);
        for (int i = 0; i < items; ++i) {
            auto *item = new QWidget(&host);
            // Each item is 10 taller than the one before (40, 50, 60 and so on), so a line's
            // height shows whether it follows its tallest item.
            item->setMinimumSize(100, 40 + 10 * i);
            // The first hidden items are hidden and the rest are shown.
            item->setVisible(i >= hidden);
            layout->addWidget(item);
        }
        // columnsAt answers from the width alone, before any geometry is set.
        QCOMPARE(layout->columnsAt(width), columns);

        // The host is sized to the layout's own height for that width, then laid out over its
        // whole rectangle.
        host.resize(width, layout->heightForWidth(width));
        layout->setGeometry(host.rect());
        QSet<int> tops;
        for (int i = hidden; i < items; ++i) {
            const QRect box = layout->itemAt(i)->geometry();
            tops.insert(box.top());
            // Columns of equal width, give or take the odd pixel; the line as tall as its tallest item.
            QVERIFY(qAbs(box.width() - (width - (columns - 1) * 10) / columns) <= 1);
            QVERIFY(box.height() >= 40 + 10 * i);
            // An item that is not the first of its line has the same top as the item before and
            // starts 10 pixels after its right edge; right is inclusive, hence the + 1.
            if ((i - hidden) % columns > 0) {
                const QRect before = layout->itemAt(i - 1)->geometry();
                QCOMPARE(box.top(), before.top());
                QCOMPARE(box.left(), before.right() + 1 + 10);
            }
            QVERIFY(host.rect().contains(box));
        }
        // There is one distinct top per line. The line count is (visible + columns - 1) / columns,
        // rounded down, so 5 items in 3 columns make 2 lines.
        QCOMPARE(tops.size(), (items - hidden + columns - 1) / columns);
    }

    /// The preliminary note under the overall read: the profile's narrow text column must grow for
    /// both, not cut the sentence.
    void profileShowsItsWholeReadWithTheNote_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1240x700") << QSize(1240, 700);
        QTest::newRow("1360x860") << QSize(1360, 860);
    }
    void profileShowsItsWholeReadWithTheNote()
    {
        QFETCH(QSize, size);
        // A rig of its own with a short history, so the profile is still preliminary.
        PageRig rig;
        // Eight dictations a day apart, each an hour before the rig's now less i days, with
        // padding that differs per dictation.
        for (int i = 0; i < 8; ++i) {
            rig.store()->save(Dictations::make(
                QStringLiteral("um so the meeting moved to friday and like the notes are in the shared folder ")
                    + Dictations::padding(30, i * 30),
                QString(), rig.now().addSecs(-qint64(i) * 86400 - 3600)));
        }
        MainWindowState state;
        MainView view(state, rig.context(), nullptr);
        view.resize(size);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QTRY_VERIFY_WITH_TIMEOUT(!view.splashShown(), MainView::splashMs + MainView::splashFadeMs + 2000);
        state.setSection(MainSection::coach);
        auto *coach = static_cast<CoachView *>(view.page(MainSection::coach));
        // loadsApplied > 0 waits for a load to have reached the page, not only for the page to
        // report itself loaded.
        QTRY_VERIFY_WITH_TIMEOUT(coach->isLoaded() && coach->loadsApplied() > 0, 20000);
        // Eight sessions, fewer than the twenty the note names, so the note must show.
        QCOMPARE(coach->shown().score.sessions, 8);
        QCoreApplication::processEvents();

        const QWidget *card = coach->findChild<QWidget *>(QStringLiteral("profileCard"));
        const QLabel *read = child(card, QStringLiteral("profileRead"));
        const QLabel *note = child(card, QStringLiteral("profileNote"));
        QVERIFY(read && note && note->isVisible());
        QCOMPARE(read->text(), coach->shown().score.overallRead());
        QCOMPARE(note->text(), QStringLiteral("This is a preliminary read. It sharpens as you pass 20 sessions."));
        QVERIFY2(showsEveryLine(read), qPrintable(read->text()));
        QVERIFY(showsEveryLine(note));
        const QRect readBox = rectIn(read, card);
        const QRect noteBox = rectIn(note, card);
        QVERIFY(readBox.bottom() < noteBox.top());
        // The note lies inside the contents of the card's layout, within its margins.
        QVERIFY(card->layout()->contentsRect().contains(noteBox));
        const QStringList clipped = describe(PageAudit::clippedText(card));
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(u'\n')));
    }

    /// Every symbol that means something stands out 3:1 from what is behind it in both
    /// appearances: the cards' chips, the drills' tiles, the ladder's marks and the silhouette take
    /// the accent's darker shade in light, where lime would hardly show. The orange of what needs
    /// attention is the same in both appearances by design and is left out.
    void symbolsReadInBothAppearances_data()
    {
        // Columns: the appearance mode stored in settings.
        QTest::addColumn<QString>("appearance");
        QTest::newRow("light") << "light";
        QTest::newRow("dark") << "dark";
    }
    void symbolsReadInBothAppearances()
    {
        QFETCH(QString, appearance);
        // The mode goes into the shared rig's settings, so it carries into later rows.
        m_rig->settings().setString(Settings::appearanceMode, appearance);
        // The test relies on constructing ApplicationAppearance over the settings to put the
        // stored mode into effect, then waits until the page's palette reads dark or light to
        // match.
        const ApplicationAppearance applied(m_rig->settings(), nullptr);
        resize({1360, 860});
        QTRY_COMPARE(Theme::isDark(page()->palette()), appearance == QLatin1String("dark"));
        QCoreApplication::processEvents();

        QWidget *body = scroll()->widget();
        // The page body is grabbed once, and contrast is measured on that one picture.
        const QList<PageAudit::Picture> pictures{{body, body->grab().toImage()}};
        QStringList measured;
        // Each symbol box names its symbol in a "symbol" property; these are collected to check
        // which symbols were measured.
        for (const PageAudit::SymbolBox &box : PageAudit::symbolBoxes(body))
            measured.append(box.widget->property("symbol").toString());
        // Seven card chips, four drills, the ladder's marks and the user's silhouette at least.
        QVERIFY2(measured.count(QStringLiteral("bolt.fill")) == 1, qPrintable(measured.join(u' ')));
        QVERIFY2(measured.count(QStringLiteral("checkmark.circle.fill")) >= 7, qPrintable(measured.join(u' ')));
        QVERIFY2(measured.contains(QStringLiteral("person.fill")), qPrintable(measured.join(u' ')));
        QVERIFY2(measured.size() > 30, qPrintable(measured.join(u' ')));

        // The attention orange built from its float channels. Samples within 2 of it on each 8-bit
        // channel are skipped, which allows for rounding from the float values.
        const QColor attention = QColor::fromRgbF(0.85f, 0.55f, 0.25f);
        const auto orange = [&](const PageAudit::SymbolBox &, const PageAudit::Sample &sample) {
            return std::abs(sample.text.red() - attention.red()) <= 2
                   && std::abs(sample.text.green() - attention.green()) <= 2
                   && std::abs(sample.text.blue() - attention.blue()) <= 2;
        };
        // Any symbol under the required contrast is listed, one per line.
        const QStringList low = describe(PageAudit::symbolContrast(body, pictures, orange));
        QVERIFY2(low.isEmpty(), qPrintable(low.join(u'\n')));
    }
};

// Needs a full QApplication for the main window.
QTEST_MAIN(TestCoachLayout)
#include "tst_coachlayout.moc"
