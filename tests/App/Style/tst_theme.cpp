/*
 * Tests Theme's fixed and palette-dependent colours, the parsing and choice of the appearance
 * mode, and the lime and quiet pill button styles. The button styles are tested by rendering
 * buttons into images and reading pixels. render paints a button onto a transparent image, so the
 * alpha at a point is the capsule's own opacity there. The point six pixels from the left at
 * mid-height lies inside the capsule, left of the text. Palette-dependent colours are resolved
 * against paletteWithWindow, which sets only the Window colour.
 */
#include "App/Base/AppearanceMode.h"
#include "App/Base/Settings.h"
#include "App/Style/LimeButtonStyle.h"
#include "App/Style/QuietButtonStyle.h"
#include "App/Style/Theme.h"
#include "support/ContrastRatio.h"
#include "support/FakeDesktopAppearance.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

QPalette paletteWithWindow(const QColor &window)
{
    // Only the Window role is set, so whether the palette counts as dark rests on that colour
    // alone.
    QPalette p;
    p.setColor(QPalette::Window, window);
    return p;
}

QImage render(QPushButton &button)
{
    QImage image(button.size(), QImage::Format_ARGB32_Premultiplied);
    // Starting transparent means any pixel the button does not paint keeps alpha 0.
    image.fill(Qt::transparent);
    // Only DrawChildren is passed, without DrawWindowBackground, so the widget's background is not
    // painted under the capsule.
    button.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

} // namespace

