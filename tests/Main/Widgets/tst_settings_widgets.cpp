/*
 * Exercises the settings widgets (row, card, appearance swatch, application icon, sheet overlay
 * and toggle switch) by building each one, often inside a shown window, and checking its geometry,
 * signals or rendered pixels. CountingCatalog takes the place of the application catalog and
 * records every bundle identifier it is asked about, so the icon test can prove that lookups are
 * cached per identifier. The pixel tests paint under the light and dark palettes from appearance()
 * and compare against Theme colours composited with ContrastRatio.
 */
#include "App/Style/Theme.h"
#include "App/Style/Typography.h"
#include "Main/Widgets/AppIconView.h"
#include "Main/Widgets/AppearanceSwatch.h"
#include "Main/Widgets/SettingsCard.h"
#include "Main/Widgets/SettingsRow.h"
#include "Main/Widgets/SheetHeader.h"
#include "Main/Widgets/SheetOverlay.h"
#include "Main/Widgets/SymbolLabel.h"
#include "Main/Widgets/ToggleSwitch.h"
#include "Platform/AppCatalog.h"
#include "support/ContrastRatio.h"

#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

namespace {

/// Knows the icons the test lays out, and counts the questions.
class CountingCatalog : public AppCatalog
{
public:
    // Bundle identifier to icon path; an identifier not in the hash yields an empty path through
    // QHash::value.
    QHash<QString, QString> icons;
    // Every identifier passed to application(), in call order and with repeats, so a second lookup
    // of the same identifier would show up here.
    QStringList asked;

    std::optional<FrontWindow> frontWindow() override { return std::nullopt; }
    QList<RunningApplication> runningApplications() override { return {}; }
    // Records the question before answering; the returned identity carries only the icon path,
    // empty when unknown.
    AppIdentity application(const QString &bundleId) override
    {
        asked.append(bundleId);
        AppIdentity identity;
        identity.iconPath = icons.value(bundleId);
        return identity;
    }
};

} // namespace

