// The appearance choice applied to the whole program: every window and popup, and the fields'
// placeholders, drawn light or dark as the setting (and under "system" the desktop) says.
#include "App/Base/Settings.h"
#include "App/Style/ApplicationAppearance.h"
#include "App/Style/Theme.h"
#include "App/Style/Typography.h"
#include "support/ContrastRatio.h"
#include "support/FakeDesktopAppearance.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <QVBoxLayout>

#include <memory>

namespace {

/// Mean lightness of a rendering: what the eye takes as the window's tone.
int meanLightness(const QImage &image)
{
    // Lightness is 0 to 255 per pixel, so the mean falls in that range too. The sum is kept in 64
    // bits.
    qint64 sum = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            sum += image.pixelColor(x, y).lightness();
    }
    // The divisor is at least 1, so an empty image gives 0 instead of a division by zero.
    return int(sum / std::max(1, image.width() * image.height()));
}

bool looksDark(QWidget *window)
{
    // The thresholds, below 100 and above 160, leave a gap between them, so a mid-grey rendering
    // counts as neither dark nor light.
    return meanLightness(window->grab().toImage()) < 100;
}

bool looksLight(QWidget *window)
{
    return meanLightness(window->grab().toImage()) > 160;
}

QWidget *tooltipWindow()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        // The tooltip window is found by its class name through inherits. The first visible one is
        // returned.
        if (widget->inherits("QTipLabel") && widget->isVisible())
            return widget;
    }
    return nullptr;
}

} // namespace

