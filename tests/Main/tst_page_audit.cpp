// The page audit finds what it is meant to find: small widget trees with one fault each (a cut
// label, a widget past the edge, grey text on grey, a faint symbol) are flagged, and their sound
// twins are not.

#include "App/Style/Symbols.h"
#include "App/Style/Theme.h"
#include "Main/Widgets/SymbolLabel.h"
#include "support/PageAudit.h"

#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

using PageAudit::Kind;

namespace {

// A root of a fixed size that paints one flat colour, with children placed by hand.
std::unique_ptr<QWidget> makeRoot(const QColor &fill = Qt::white, QSize size = {400, 200})
{
    // The caller owns the root, and the children made with it as parent go with it. A fixed size
    // keeps the window manager from changing the geometry the overflow checks measure against.
    auto root = std::make_unique<QWidget>();
    root->setFixedSize(size);
    QPalette palette = root->palette();
    palette.setColor(QPalette::Window, fill);
    root->setPalette(palette);
    // Without auto-fill the Window colour would never be painted, and the grab would not show the
    // fill the contrast checks expect.
    root->setAutoFillBackground(true);
    return root;
}

// QLabel draws its text in the WindowText role, so setting that role is what sets the text colour
// the audit will measure.
QLabel *label(QWidget *parent, const QString &text, const QRect &geometry, const QColor &color = Qt::black)
{
    auto *l = new QLabel(text, parent);
    l->setGeometry(geometry);
    QPalette palette = l->palette();
    palette.setColor(QPalette::WindowText, color);
    l->setPalette(palette);
    return l;
}

// Keeps only the findings of one kind, in their original order.
QList<PageAudit::Finding> of(Kind kind, const QList<PageAudit::Finding> &findings)
{
    QList<PageAudit::Finding> out;
    for (const PageAudit::Finding &f : findings) {
        if (f.kind == kind)
            out.append(f);
    }
    return out;
}

// Joins findings as "widget: detail" separated by "; ", for failure messages.
QString names(const QList<PageAudit::Finding> &findings)
{
    QStringList out;
    for (const PageAudit::Finding &f : findings)
        out.append(f.widget + QStringLiteral(": ") + f.detail);
    return out.join(QStringLiteral("; "));
}

// Shows the root and waits for it to be exposed so that grab() renders real pixels. The audit then
// gets one (widget, image) pair for the root, plus the text and symbol allowances. An unexposed
// root yields an empty list.
QList<PageAudit::Finding> auditShown(QWidget *root, const PageAudit::Allowance &allowed = {},
                                     const PageAudit::SymbolAllowance &allowedSymbols = {})
{
    root->show();
    if (!QTest::qWaitForWindowExposed(root))
        return {};
    return PageAudit::audit(root, {{root, root->grab().toImage()}}, allowed, allowedSymbols);
}

DynamicColor fixed(const QColor &color)
{
    // Both members get the same colour, so whichever one SymbolLabel paints with, the pixels are
    // the colour given.
    return {color, color};
}

/// A flat fill under its children, as a tile or a chip is.
QWidget *tile(QWidget *parent, const QColor &fill, const QRect &geometry)
{
    // A child with an auto-filled Window colour, so what is placed on it is measured against this
    // fill rather than the root's.
    auto *w = new QWidget(parent);
    w->setGeometry(geometry);
    QPalette palette = w->palette();
    palette.setColor(QPalette::Window, fill);
    w->setPalette(palette);
    w->setAutoFillBackground(true);
    return w;
}

/// A widget that paints one of our symbols itself and, when told, says where.
class PaintedSymbol : public QWidget
{
    Q_OBJECT
public:
    // The "symbol" property is always set, but "symbolRect" only when saysWhere is true.
    // iconsAndPaintedSymbolsAreMeasuredWhereTheyShow expects only the one that gives the rect to
    // be measured.
    PaintedSymbol(const QColor &color, bool saysWhere, QWidget *parent)
        : QWidget(parent)
        , m_color(color)
    {
        setProperty("symbol", QStringLiteral("star.fill"));
        if (saysWhere)
            setProperty("symbolRect", place());
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // Paints into the same rect it advertises, so the advertised box covers the painted pixels
        // exactly.
        painter.drawPixmap(place(), Symbols::pixmap(QStringLiteral("star.fill"), 16, m_color));
    }

private:
    // 16x16 at (6, 4) lies within the 28x24 geometry the tests give these widgets.
    static QRect place() { return {6, 4, 16, 16}; }
    QColor m_color;
};

QColor over(const QColor &top, qreal alpha, const QColor &bottom)
{
    // Blends each channel as top * alpha + bottom * (1 - alpha) and returns an opaque colour.
    // Black over white at 0.5 gives 0.5 grey; lime at 0.12 over white gives the pale tile the
    // symbol rows use.
    return QColor::fromRgbF(float(top.redF() * alpha + bottom.redF() * (1 - alpha)),
                            float(top.greenF() * alpha + bottom.greenF() * (1 - alpha)),
                            float(top.blueF() * alpha + bottom.blueF() * (1 - alpha)));
}

} // namespace

