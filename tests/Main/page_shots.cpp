// Renders every page of the main window, light and dark, over a seeded store, into PNG files a
// reviewer can look at: <page>-<appearance>.png in the folder given at build time (or in
// QUILLET_PAGE_SHOTS_DIR). It checks only that each page drew something.

#include "App/Base/Settings.h"
#include "App/Style/Theme.h"
#include "Main/Page/Page.h"
#include "Main/Window/MainView.h"
#include "Main/Window/MainWindowState.h"
#include "support/PageRig.h"

#include <QDir>
#include <QImage>
#include <QTest>

#include <memory>

class PageShots : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<PageRig> m_rig;
    std::unique_ptr<MainWindowState> m_state;
    std::unique_ptr<MainView> m_view;
    QDir m_out;

    // Pixels of the page area that differ from the bare canvas.
    static int drawnPixels(const QImage &image, const QRect &area, const QColor &canvas)
    {
        int drawn = 0;
        for (int y = area.top(); y <= area.bottom(); y += 2) {
            for (int x = area.left(); x <= area.right(); x += 2) {
                if (image.pixelColor(x, y).rgb() != canvas.rgb())
                    ++drawn;
            }
        }
        return drawn;
    }

private Q_SLOTS:
    void initTestCase()
    {
        const QString dir = qEnvironmentVariableIsSet("QUILLET_PAGE_SHOTS_DIR")
                                ? qEnvironmentVariable("QUILLET_PAGE_SHOTS_DIR")
                                : QStringLiteral(QUILLET_PAGE_SHOTS_DIR);
        QVERIFY(QDir().mkpath(dir));
        m_out = QDir(dir);

        m_rig = std::make_unique<PageRig>();
        QVERIFY(m_rig->seedHistory() > 150);
        m_state = std::make_unique<MainWindowState>();
        m_view = std::make_unique<MainView>(*m_state, m_rig->context(), nullptr);
        m_view->resize(1360, 860);
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
        QTRY_VERIFY_WITH_TIMEOUT(!m_view->splashShown(), MainView::splashMs + MainView::splashFadeMs + 2000);
        QCOMPARE(m_view->size(), QSize(1360, 860));
    }

    void rendersEveryPage_data()
    {
        QTest::addColumn<QString>("appearance");
        QTest::addColumn<MainSection>("section");
        for (const QString &appearance : {QStringLiteral("light"), QStringLiteral("dark")}) {
            for (const MainSection section : MainSections::allCases()) {
                const QString name = MainSections::rawValue(section) + QLatin1Char('-') + appearance;
                QTest::newRow(qPrintable(name)) << appearance << section;
            }
        }
    }

    void rendersEveryPage()
    {
        QFETCH(QString, appearance);
        QFETCH(MainSection, section);
        m_rig->settings().setString(Settings::appearanceMode, appearance);
        QCOMPARE(m_view->isDark(), appearance == QLatin1String("dark"));
        m_state->setSection(section);
        QCOMPARE(m_view->currentPage(), m_view->page(section));
        QTRY_VERIFY(m_view->page(section)->isLoaded()); // every read of the page is back and on it

        const QImage image = m_view->grab().toImage();
        const QString file =
            m_out.filePath(MainSections::rawValue(section) + QLatin1Char('-') + appearance + QStringLiteral(".png"));
        QVERIFY2(image.save(file), qPrintable(file));

        const QWidget *page = m_view->page(section);
        const QRect area(page->mapTo(m_view.get(), QPoint(0, 0)), page->size());
        const QColor canvas = Theme::canvas().resolve(m_view->isDark());
        QVERIFY2(drawnPixels(image, area, canvas) > 100, qPrintable(file + QStringLiteral(" is blank")));
    }
};

QTEST_MAIN(PageShots)
#include "page_shots.moc"
