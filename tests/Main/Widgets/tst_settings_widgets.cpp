#include "Main/Widgets/AppIconView.h"
#include "Main/Widgets/AppearanceSwatch.h"
#include "Main/Widgets/SettingsCard.h"
#include "Main/Widgets/SettingsRow.h"
#include "Main/Widgets/SymbolLabel.h"
#include "Platform/AppCatalog.h"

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
    QHash<QString, QString> icons;
    QStringList asked;

    std::optional<FrontWindow> frontWindow() override { return std::nullopt; }
    QList<RunningApplication> runningApplications() override { return {}; }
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
        auto *plain = new SettingsRow(QStringLiteral("Version"), {}, new QLabel(QStringLiteral("0.1.0")), &host);
        auto *wide = new QPushButton(QStringLiteral("A very wide control indeed, wider than most"));
        const QString caption = QStringLiteral("A caption long enough to need several lines in a narrow row, and "
                                               "then some more words so that it surely wraps.");
        auto *captioned = new SettingsRow(QStringLiteral("Label"), caption, wide, &host);
        layout->addWidget(plain);
        layout->addWidget(captioned);
        layout->addStretch(1);
        host.resize(420, 300);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QVERIFY(!plain->caption());
        QCOMPARE(captioned->caption()->text(), caption);
        QVERIFY(captioned->caption()->height() > 2 * captioned->caption()->fontMetrics().height());
        QVERIFY(captioned->height() > plain->height());
        const QRect texts = captioned->label()->geometry().united(captioned->caption()->geometry());
        QVERIFY(wide->geometry().left() - texts.right() >= SettingsRow::minimumGap);
        // The control stays centred against the texts.
        QVERIFY(qAbs(wide->geometry().center().y() - captioned->rect().center().y()) <= 2);
    }

    void cardShowsItsHeaderAtTheLeft()
    {
        SettingsCard card(QStringLiteral("mic.fill"), Theme::chartLime(), QStringLiteral("Audio"),
                          QStringLiteral("How you capture."));
        card.content()->addWidget(new SettingsRow(QStringLiteral("Microphone"), {}, nullptr));
        card.resize(500, 200);
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        QCOMPARE(card.symbolLabel()->symbol(), QStringLiteral("mic.fill"));
        const QWidget *row = card.findChild<SettingsRow *>();
        QCOMPARE(row->mapTo(&card, QPoint(0, 0)).x(), SettingsCard::inset);
        QVERIFY(card.titleLabel()->mapTo(&card, QPoint(0, 0)).x() < 100);
    }

    void swatchReportsEveryClickAndNeverSelectsItself()
    {
        AppearanceSwatch swatch(AppearanceMode::system, true);
        QSignalSpy clicks(&swatch, &AppearanceSwatch::clicked);
        swatch.resize(swatch.sizeHint());
        QTest::mouseClick(&swatch, Qt::LeftButton, {}, QPoint(2, swatch.height() - 2)); // a corner, not a drawn part
        QTest::mouseClick(&swatch, Qt::LeftButton);
        QCOMPARE(clicks.size(), 2);
        QVERIFY(swatch.isSelected());
        swatch.setSelected(false);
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

        AppIconView absent(std::nullopt, &catalog);
        QVERIFY(absent.showsPlaceholder());
        QVERIFY(catalog.asked.isEmpty());

        AppIconView first(QStringLiteral("code"), &catalog);
        AppIconView second(QStringLiteral("code"), &catalog);
        QVERIFY(!first.showsPlaceholder() && !second.showsPlaceholder());
        QCOMPARE(first.size(), QSize(AppIconView::side, AppIconView::side));

        AppIconView missing(QStringLiteral("not.installed"), &catalog);
        QVERIFY(missing.showsPlaceholder());
        QCOMPARE(missing.property("symbol").toString(), QStringLiteral("app.dashed"));
        // Installed later: still missing for this run.
        catalog.icons.insert(QStringLiteral("not.installed"), png);
        AppIconView again(QStringLiteral("not.installed"), &catalog);
        QVERIFY(again.showsPlaceholder());
        AppIconView empty(QString(), &catalog);
        AppIconView emptyAgain(QString(), &catalog);
        QCOMPARE(catalog.asked, (QStringList{"code", "not.installed", ""}));
    }
};

QTEST_MAIN(TestSettingsWidgets)
#include "tst_settings_widgets.moc"