/// The settings card, row, appearance swatch and application icon.
class TestSettingsWidgets : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void rowKeepsItsControlApartAndWrapsItsCaption()
    {
        QWidget host;
        auto *layout = new QVBoxLayout(&host);
        // A row without a caption, whose caption() is expected to be null.
        auto *plain = new SettingsRow(QStringLiteral("Version"), {}, new QLabel(QStringLiteral("0.1.0")), &host);
        auto *wide = new QPushButton(QStringLiteral("A very wide control indeed, wider than most"));
        const QString caption = QStringLiteral("A caption long enough to need several lines in a narrow row, and "
                                               "then some more words so that it surely wraps.");
        auto *captioned = new SettingsRow(QStringLiteral("Label"), caption, wide, &host);
        layout->addWidget(plain);
        layout->addWidget(captioned);
        layout->addStretch(1);
        // 420 pixels is narrow enough that the long caption beside the wide button has to wrap.
        host.resize(420, 300);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QVERIFY(!plain->caption());
        QCOMPARE(captioned->caption()->text(), caption);
        // More than two line heights means the caption wrapped onto at least three lines.
        QVERIFY(captioned->caption()->height() > 2 * captioned->caption()->fontMetrics().height());
        QVERIFY(captioned->height() > plain->height());
        const QRect texts = captioned->label()->geometry().united(captioned->caption()->geometry());
        // The control's left edge keeps at least minimumGap from the right edge of the label and
        // caption taken together.
        QVERIFY(wide->geometry().left() - texts.right() >= SettingsRow::minimumGap);
        // The control stays centred against the texts.
        QVERIFY(qAbs(wide->geometry().center().y() - captioned->rect().center().y()) <= 2);
    }

    void cardShowsItsHeaderAtTheLeft()
    {
        SettingsCard card(QStringLiteral("mic.fill"), Theme::chartLime(), QStringLiteral("Audio"),
                          QStringLiteral("How you capture."));
        // A row may be given no control at all.
        card.content()->addWidget(new SettingsRow(QStringLiteral("Microphone"), {}, nullptr));
        card.resize(500, 200);
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        QCOMPARE(card.symbolLabel()->symbol(), QStringLiteral("mic.fill"));
        const QWidget *row = card.findChild<SettingsRow *>();
        // Rows in the content area start exactly at the card's inset from its left edge.
        QCOMPARE(row->mapTo(&card, QPoint(0, 0)).x(), SettingsCard::inset);
        QVERIFY(card.titleLabel()->mapTo(&card, QPoint(0, 0)).x() < 100);
    }

    void swatchReportsEveryClickAndNeverSelectsItself()
    {
        AppearanceSwatch swatch(AppearanceMode::system, true);
        QSignalSpy clicks(&swatch, &AppearanceSwatch::clicked);
        swatch.resize(swatch.sizeHint());
        // A click near the bottom-left corner still counts as a click on the swatch.
        QTest::mouseClick(&swatch, Qt::LeftButton, {}, QPoint(2, swatch.height() - 2)); // a corner, not a drawn part
        QTest::mouseClick(&swatch, Qt::LeftButton);
        QCOMPARE(clicks.size(), 2);
        // The swatch was built selected; clicks emit clicked but leave selection to the caller.
        QVERIFY(swatch.isSelected());
        swatch.setSelected(false);
        // An unselected swatch shows the plain circle mark.
        QCOMPARE(swatch.markSymbol(), QStringLiteral("circle"));
        QCOMPARE(swatch.text(), QStringLiteral("System"));
    }

    void iconIsLookedUpOncePerIdentifier()
    {
        QTemporaryDir dir;
        const QString png = dir.filePath(QStringLiteral("code.png"));
        QImage image(32, 32, QImage::Format_ARGB32);
        image.fill(Qt::red);
        QVERIFY(image.save(png));
        CountingCatalog catalog;
        catalog.icons.insert(QStringLiteral("code"), png);

        // With no identifier the view shows the placeholder without consulting the catalog.
        AppIconView absent(std::nullopt, &catalog);
        QVERIFY(absent.showsPlaceholder());
        QVERIFY(catalog.asked.isEmpty());

        AppIconView first(QStringLiteral("code"), &catalog);
        // Same identifier as first: the cached result is reused, so "code" appears only once in
        // asked.
        AppIconView second(QStringLiteral("code"), &catalog);
        QVERIFY(!first.showsPlaceholder() && !second.showsPlaceholder());
        QCOMPARE(first.size(), QSize(AppIconView::side, AppIconView::side));

        // An unknown identifier gets an empty icon path and falls back to the dashed placeholder
        // symbol.
        AppIconView missing(QStringLiteral("not.installed"), &catalog);
        QVERIFY(missing.showsPlaceholder());
        QCOMPARE(missing.property("symbol").toString(), QStringLiteral("app.dashed"));
        // Installed later: still missing for this run.
        catalog.icons.insert(QStringLiteral("not.installed"), png);
        AppIconView again(QStringLiteral("not.installed"), &catalog);
        QVERIFY(again.showsPlaceholder());
        // An empty string is looked up like any other identifier, once, and then cached.
        AppIconView empty(QString(), &catalog);
        AppIconView emptyAgain(QString(), &catalog);
        // Three lookups in all: one per distinct identifier, none for the absent one.
        QCOMPARE(catalog.asked, (QStringList{"code", "not.installed", ""}));
    }

    void sheetPanelIsOpaque_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }

    // Nothing of the page shows through a sheet: here a lime block (a switch, a button) stands
    // right under it, and the panel still shows only its own colours.
    void sheetPanelIsOpaque()
    {
        QFETCH(bool, dark);
        QWidget window;
        window.setPalette(appearance(dark));
        window.resize(600, 500);
        auto *underneath = new QWidget(&window);
        underneath->setAutoFillBackground(true);
        QPalette lime = underneath->palette();
        lime.setColor(QPalette::Window, Theme::lime());
        underneath->setPalette(lime);
        underneath->setGeometry(window.rect());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // The sheet is a plain widget; SheetOverlay::present lays it over the window.
        auto *sheet = new QWidget;
        auto *column = new QVBoxLayout(sheet);
        // The 120-pixel bottom margin leaves a bare stretch of panel below the header, where the
        // samples are taken.
        column->setContentsMargins(20, 20, 20, 120);
        column->addWidget(new SheetHeader(QStringLiteral("Choose an application"),
                                          QStringLiteral("The rule applies whenever you dictate into it."), sheet));
        sheet->setFixedWidth(340);
        SheetOverlay *overlay = SheetOverlay::present(sheet, &window);
        QVERIFY(overlay->isVisible());
        const QImage image = window.grab().toImage();
        const QRect panel = sheet->geometry();
        // The panel should show the card fill composited over the canvas, with no trace of the
        // lime underneath.
        const QColor expected = ContrastRatio::over(Theme::cardFill().resolve(dark), Theme::canvas().resolve(dark));
        // Below the header, where the sheet draws nothing of its own.
        for (const QPoint &spot :
             {QPoint(panel.left() + 20, panel.bottom() - 30), QPoint(panel.center().x(), panel.bottom() - 60)}) {
            const QColor drawn = image.pixelColor(spot);
            // Each channel may differ by up to 2 to allow for rounding in blending.
            QVERIFY2(qAbs(drawn.red() - expected.red()) <= 2 && qAbs(drawn.green() - expected.green()) <= 2
                         && qAbs(drawn.blue() - expected.blue()) <= 2,
                     qPrintable(drawn.name() + QStringLiteral(" instead of ") + expected.name()));
        }
    }

    void offSwitchStandsOut_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }

    // A switch that is off: its knob stands out from its track (3:1), on a card of the page.
    void offSwitchStandsOut()
    {
        QFETCH(bool, dark);
        QWidget card;
        QPalette colours = appearance(dark);
        // The card's background is the same composited card fill the sheet test expects, as on a
        // real page.
        colours.setColor(QPalette::Window,
                         ContrastRatio::over(Theme::cardFill().resolve(dark), Theme::canvas().resolve(dark)));
        card.setPalette(colours);
        card.resize(100, 60);
        auto *toggle = new ToggleSwitch(&card);
        toggle->move(20, 20);
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        const QImage image = card.grab().toImage();
        const QPoint origin = toggle->pos();
        // Half the track height from the left lands on the knob of a switch that is off.
        const int knobCentre = ToggleSwitch::trackHeight / 2;
        const QColor knob = image.pixelColor(origin + QPoint(knobCentre, knobCentre));
        // The same distance in from the right end lands on bare track, mirroring the knob sample.
        const QColor track = image.pixelColor(origin + QPoint(ToggleSwitch::trackWidth - knobCentre, knobCentre));
        const double contrast = ContrastRatio::between(knob, track);
        // The contrast ratio between knob and track must reach 3:1; the message reports the
        // measured value.
        QVERIFY2(contrast >= 3, qPrintable(QString::number(contrast)));
    }

private:
    // A window's palette as the application gives it in the light or the dark appearance.
    static QPalette appearance(bool dark)
    {
        // Only the window and text roles are set; all other roles keep QPalette's defaults.
        QPalette colours;
        colours.setColor(QPalette::Window, Theme::canvas().resolve(dark));
        colours.setColor(QPalette::WindowText, Typography::primaryText().resolve(dark));
        return colours;
    }
};

// The test class is declared in this .cpp file, so its moc output is included here for Q_OBJECT to
// link.
QTEST_MAIN(TestSettingsWidgets)
#include "tst_settings_widgets.moc"
