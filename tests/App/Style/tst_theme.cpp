#include "App/Base/AppearanceMode.h"
#include "App/Base/Settings.h"
#include "App/Style/LimeButtonStyle.h"
#include "App/Style/QuietButtonStyle.h"
#include "App/Style/Theme.h"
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
    QPalette p;
    p.setColor(QPalette::Window, window);
    return p;
}

QImage render(QPushButton &button)
{
    QImage image(button.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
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
        QVERIFY(qAbs(Theme::cardStroke().resolve(dark).alphaF() - 0.06f) < 0.001f);
        QCOMPARE(Theme::cardStroke().resolve(dark).red(), 255);
        QCOMPARE(Theme::cardStroke().resolve(light).red(), 0);
        // Middle grey is not dark.
        QVERIFY(!Theme::isDark(paletteWithWindow(QColor(128, 128, 128))));
    }

    void appearanceChoice_data()
    {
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
        settings.remove(Settings::appearanceMode);
        if (stored != QLatin1String("-"))
            settings.setString(Settings::appearanceMode, stored);
        QCOMPARE(rawValue(currentAppearanceMode(settings)), mode);
    }

    void appearanceModeValues()
    {
        QCOMPARE(allAppearanceModes(),
                 (QList<AppearanceMode>{AppearanceMode::light, AppearanceMode::dark, AppearanceMode::system}));
        QVERIFY(!appearanceModeFromRawValue(QStringLiteral("Dark")));
        QVERIFY(appearanceModeFromRawValue(QStringLiteral("system")) == AppearanceMode::system);
        const FakeDesktopAppearance darkDesktop(true);
        const FakeDesktopAppearance lightDesktop(false);
        QVERIFY(appearanceIsDark(AppearanceMode::system, &darkDesktop));
        QVERIFY(!appearanceIsDark(AppearanceMode::system, &lightDesktop));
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
        QCOMPARE(hint.width(), metrics.horizontalAdvance(QStringLiteral("Continue")) + 32);
        QCOMPARE(hint.height(), qMax(metrics.height(), 14) + 14);
        button.resize(hint);

        QImage image = render(button);
        // Inside the capsule, left of the text: lime. Outside its rounded corner: nothing.
        const QColor fill = image.pixelColor(6, hint.height() / 2);
        QCOMPARE(fill.alpha(), 255);
        QVERIFY(qAbs(fill.red() - Theme::lime().red()) <= 1 && qAbs(fill.green() - Theme::lime().green()) <= 1);
        QCOMPARE(image.pixelColor(0, 0).alpha(), 0);

        button.setDown(true);
        image = render(button);
        QVERIFY(qAbs(image.pixelColor(6, hint.height() / 2).alpha() - 191) <= 2);
        button.setDown(false);
        image = render(button);
        QCOMPARE(image.pixelColor(6, hint.height() / 2).alpha(), 255);
    }

    void quietButtonIsFaint()
    {
        QPushButton button(QStringLiteral("Cancel"));
        QPalette palette = button.palette();
        palette.setColor(QPalette::ButtonText, Qt::black);
        button.setPalette(palette);
        QuietButtonStyle::apply(&button);
        QCOMPARE(button.font().weight(), QFont::Medium);
        button.resize(button.sizeHint());
        const QImage image = render(button);
        // Black at a tenth, at 0.6 opacity: alpha 0.06.
        QVERIFY(qAbs(image.pixelColor(6, button.height() / 2).alpha() - 15) <= 2);
    }

private:
    QTemporaryDir m_dir;
};

QTEST_MAIN(TestTheme)
#include "tst_theme.moc"