class TestTheme : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fixedColours()
    {
        // The fixed colours are compared exactly, as the floating-point components they are built
        // from.
        QCOMPARE(Theme::lime(), QColor::fromRgbF(0.78f, 0.95f, 0.2f));
        QCOMPARE(Theme::purple(), QColor::fromRgbF(0.8f, 0.72f, 0.97f));
        QCOMPARE(Theme::ink(), QColor::fromRgbF(0.1f, 0.1f, 0.11f));
        const QList<QColor> palette = Theme::topicPalette();
        QCOMPARE(palette.size(), 6);
        QCOMPARE(palette.at(0), QColor(132, 104, 224));
        QCOMPARE(palette.at(5), QColor(46, 158, 143));
        // The dark chart colours are the palette's first two.
        QCOMPARE(Theme::chartLime().dark, palette.at(1));
        QCOMPARE(Theme::chartPurple().dark, palette.at(0));
        QCOMPARE(Theme::chartLime().light, QColor(110, 139, 0));
    }

    void dynamicColoursFollowTheSurroundings()
    {
        const QPalette dark = paletteWithWindow(QColor::fromRgbF(0.075f, 0.08f, 0.095f));
        const QPalette light = paletteWithWindow(QColor(240, 240, 240));
        QVERIFY(Theme::isDark(dark));
        QVERIFY(!Theme::isDark(light));
        QCOMPARE(Theme::canvas().resolve(dark), QColor::fromRgbF(0.075f, 0.08f, 0.095f));
        QCOMPARE(Theme::canvas().resolve(light), QColor::fromRgbF(0.945f, 0.95f, 0.96f));
        QCOMPARE(Theme::cardFill().resolve(light), QColor(Qt::white));
        // In dark mode the card stroke is white at 6% alpha. In light mode it is black.
        QVERIFY(qAbs(Theme::cardStroke().resolve(dark).alphaF() - 0.06f) < 0.001f);
        QCOMPARE(Theme::cardStroke().resolve(dark).red(), 255);
        QCOMPARE(Theme::cardStroke().resolve(light).red(), 0);
        // Middle grey is not dark.
        QVERIFY(!Theme::isDark(paletteWithWindow(QColor(128, 128, 128))));
    }

    void appearanceChoice_data()
    {
        // "-" marks a row where the key is removed and never written, which is different from
        // writing an empty string.
        QTest::addColumn<QString>("stored"); // "-": never set
        QTest::addColumn<QString>("mode");
        QTest::newRow("never set") << "-"
                                   << "dark";
        QTest::newRow("light") << "light"
                               << "light";
        QTest::newRow("system") << "system"
                                << "system";
        QTest::newRow("dark") << "dark"
                              << "dark";
        // Matching is case-sensitive, and unknown values fall back to the default. So "Light" and
        // "auto" both give dark, just as a key that was never set does.
        QTest::newRow("capital L") << "Light"
                                   << "dark";
        QTest::newRow("auto") << "auto"
                              << "dark";
    }

    void appearanceChoice()
    {
        QFETCH(QString, stored);
        QFETCH(QString, mode);
        Settings settings(m_dir.filePath(QStringLiteral("appearance.ini")));
        // The INI file is shared by all rows, so the key is cleared first.
        settings.remove(Settings::appearanceMode);
        if (stored != QLatin1String("-"))
            settings.setString(Settings::appearanceMode, stored);
        QCOMPARE(rawValue(currentAppearanceMode(settings)), mode);
    }

    void appearanceModeValues()
    {
        // The order of the modes is part of the contract: light, then dark, then system.
        QCOMPARE(allAppearanceModes(),
                 (QList<AppearanceMode>{AppearanceMode::light, AppearanceMode::dark, AppearanceMode::system}));
        // Parsing is case-sensitive: "Dark" gives an empty optional.
        QVERIFY(!appearanceModeFromRawValue(QStringLiteral("Dark")));
        QVERIFY(appearanceModeFromRawValue(QStringLiteral("system")) == AppearanceMode::system);
        const FakeDesktopAppearance darkDesktop(true);
        const FakeDesktopAppearance lightDesktop(false);
        QVERIFY(appearanceIsDark(AppearanceMode::system, &darkDesktop));
        QVERIFY(!appearanceIsDark(AppearanceMode::system, &lightDesktop));
        // Under "system" with no desktop to ask, the result is light.
        QVERIFY(!appearanceIsDark(AppearanceMode::system, nullptr));
        QVERIFY(appearanceIsDark(AppearanceMode::dark, &lightDesktop));
        QVERIFY(!appearanceIsDark(AppearanceMode::light, &darkDesktop));
    }

    void limeButtonIsACapsuleThatDimsWhilePressed()
    {
        QPushButton button(QStringLiteral("Continue"));
        LimeButtonStyle::apply(&button);
        const QFontMetrics metrics(button.font());
        QCOMPARE(button.font().pixelSize(), 12);
        QCOMPARE(button.font().weight(), QFont::DemiBold);
        const QSize hint = button.sizeHint();
        // The width is the text's advance plus 32 px of padding. The height is the text height, at
        // least 14, plus 14. For example, a text height of 15 gives 29.
        QCOMPARE(hint.width(), metrics.horizontalAdvance(QStringLiteral("Continue")) + 32);
        QCOMPARE(hint.height(), qMax(metrics.height(), 14) + 14);
        button.resize(hint);

        QImage image = render(button);
        // Inside the capsule, left of the text: lime. Outside its rounded corner: nothing.
        const QColor fill = image.pixelColor(6, hint.height() / 2);
        QCOMPARE(fill.alpha(), 255);
        QVERIFY(qAbs(fill.red() - Theme::lime().red()) <= 1 && qAbs(fill.green() - Theme::lime().green()) <= 1);
        // The top-left pixel lies outside the rounded corner, so nothing is painted there.
        QCOMPARE(image.pixelColor(0, 0).alpha(), 0);

        button.setDown(true);
        image = render(button);
        // While pressed, the fill drops to about 191 of 255, roughly three quarters, within 2.
        QVERIFY(qAbs(image.pixelColor(6, hint.height() / 2).alpha() - 191) <= 2);
        button.setDown(false);
        image = render(button);
        // Releasing the button restores the fill to fully opaque.
        QCOMPARE(image.pixelColor(6, hint.height() / 2).alpha(), 255);
    }

    void quietButtonIsFaint()
    {
        QPushButton button(QStringLiteral("Cancel"));
        QPalette palette = button.palette();
        // The quiet fill is derived from ButtonText, so black makes the expected alpha
        // predictable.
        palette.setColor(QPalette::ButtonText, Qt::black);
        button.setPalette(palette);
        QuietButtonStyle::apply(&button);
        QCOMPARE(button.font().weight(), QFont::Medium);
        button.resize(button.sizeHint());
        // 0.06 × 255 is about 15, which is the alpha checked at the fill point, within 2.
        const QImage image = render(button);
        // Black at a tenth, at 0.6 opacity: alpha 0.06.
        QVERIFY(qAbs(image.pixelColor(6, button.height() / 2).alpha() - 15) <= 2);
    }

    void disabledButtonsLookDisabled_data()
    {
        QTest::addColumn<bool>("primary");
        QTest::newRow("lime") << true;
        QTest::newRow("quiet") << false;
    }

    // A disabled "Add" or "Save" must not look like one that can be pressed: the whole capsule
    // fades, and comes back when the button is enabled again.
    void disabledButtonsLookDisabled()
    {
        QFETCH(bool, primary);
        QPushButton button(QStringLiteral("Add"));
        QPalette palette = button.palette();
        palette.setColor(QPalette::ButtonText, Qt::black);
        button.setPalette(palette);
        if (primary)
            LimeButtonStyle::apply(&button);
        else
            QuietButtonStyle::apply(&button);
        button.resize(button.sizeHint());
        const QPoint fillSpot(6, button.height() / 2);
        // This is the enabled alpha at the fill point: 255 for lime, about 15 for quiet. The faded
        // value is derived from it.
        const int enabled = render(button).pixelColor(fillSpot).alpha();
        button.setEnabled(false);
        const QImage faded = render(button);
        // When disabled, the alpha is expected to be the enabled alpha times disabledOpacity,
        // rounded, within 2.
        QVERIFY2(qAbs(faded.pixelColor(fillSpot).alpha() - qRound(enabled * PillButtonStyle::disabledOpacity)) <= 2,
                 qPrintable(QString::number(faded.pixelColor(fillSpot).alpha())));
        // The label fades with it: on the page, its contrast with its capsule falls to half or less.
        const auto labelContrast = [&button, &fillSpot] {
            QImage page(button.size(), QImage::Format_ARGB32_Premultiplied);
            // The button is painted onto a white page here, so the contrast is measured as it
            // appears on a page rather than against transparency.
            page.fill(Qt::white);
            button.render(&page, QPoint(), QRegion(), QWidget::DrawChildren);
            // Skips 12 px at each end to stay off the capsule's rounded ends. Compares the
            // strongest pixel with the fill pixel.
            return ContrastRatio::strongestIn(page, page.rect().adjusted(12, 0, -12, 0), page.pixelColor(fillSpot));
        };
        const double disabled = labelContrast();
        button.setEnabled(true);
        const double enabledContrast = labelContrast();
        // The disabled label's contrast must be at most half of the enabled label's.
        QVERIFY2(disabled <= enabledContrast / 2,
                 qPrintable(QStringLiteral("%1 against %2").arg(disabled).arg(enabledContrast)));
        // Enabling the button again brings back exactly the original fill alpha.
        QCOMPARE(render(button).pixelColor(fillSpot).alpha(), enabled);
    }

    // A pill button with a symbol ("Record attempt" with the microphone) draws the symbol left of
    // its text, the two centred together, and is wide enough for both.
    void pillButtonDrawsItsIconBeforeItsText()
    {
        QPushButton button(QStringLiteral("Record attempt 1"));
        LimeButtonStyle::apply(&button);
        QPixmap mark(14, 14);
        // A pure red icon is easy to tell apart from dark ink on lime in the pixel scan below.
        mark.fill(Qt::red);
        button.setIcon(QIcon(mark));
        button.setIconSize(QSize(14, 14));
        const QFontMetrics metrics(button.font());
        const int textWidth = metrics.horizontalAdvance(button.text());
        // The expected width is icon 14, plus the spacing, plus the text, plus 32 px of padding,
        // within 1 px.
        QVERIFY(qAbs(button.sizeHint().width() - (14 + PillButtonStyle::iconSpacing + textWidth + 32)) <= 1);
        button.resize(button.sizeHint());
        const QImage image = render(button);

        QRect icon;
        int textLeft = image.width();
        int textRight = -1;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // Strong red counts as icon. Opaque pixels darker than lightness 80 count as text
                // ink.
                if (c.red() > 200 && c.green() < 60 && c.blue() < 60)
                    icon |= QRect(x, y, 1, 1);
                else if (c.alpha() == 255 && c.lightness() < 80) { // ink on lime
                    textLeft = qMin(textLeft, x);
                    textRight = qMax(textRight, x);
                }
            }
        }
        // The red pixels must fill exactly the 14 by 14 icon, neither scaled nor clipped.
        QCOMPARE(icon.size(), QSize(14, 14));
        QVERIFY(icon.right() < textLeft);
        // The gap between the icon and the text is at most the spacing plus 3 px, allowing for the
        // glyph's side bearing.
        QVERIFY(textLeft - icon.right() <= PillButtonStyle::iconSpacing + 3);
        // Centred as one: the same room left of the symbol as right of the text.
        QVERIFY2(qAbs(icon.left() - (image.width() - 1 - textRight)) <= 3,
                 qPrintable(QStringLiteral("%1 %2").arg(icon.left()).arg(image.width() - 1 - textRight)));
    }

private:
    QTemporaryDir m_dir;
};

// A full QApplication, because QPushButton needs one.
QTEST_MAIN(TestTheme)
#include "tst_theme.moc"