class TestApplicationAppearance : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // init and cleanup run around every test function and every data row. Each row therefore gets
    // a new Settings object over the same appearance.ini.
    void init() { m_settings = std::make_unique<Settings>(m_dir.filePath(QStringLiteral("appearance.ini"))); }
    void cleanup()
    {
        // Removing the mode before the object is dropped means the next row starts with the key
        // unset.
        m_settings->remove(Settings::appearanceMode);
        m_settings.reset();
    }

    void followsTheChoiceAndTheDesktop_data()
    {
        QTest::addColumn<QString>("mode"); // empty: never set
        QTest::addColumn<bool>("desktopDark");
        QTest::addColumn<bool>("dark");
        // When the key is never set, the result is dark whatever the desktop prefers. The "capital
        // L" row expects dark too, because "Light" is not taken as light.
        QTest::newRow("never set") << QString() << false << true;
        QTest::newRow("light on a dark desktop") << QStringLiteral("light") << true << false;
        QTest::newRow("dark on a light desktop") << QStringLiteral("dark") << false << true;
        QTest::newRow("system, dark desktop") << QStringLiteral("system") << true << true;
        QTest::newRow("system, light desktop") << QStringLiteral("system") << false << false;
        QTest::newRow("capital L") << QStringLiteral("Light") << false << true;
    }

    // The choice at construction, every later change of the setting, and under "system" (only
    // then) every change of the desktop's preference.
    void followsTheChoiceAndTheDesktop()
    {
        QFETCH(QString, mode);
        QFETCH(bool, desktopDark);
        QFETCH(bool, dark);
        FakeDesktopAppearance desktop(desktopDark);
        // Start from the opposite, so that the change of the setting has to apply.
        m_settings->setString(Settings::appearanceMode, dark ? QStringLiteral("light") : QStringLiteral("dark"));
        const ApplicationAppearance appearance(*m_settings, &desktop);
        // The object is built while the stored mode is the opposite one, so its palette starts as
        // !dark.
        QCOMPARE(Theme::isDark(QApplication::palette()), !dark);
        if (mode.isEmpty())
            m_settings->remove(Settings::appearanceMode);
        else
            m_settings->setString(Settings::appearanceMode, mode);
        // No call is made on appearance between the change to the setting and this check, so it
        // follows the setting's change by itself.
        QCOMPARE(appearance.isDark(), dark);
        QCOMPARE(Theme::isDark(QApplication::palette()), dark);
        // The window colour has to be the canvas colour resolved for the expected tone.
        QCOMPARE(QApplication::palette().color(QPalette::Window), Theme::canvas().resolve(dark));

        desktop.setPrefersDark(!desktopDark);
        // Only "system" follows the desktop. For example, in "system, dark desktop" dark is true,
        // the desktop turns light, and after becomes false. In "light on a dark desktop" after
        // stays false.
        const bool after = mode == QLatin1String("system") ? !dark : dark;
        QCOMPARE(appearance.isDark(), after);
        QCOMPARE(Theme::isDark(QApplication::palette()), after);
    }

    // Windows of their own (a sheet over the main window, a message box), menus, drop-down lists
    // and tooltips all take the appearance, also when they were already open as it changed.
    void everyWindowAndPopupFollows()
    {
        m_settings->setString(Settings::appearanceMode, QStringLiteral("dark"));
        // A fixed mode needs no desktop, so none is passed.
        const ApplicationAppearance appearance(*m_settings, nullptr);

        QWidget window;
        auto *column = new QVBoxLayout(&window);
        auto *picker = new QComboBox(&window);
        picker->addItems(
            {QStringLiteral("Newest first"), QStringLiteral("Oldest first"), QStringLiteral("Most words")});
        column->addWidget(picker);
        window.resize(300, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QDialog sheet(&window);
        sheet.resize(200, 150);
        sheet.show();
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Delete this dictation?"),
                        QStringLiteral("Delete this dictation?"), QMessageBox::Cancel, &window);
        box.show();
        QMenu menu;
        menu.addAction(QStringLiteral("Newest first"));
        menu.addAction(QStringLiteral("Most words"));
        menu.popup(QPoint(20, 20));
        picker->showPopup();
        // The drop-down list is checked through its own top-level window, which is what grab
        // renders.
        QWidget *list = picker->view()->window();
        QToolTip::showText(QPoint(40, 40), QStringLiteral("Words per minute"), &window);
        // The tooltip and the popups show up asynchronously, so these checks retry until they
        // pass.
        QTRY_VERIFY(tooltipWindow());
        QTRY_VERIFY(list->isVisible() && menu.isVisible());

        // Each window is paired with a name, which becomes the failure message.
        const QList<QPair<const char *, QWidget *>> shown{{"window", &window},   {"sheet", &sheet},
                                                          {"message box", &box}, {"menu", &menu},
                                                          {"list", list},        {"tooltip", tooltipWindow()}};
        for (const auto &[name, widget] : shown) {
            QVERIFY2(Theme::isDark(widget->palette()), name);
            QVERIFY2(looksDark(widget), name);
        }
        // The mode changes while everything is still open, and the loop below checks right away,
        // with no reopening and no waiting.
        m_settings->setString(Settings::appearanceMode, QStringLiteral("light"));
        for (const auto &[name, widget] : shown) {
            QVERIFY2(!Theme::isDark(widget->palette()), name);
            QVERIFY2(looksLight(widget), name);
        }
        // Closes the popup and the tooltip so they do not stay open into the next test.
        picker->hidePopup();
        QToolTip::hideText();
    }

    void placeholdersReadOnTheirField_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }

    // A field's placeholder in the palette's placeholder colour, readable (4.5:1) on the field.
    void placeholdersReadOnTheirField()
    {
        QFETCH(bool, dark);
        m_settings->setString(Settings::appearanceMode, dark ? QStringLiteral("dark") : QStringLiteral("light"));
        const ApplicationAppearance appearance(*m_settings, nullptr);
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        auto *field = new QLineEdit(&window);
        field->setPlaceholderText(QStringLiteral("Word or phrase, for example Quillet"));
        // The field uses the body text style, so the drawn check measures the text size actually
        // used.
        field->setFont(Typography::font(TextStyle::body));
        column->addWidget(field);
        window.resize(320, 60);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        const QColor base = field->palette().color(QPalette::Base);
        const QColor placeholder = field->palette().color(QPalette::PlaceholderText);
        QCOMPARE(placeholder, Typography::placeholderText().resolve(dark));
        // The placeholder colour is laid over the field's base before the two are compared. It
        // needs at least 4.5:1.
        const double designed = ContrastRatio::between(ContrastRatio::over(placeholder, base), base);
        QVERIFY2(designed >= 4.5, qPrintable(QString::number(designed)));

        // And as drawn: the placeholder's strongest pixels against the field around it.
        const QImage image = field->grab().toImage();
        // The pixel two columns in from the left edge at mid-height is taken as the field's
        // background, left of any text.
        const QColor background = image.pixelColor(2, image.height() / 2);
        // The rectangle is inset by 4 px on every side so that the field's frame is not counted as
        // text.
        const double drawn = ContrastRatio::strongestIn(image, image.rect().adjusted(4, 4, -4, -4), background);
        QVERIFY2(drawn >= 4.5, qPrintable(QString::number(drawn)));
    }

private:
    QTemporaryDir m_dir;
    // Held through a pointer so that init can build a new one and cleanup can drop it for every
    // row.
    std::unique_ptr<Settings> m_settings;
};

// A full QApplication is used because these tests show and grab real windows.
QTEST_MAIN(TestApplicationAppearance)
#include "tst_application_appearance.moc"