class TestPageAudit : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void contrastRatioFollowsTheReadingFormula_data()
    {
        QTest::addColumn<QColor>("a");
        QTest::addColumn<QColor>("b");
        QTest::addColumn<double>("ratio");
        // White has relative luminance 1 and black 0, so (1 + 0.05) / (0 + 0.05) = 21, the largest
        // ratio; equal colours give 1.
        QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
        QTest::newRow("same colour") << QColor(0x80, 0x80, 0x80) << QColor(0x80, 0x80, 0x80) << 1.0;
        // 0x76 and 0x77 grey sit one step apart across the 4.5 threshold (4.54 and 4.48). The
        // first row also puts white first, to show that argument order does not change the ratio.
        QTest::newRow("order does not matter") << QColor(Qt::white) << QColor(0x76, 0x76, 0x76) << 4.54;
        QTest::newRow("grey just short of 4.5") << QColor(0x77, 0x77, 0x77) << QColor(Qt::white) << 4.48;
        QTest::newRow("lime on white") << QColor::fromRgbF(0.78f, 0.95f, 0.2f) << QColor(Qt::white) << 1.3;
    }

    void contrastRatioFollowsTheReadingFormula()
    {
        QFETCH(QColor, a);
        QFETCH(QColor, b);
        QFETCH(double, ratio);
        // Rounds to two decimals so that the table's two-place values compare exactly.
        QCOMPARE(std::round(PageAudit::contrastRatio(a, b) * 100) / 100, ratio);
    }

    void largeTextNeedsLess_data()
    {
        QTest::addColumn<int>("pixels");
        QTest::addColumn<int>("weight");
        QTest::addColumn<double>("required");
        // Normal weight needs 24 px before the 3.0 ratio applies; bold needs only 19 px, and
        // semibold at 19 px still counts as small text.
        QTest::newRow("body") << 13 << int(QFont::Normal) << 4.5;
        QTest::newRow("23 px") << 23 << int(QFont::Normal) << 4.5;
        QTest::newRow("24 px") << 24 << int(QFont::Normal) << 3.0;
        QTest::newRow("18 px bold") << 18 << int(QFont::Bold) << 4.5;
        QTest::newRow("19 px bold") << 19 << int(QFont::Bold) << 3.0;
        QTest::newRow("19 px semibold") << 19 << int(QFont::DemiBold) << 4.5;
    }

    void largeTextNeedsLess()
    {
        QFETCH(int, pixels);
        QFETCH(int, weight);
        QFETCH(double, required);
        QFont font;
        font.setPixelSize(pixels);
        font.setWeight(QFont::Weight(weight));
        QCOMPARE(PageAudit::requiredRatio(font), required);
    }

    void sampleTakesTheCommonestColourAndTheFarthestPixel()
    {
        QImage image(20, 10, QImage::Format_RGB32);
        image.fill(QColor(240, 240, 240));
        // The sample box covers the left 10x10 of the 20x10 image, so 97 of its 100 pixels are the
        // 240 fill.
        image.setPixelColor(3, 3, QColor(200, 200, 200)); // anti-aliased edge
        image.setPixelColor(4, 3, QColor(40, 40, 40));    // the glyph's core
        image.setPixelColor(5, 3, QColor(120, 120, 120));
        const PageAudit::Sample s = PageAudit::sample(image, QRect(0, 0, 10, 10));
        QCOMPARE(s.background, QColor(240, 240, 240));
        // The text colour is the pixel farthest from the background, 40 grey, not the nearer
        // anti-aliased 200 and 120.
        QCOMPARE(s.text, QColor(40, 40, 40));
        QCOMPARE(s.pixels, 100);
        // A box wholly outside the 20-pixel-wide image samples nothing.
        QCOMPARE(PageAudit::sample(image, QRect(30, 0, 5, 5)).pixels, 0);
    }

    void identityNamesClassNameAndTextWithoutFigures()
    {
        QLabel plain(QStringLiteral("1,234 words in 12 days, 4.7 MB"));
        // Each run of figures becomes one "#" ("1,234" and "4.7" alike), so an identity stays the
        // same when the counts on a page change.
        QCOMPARE(PageAudit::identity(&plain), QStringLiteral("QLabel \"# words in # days, # MB\""));
        QPushButton named(QStringLiteral("&Save"));
        named.setObjectName(QStringLiteral("saveEntry"));
        // The object name follows the class after "#", and the mnemonic "&" is dropped from the
        // text.
        QCOMPARE(PageAudit::identity(&named), QStringLiteral("QPushButton#saveEntry \"Save\""));
        QLabel rich(QStringLiteral("<b>Bold</b> text"));
        QCOMPARE(PageAudit::identity(&rich), QStringLiteral("QLabel \"Bold text\""));
        QLabel longText(QString(80, QLatin1Char('x')));
        // 80 characters of text are cut to 48 inside the quotes.
        QCOMPARE(PageAudit::identity(&longText).size(), QStringLiteral("QLabel \"\"").size() + 48);
    }

    void knownFindingsAreReadByTheirKeys()
    {
        const PageAudit::Finding finding{Kind::clipped, QStringLiteral("coach-dark-1240x700.png"),
                                         QStringLiteral("QLabel \"Level # of #\""), QStringLiteral("needs 80x14")};
        // A key is the screenshot name, the kind's name and the identity, joined by tabs. The
        // detail ("needs 80x14") is left out, so a listed finding still matches when its
        // measurement changes.
        QCOMPARE(PageAudit::key(finding), QStringLiteral("coach-dark-1240x700.png\tclipped\tQLabel \"Level # of #\""));

        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("known.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The comment line and the blank line are skipped; only the key line enters the set.
        file.write("# a comment\n\n" + PageAudit::key(finding).toUtf8() + "\n");
        file.close();
        QString error;
        QCOMPARE(PageAudit::readKnownFindings(file.fileName(), &error), QSet<QString>{PageAudit::key(finding)});
        QVERIFY(error.isEmpty());
        // A missing file gives an empty set and an error that names the file.
        QVERIFY(PageAudit::readKnownFindings(dir.filePath(QStringLiteral("missing.txt")), &error).isEmpty());
        QVERIFY(error.contains(QStringLiteral("missing.txt")));
    }

    void cutTextIsFlaggedAndTextThatFitsIsNot()
    {
        auto root = makeRoot();
        const QString text = QStringLiteral("A sentence far too long for its box");
        // width is the text's full advance in the root's font. The labels are then sized against
        // it: half of it is cut, width + 4 fits.
        const int width = QFontMetrics(root->font()).horizontalAdvance(text);
        label(root.get(), text, {10, 10, width / 2, 20})->setObjectName(QStringLiteral("cut"));
        label(root.get(), text, {10, 40, width + 4, 20})->setObjectName(QStringLiteral("whole"));
        // Text already shortened with an ellipsis to half the width fits its box, so "elided" is
        // not flagged.
        const QString elided = QFontMetrics(root->font()).elidedText(text, Qt::ElideRight, width / 2);
        label(root.get(), elided, {10, 70, width / 2, 20})->setObjectName(QStringLiteral("elided"));
        // Fits its own box, but the box it sits in is narrower.
        auto *narrow = new QWidget(root.get());
        narrow->setGeometry(10, 100, width / 2, 30);
        // Its own box is wide enough, but the parent is only width / 2 wide, so the visible part
        // is cut and the label is flagged.
        label(narrow, text, {0, 0, width + 4, 20})->setObjectName(QStringLiteral("cutByParent"));
        // Right-to-left text stands at the right end of a label: cut there, by a narrower parent.
        auto *holder = new QWidget(root.get());
        holder->setGeometry(200, 10, 150, 30);
        const QString arabic = QStringLiteral("ملاحظات الاجتماعات اليومية");
        const int arabicWidth = QFontMetrics(root->font()).horizontalAdvance(arabic);
        // The label is 150 + arabicWidth wide inside a 150-wide holder. Right-aligned text fills
        // the last arabicWidth pixels, all of them past the holder's edge.
        label(holder, arabic, {0, 0, 150 + arabicWidth, 20})->setObjectName(QStringLiteral("rightToLeft"));
        // Same text with 20 px to spare in its own box: not flagged.
        label(root.get(), arabic, {200, 50, arabicWidth + 20, 20})->setObjectName(QStringLiteral("rightToLeftWhole"));
        auto *button = new QPushButton(QStringLiteral("Delete everything now"), root.get());
        button->setObjectName(QStringLiteral("cutButton"));
        // 40 px cannot hold the button's text.
        button->setGeometry(10, 140, 40, 30);

        const QList<PageAudit::Finding> clipped = of(Kind::clipped, auditShown(root.get()));
        QStringList who;
        for (const PageAudit::Finding &f : clipped)
            who.append(f.widget.section(QLatin1Char(' '), 0, 0));
        who.sort();
        QCOMPARE(who, (QStringList{QStringLiteral("QLabel#cut"), QStringLiteral("QLabel#cutByParent"),
                                   QStringLiteral("QLabel#rightToLeft"), QStringLiteral("QPushButton#cutButton")}));
    }

    void wrappedLabelIsCutWhenShorterThanItsTextNeeds()
    {
        auto root = makeRoot(Qt::white, {300, 300});
        const QString text = QStringLiteral("Words that wrap onto several lines when the label is narrow enough to "
                                            "need it, as a card's explanation does.");
        // At 120 px the text wraps to several lines, more than 20 px can hold, so this one is cut.
        auto *shortOne = label(root.get(), text, {10, 10, 120, 20});
        shortOne->setObjectName(QStringLiteral("short"));
        shortOne->setWordWrap(true);
        auto *tall = label(root.get(), text, {150, 10, 120, 10});
        tall->setObjectName(QStringLiteral("tall"));
        tall->setWordWrap(true);
        // Given exactly the height its wrapped text needs at 120 px, so it is not cut.
        tall->setFixedHeight(tall->heightForWidth(120));
        // One word cannot wrap, so word wrap does not save a 60-px box however tall it is.
        auto *longWord = label(root.get(), QStringLiteral("Unbreakablewordthatcannotwrapatall"), {10, 200, 60, 60});
        longWord->setObjectName(QStringLiteral("longWord"));
        longWord->setWordWrap(true);

        const QList<PageAudit::Finding> clipped = of(Kind::clipped, auditShown(root.get()));
        QCOMPARE(clipped.size(), 2);
        QVERIFY2(names(clipped).contains(QStringLiteral("QLabel#short")), qPrintable(names(clipped)));
        QVERIFY2(names(clipped).contains(QStringLiteral("QLabel#longWord")), qPrintable(names(clipped)));
    }

    void lineEditHeightCutsItsPlaceholderButItsWidthDoesNot()
    {
        auto root = makeRoot();
        auto *squashed = new QLineEdit(root.get());
        squashed->setObjectName(QStringLiteral("squashed"));
        squashed->setPlaceholderText(QStringLiteral("Search"));
        // 8 px is too short for the placeholder's line.
        squashed->setGeometry(10, 10, 200, 8);
        auto *narrow = new QLineEdit(root.get());
        narrow->setObjectName(QStringLiteral("narrow"));
        narrow->setPlaceholderText(QStringLiteral("A placeholder the field shortens with an ellipsis"));
        // Too narrow for its placeholder, but the field elides that text itself, so only the
        // squashed field is a finding.
        narrow->setGeometry(10, 40, 60, 30);
        const QList<PageAudit::Finding> clipped = of(Kind::clipped, auditShown(root.get()));
        QCOMPARE(clipped.size(), 1);
        QVERIFY(clipped.first().widget.startsWith(QStringLiteral("QLineEdit#squashed")));
    }

    void widgetPastTheVisibleWidthIsFlaggedOnce()
    {
        auto root = makeRoot(Qt::white, {300, 200});
        auto *inside = new QWidget(root.get());
        // Spans 10..290 inside the 300-wide root: not flagged.
        inside->setGeometry(10, 10, 280, 20);
        auto *past = new QWidget(root.get());
        past->setObjectName(QStringLiteral("past"));
        // Spans 200..350, past the root's 300; the detail gives that range.
        past->setGeometry(200, 40, 150, 20);
        // The child moves with its parent, so only "past" is reported, not the label too.
        new QLabel(QStringLiteral("child of past"), past); // overflows with its parent
        auto *behind = new QWidget(root.get());
        behind->setObjectName(QStringLiteral("behind"));
        // Starting at -20, past the left edge, counts as overflow as well; it is reported after
        // "past", in creation order.
        behind->setGeometry(-20, 70, 60, 20);

        const QList<PageAudit::Finding> over = of(Kind::overflow, auditShown(root.get()));
        QCOMPARE(over.size(), 2);
        QCOMPARE(over.at(0).widget, QStringLiteral("QWidget#past"));
        QVERIFY2(over.at(0).detail.contains(QStringLiteral("200..350")), qPrintable(over.at(0).detail));
        QCOMPARE(over.at(1).widget, QStringLiteral("QWidget#behind"));
    }

    void scrolledColumnKeepsToItsViewport()
    {
        auto root = makeRoot(Qt::white, {300, 200});
        auto *scroll = new QScrollArea(root.get());
        scroll->setObjectName(QStringLiteral("column"));
        scroll->setGeometry(0, 0, 300, 200);
        // With the horizontal bar off, the body's extra width cannot be scrolled into view, while
        // vertical scrolling stays possible.
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setWidgetResizable(true);
        auto *body = new QWidget;
        auto *column = new QVBoxLayout(body);
        auto *wide = new QWidget;
        wide->setObjectName(QStringLiteral("wide"));
        // The 500-pixel minimum forces the body wider than the 300-pixel area.
        wide->setMinimumSize(500, 40);
        column->addWidget(wide);
        auto *tallButFine = new QWidget;
        tallButFine->setMinimumSize(100, 900); // below the fold: scrolled to, not cut
        column->addWidget(tallButFine);
        scroll->setWidget(body);

        const QList<PageAudit::Finding> findings = auditShown(root.get());
        const QList<PageAudit::Finding> over = of(Kind::overflow, findings);
        QCOMPARE(over.size(), 1);
        // The body, wider than the viewport, named by its scroll area.
        QCOMPARE(over.first().widget, QStringLiteral("QWidget in QScrollArea#column"));
        // The 900-pixel child only reaches below the fold, which is neither overflow nor cut text.
        QVERIFY(of(Kind::clipped, findings).isEmpty());
    }

    void greyOnGreyTextIsFlagged_data()
    {
        QTest::addColumn<QColor>("text");
        QTest::addColumn<QColor>("fill");
        QTest::addColumn<int>("pixelSize");
        QTest::addColumn<bool>("flagged");
        QTest::newRow("grey on grey") << QColor(0x77, 0x77, 0x77) << QColor(0x88, 0x88, 0x88) << 13 << true;
        QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 13 << false;
        QTest::newRow("white on dark") << QColor(Qt::white) << QColor(0x13, 0x14, 0x18) << 13 << false;
        // 0x8a on white is about 3.5:1. At 13 px that is below the 4.5 small text needs, and at 28
        // px it is above the 3.0 large text needs.
        QTest::newRow("3.5:1 small") << QColor(0x8a, 0x8a, 0x8a) << QColor(Qt::white) << 13 << true;
        QTest::newRow("3.5:1 large") << QColor(0x8a, 0x8a, 0x8a) << QColor(Qt::white) << 28 << false;
        QTest::newRow("half-black on the light canvas")
            << QColor(0x79, 0x79, 0x7a) << QColor::fromRgbF(0.945f, 0.95f, 0.96f) << 10 << true;
    }

    void greyOnGreyTextIsFlagged()
    {
        QFETCH(QColor, text);
        QFETCH(QColor, fill);
        QFETCH(int, pixelSize);
        QFETCH(bool, flagged);
        auto root = makeRoot(fill);
        QLabel *l = label(root.get(), QStringLiteral("Measured text"), {10, 10, 300, 40}, text);
        QFont font = l->font();
        font.setPixelSize(pixelSize);
        l->setFont(font);
        const QList<PageAudit::Finding> low = of(Kind::contrast, auditShown(root.get()));
        QCOMPARE(low.size(), flagged ? 1 : 0);
        if (flagged) {
            // The detail names both colours in QColor::name's "#rrggbb" form.
            QVERIFY2(low.first().detail.contains(text.name()), qPrintable(low.first().detail));
            QVERIFY2(low.first().detail.contains(fill.name()), qPrintable(low.first().detail));
        }
    }

    void textDrawnOverByAFillIsFlagged()
    {
        // The label's palette is fine; what covers it is not. Only the render tells.
        auto root = makeRoot();
        label(root.get(), QStringLiteral("Hidden under a panel"), {10, 10, 200, 20});
        auto *panel = new QWidget(root.get());
        // Made after the label, so it sits above it and its fill covers the text.
        panel->setGeometry(5, 5, 260, 30);
        QPalette palette = panel->palette();
        palette.setColor(QPalette::Window, QColor(250, 250, 250));
        panel->setPalette(palette);
        panel->setAutoFillBackground(true);
        const QList<PageAudit::Finding> low = of(Kind::contrast, auditShown(root.get()));
        QCOMPARE(low.size(), 1);
        // The grabbed pixels under the label are all panel colour, so the ratio is 1.00:1 although
        // the label's palette is black on white.
        QVERIFY(low.first().detail.startsWith(QStringLiteral("1.00:1")));
    }

    void allowedPairsAndDisabledControlsAreNotFindings()
    {
        auto root = makeRoot(QColor(0x88, 0x88, 0x88));
        label(root.get(), QStringLiteral("Allowed pair"), {10, 10, 200, 20}, QColor(0x77, 0x77, 0x77))
            ->setObjectName(QStringLiteral("allowed"));
        auto *off = new QPushButton(QStringLiteral("Disabled"), root.get());
        off->setGeometry(10, 50, 120, 30);
        off->setEnabled(false);
        QPalette palette = off->palette();
        // Makes the disabled button's text the colour of its own fill, which would be 1:1 if
        // disabled controls were measured.
        palette.setColor(QPalette::Disabled, QPalette::ButtonText, palette.color(QPalette::Disabled, QPalette::Button));
        off->setPalette(palette);
        const auto allow = [](const PageAudit::TextBox &box, const PageAudit::Sample &) {
            return box.widget->objectName() == QLatin1String("allowed");
        };
        // The allowance gets each text box with its sample and returns true to waive it. With it,
        // nothing is flagged; without it, only the grey label is, so the disabled button never
        // counts.
        QVERIFY(of(Kind::contrast, auditShown(root.get(), allow)).isEmpty());
        QCOMPARE(of(Kind::contrast, auditShown(root.get())).size(), 1);
    }

    void itemViewRowsAreMeasuredWhereTheyShow()
    {
        auto root = makeRoot(Qt::white, {300, 120});
        auto *list = new QListWidget(root.get());
        list->setGeometry(0, 0, 300, 120);
        for (int i = 0; i < 40; ++i)
            list->addItem(QStringLiteral("Row %1").arg(i));
        QPalette palette = list->palette();
        palette.setColor(QPalette::Base, QColor(0x88, 0x88, 0x88));
        // 0x80 text on a 0x88 base is near 1:1, so every row that shows is flagged.
        palette.setColor(QPalette::Text, QColor(0x80, 0x80, 0x80));
        list->setPalette(palette);
        const QList<PageAudit::Finding> low = of(Kind::contrast, auditShown(root.get()));
        // Only the rows in view: a list of 40 shows a handful at 120 px.
        QVERIFY2(low.size() >= 3 && low.size() < 10, qPrintable(names(low)));
        // A row is named by its view plus its text with the figures replaced by "#".
        QCOMPARE(low.first().widget, QStringLiteral("QListWidget row \"Row #\""));
    }

    // The symbol's own coverage tells its pixels from the background's, however much of its box
    // it fills; its anti-aliased edge does not count against it.
    void sampleSymbolReadsTheSymbolByItsCoverage()
    {
        const QColor background(240, 240, 240);
        const QColor symbol(30, 90, 30);
        QImage image(12, 12, QImage::Format_RGB32);
        image.fill(background);
        QImage mask(10, 10, QImage::Format_ARGB32);
        mask.fill(Qt::transparent);
        // A disc that fills most of its box: the commonest colour of the box is the symbol's.
        for (int y = 0; y < 10; ++y) {
            for (int x = 0; x < 10; ++x) {
                // A disc centred on (4, 4). 49 pixels lie within d <= 16 and are opaque; the 20 at
                // d 17 to 20 form a ring at alpha 100; the other 31 stay background.
                const int d = (x - 4) * (x - 4) + (y - 4) * (y - 4);
                const int alpha = d <= 16 ? 255 : d <= 20 ? 100 : 0;
                mask.setPixelColor(x, y, QColor(0, 0, 0, alpha));
                if (alpha > 0)
                    image.setPixelColor(x + 1, y + 1, over(symbol, alpha / 255.0, background));
            }
        }
        const PageAudit::Sample s = PageAudit::sampleSymbol(image, QRect(1, 1, 10, 10), mask);
        // The box's commonest colour is the symbol's (49 pixels against 31), yet the background is
        // still read correctly, because the mask tells which pixels are the symbol.
        QCOMPARE(s.background, background);
        // The ring's partial blends do not pull the symbol's colour away from the pure one.
        QCOMPARE(s.text, symbol);
        QVERIFY(s.pixels > 40);
        // A mask of another size is stretched over the box.
        QCOMPARE(PageAudit::sampleSymbol(image, QRect(1, 1, 10, 10), mask.scaled(20, 20)).text, symbol);
        // A box outside the image, or a mask with no coverage, samples no pixels.
        QCOMPARE(PageAudit::sampleSymbol(image, QRect(30, 0, 5, 5), mask).pixels, 0);
        QImage nothing(10, 10, QImage::Format_ARGB32);
        nothing.fill(Qt::transparent);
        QCOMPARE(PageAudit::sampleSymbol(image, QRect(1, 1, 10, 10), nothing).pixels, 0);
    }

    void faintSymbolIsFlagged_data()
    {
        const QColor lime = Theme::lime();
        // Lime at 12% over white, the pale tile the cards use.
        const QColor paleLime = over(lime, 0.12, Qt::white);
        const QColor darkCard(0x1a, 0x1b, 0x1f);
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QColor>("color");
        QTest::addColumn<QColor>("fill");
        QTest::addColumn<bool>("flagged");
        QTest::newRow("lime on white") << "bolt.fill" << lime << QColor(Qt::white) << true;
        QTest::newRow("lime on its faint tile") << "metronome" << lime << paleLime << true;
        QTest::newRow("a filled lime disc on its tile") << "checkmark.circle.fill" << lime << paleLime << true;
        QTest::newRow("the accent's text shade on the tile")
            << "checkmark.circle.fill" << Theme::accentText().light << paleLime << false;
        QTest::newRow("lime on a dark card") << "bolt.fill" << lime << darkCard << false;
        // Symbols need 3:1, not the 4.5:1 of small text.
        QTest::newRow("grey at 3.5:1") << "plus.circle" << QColor(0x8a, 0x8a, 0x8a) << QColor(Qt::white) << false;
        QTest::newRow("grey at 2.6:1") << "plus.circle" << QColor(0xa0, 0xa0, 0xa0) << QColor(Qt::white) << true;
    }

    void faintSymbolIsFlagged()
    {
        QFETCH(QString, symbol);
        QFETCH(QColor, color);
        QFETCH(QColor, fill);
        QFETCH(bool, flagged);
        auto root = makeRoot(fill);
        // At 14 px, placed away from the root's edges.
        auto *mark = new SymbolLabel(symbol, 14, fixed(color), root.get());
        mark->move(20, 20);
        const QList<PageAudit::Finding> findings = auditShown(root.get());
        const QList<PageAudit::Finding> low = of(Kind::symbolContrast, findings);
        QCOMPARE(low.size(), flagged ? 1 : 0);
        // A symbol label is measured only as a symbol, never as text, so no plain contrast finding
        // may appear.
        QVERIFY2(of(Kind::contrast, findings).isEmpty(), qPrintable(names(findings)));
        if (flagged) {
            // A symbol is named by its symbol name, quoted as text would be.
            QCOMPARE(low.first().widget, QStringLiteral("SymbolLabel \"") + symbol + QLatin1Char('"'));
            QVERIFY2(low.first().detail.contains(color.name()), qPrintable(low.first().detail));
            QVERIFY2(low.first().detail.contains(fill.name()), qPrintable(low.first().detail));
            QVERIFY2(low.first().detail.contains(QStringLiteral("below 3.0:1")), qPrintable(low.first().detail));
        }
    }

    // A card as the pages build them: sound symbols, a faint one that only adorns, a faint one on
    // a disabled button, and one faulty symbol, which is the only finding.
    void oneFaintSymbolInACard()
    {
        auto root = makeRoot(Qt::white, {400, 200});
        const QColor paleLime = over(Theme::lime(), 0.12, Qt::white);
        QWidget *chip = tile(root.get(), paleLime, {14, 14, 26, 26});
        (new SymbolLabel(QStringLiteral("bolt.fill"), 14, fixed(Theme::accentText().light), chip))->move(6, 6);
        label(root.get(), QStringLiteral("Your practice plan"), {50, 18, 200, 20});
        QWidget *cell = tile(root.get(), paleLime, {14, 60, 32, 32});
        (new SymbolLabel(QStringLiteral("metronome"), 15, fixed(Theme::lime()), cell))->move(8, 8);
        auto *adornment = new SymbolLabel(QStringLiteral("sparkles"), 28, fixed(QColor(0xe0, 0xe0, 0xe0)), root.get());
        // Pale enough to fail on white, but marked "decorative", so it is skipped.
        adornment->setProperty("decorative", true);
        adornment->move(60, 60);
        auto *off = new QToolButton(root.get());
        off->setIcon(Symbols::icon(QStringLiteral("trash"), QColor(0xee, 0xee, 0xee)));
        off->setGeometry(100, 60, 24, 24);
        // The disabled tool button's faint icon is skipped, as disabled text is.
        off->setEnabled(false);
        (new SymbolLabel(QStringLiteral("clock"), 10, fixed(QColor(0x66, 0x66, 0x66)), root.get()))->move(140, 66);

        const QList<PageAudit::Finding> findings = auditShown(root.get());
        // Exactly one finding of any kind: the label, the chip and the rest add nothing.
        QCOMPARE(findings.size(), 1);
        QCOMPARE(findings.first().kind, Kind::symbolContrast);
        QCOMPARE(findings.first().widget, QStringLiteral("SymbolLabel \"metronome\""));
        // The key spells this kind "symbol-contrast".
        QCOMPARE(PageAudit::key({Kind::symbolContrast, QStringLiteral("coach-light.png"), findings.first().widget, {}}),
                 QStringLiteral("coach-light.png\tsymbol-contrast\tSymbolLabel \"metronome\""));
        // A pair the caller allows is no finding.
        const auto allowLime = [](const PageAudit::SymbolBox &, const PageAudit::Sample &sample) {
            // Compares with a tolerance of one per channel, allowing for rounding in the sampled
            // pixels.
            const QColor lime = Theme::lime().toRgb();
            return std::abs(sample.text.red() - lime.red()) <= 1 && std::abs(sample.text.green() - lime.green()) <= 1
                   && std::abs(sample.text.blue() - lime.blue()) <= 1;
        };
        QVERIFY(of(Kind::symbolContrast, auditShown(root.get(), {}, allowLime)).isEmpty());
    }

    // Icons of buttons are measured where the button draws them, and so is a symbol a widget
    // paints itself when it says where; one that does not say is not measured.
    void iconsAndPaintedSymbolsAreMeasuredWhereTheyShow()
    {
        auto root = makeRoot(Qt::white, {400, 200});
        // 0xd8 on white is well below 3:1, so each symbol in this colour is flagged once measured.
        const QColor faint(0xd8, 0xd8, 0xd8);
        auto *iconOnly = new QToolButton(root.get());
        iconOnly->setObjectName(QStringLiteral("iconOnly"));
        iconOnly->setAutoRaise(true);
        iconOnly->setIcon(Symbols::icon(QStringLiteral("square.and.arrow.up"), faint));
        iconOnly->setGeometry(10, 10, 28, 28);
        auto *withText = new QPushButton(Symbols::icon(QStringLiteral("mic.fill"), faint),
                                         QStringLiteral("Record attempt 1"), root.get());
        withText->setObjectName(QStringLiteral("withText"));
        withText->setFlat(true);
        withText->setGeometry(50, 10, 200, 30);
        auto *sound = new QToolButton(root.get());
        sound->setObjectName(QStringLiteral("sound"));
        sound->setAutoRaise(true);
        // A dark icon that passes, so it never shows up among the findings.
        sound->setIcon(Symbols::icon(QStringLiteral("trash"), QColor(0x55, 0x55, 0x55)));
        sound->setGeometry(260, 10, 28, 28);
        auto *painted = new PaintedSymbol(faint, true, root.get());
        painted->setObjectName(QStringLiteral("painted"));
        painted->setGeometry(10, 60, 28, 24);
        auto *unsaid = new PaintedSymbol(faint, false, root.get());
        unsaid->setObjectName(QStringLiteral("unsaid"));
        // The same faint symbol, but without a "symbolRect" it is not measured.
        unsaid->setGeometry(50, 60, 28, 24);
        // A plain label given one of our symbols, known by its accessible name; a picture of
        // another program's is not ours to measure.
        auto *named = new QLabel(root.get());
        named->setObjectName(QStringLiteral("named"));
        // The accessible name is a symbol name, so this picture is measured as that symbol.
        named->setAccessibleName(QStringLiteral("plus.circle"));
        named->setPixmap(Symbols::pixmap(QStringLiteral("plus.circle"), 12, faint));
        named->setGeometry(90, 60, 12, 12);
        auto *appIcon = new QLabel(root.get());
        // An accessible name that is no symbol name keeps this same picture out of the audit.
        appIcon->setAccessibleName(QStringLiteral("Mail"));
        appIcon->setPixmap(Symbols::pixmap(QStringLiteral("plus.circle"), 12, faint));
        appIcon->setGeometry(110, 60, 12, 12);

        const QList<PageAudit::Finding> low = of(Kind::symbolContrast, auditShown(root.get()));
        QStringList who;
        for (const PageAudit::Finding &f : low)
            who.append(f.widget.section(QLatin1Char(' '), 0, 0));
        who.sort();
        QCOMPARE(who, (QStringList{QStringLiteral("PaintedSymbol#painted"), QStringLiteral("QLabel#named"),
                                   QStringLiteral("QPushButton#withText"), QStringLiteral("QToolButton#iconOnly")}));
        // Each measured on the white behind it, not on its own box's commonest colour.
        for (const PageAudit::Finding &f : low)
            QVERIFY2(f.detail.endsWith(QStringLiteral(" on #ffffff")),
                     qPrintable(f.widget + QStringLiteral(": ") + f.detail));
    }
};

// QTEST_MAIN supplies main() for this test; the moc include is needed for the Q_OBJECT classes in
// this file.
QTEST_MAIN(TestPageAudit)
#include "tst_page_audit.moc"
