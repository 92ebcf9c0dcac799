// Renders every page of the main window into PNG files a reviewer can look at, and audits what a
// reader meets in them.
//
// - <page>-<appearance>.png: every page, light and dark, at 1360x860 over a plain history; it
//   checks only that each page drew something.
// - <page>-<appearance>-<width>x<height>.png: every page over a rich history (long, right-to-left
//   and emoji names, dictionary entries and suggestions, two application rules, four drills) at
//   the window's smallest size and at 1360x860; whole/ holds each scrolling page at full length.
// - sheet-<name>-<appearance>.png: every sheet open over its page, at the smallest window size.
//
// Each rich render and sheet is audited (tests/support/PageAudit): widgets past the visible width,
// cut texts, texts whose contrast with the render's pixels is below the reading minimum, and
// symbols that carry meaning below 3:1, save the colour pairs that fixedPairs() and
// fixedSymbolPairs() list. Findings are compared with the known findings in
// page_shots_known_findings.txt: a new finding fails, and so does a listed one that no longer
// occurs, so the list only shrinks. findings.txt beside the PNGs holds this run's list in the same
// form. Files go to the folder given at build time (or QUILLET_PAGE_SHOTS_DIR).

#include "App/Base/Settings.h"
#include "App/Style/ApplicationAppearance.h"
#include "App/Style/Theme.h"
#include "Main/Page/Page.h"
#include "Main/Window/MainView.h"
#include "Main/Window/MainWindowState.h"
#include "Refine/CleanupStyle.h"
#include "support/Dictations.h"
#include "support/PageAudit.h"
#include "support/PageRig.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

#include <functional>
#include <memory>

namespace {

const QStringList appearances{QStringLiteral("light"), QStringLiteral("dark")};
const QList<QSize> windowSizes{{1240, 700}, {1360, 860}};

// --- Colour pairs the product's look sets on purpose -----------------------------------------
//
// Accents that the product's look gives these texts, with the surface they stand on: the lime
// that marks a rise or a strong band, the orange that marks a fall, the chart purple of the middle
// band, a badge's white on purple. A text drawn in one of these pairs, on the page named, is not a
// contrast finding even below the minimum: the colours are chosen, not slipped. Each names both
// colours; the background is composed over the page as it is painted. A pair mended to read
// better simply stops being used.

QColor over(const QColor &top, const QColor &bottom)
{
    const double a = top.alphaF();
    return QColor::fromRgbF(float(top.redF() * a + bottom.redF() * (1 - a)),
                            float(top.greenF() * a + bottom.greenF() * (1 - a)),
                            float(top.blueF() * a + bottom.blueF() * (1 - a)));
}

QColor at(QColor color, double opacity)
{
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

QColor card(bool dark)
{
    return over(Theme::cardFill().resolve(dark), Theme::canvas().resolve(dark));
}

QColor orange()
{
    return QColor::fromRgbF(0.85f, 0.55f, 0.25f);
}

struct FixedPair
{
    const char *page; // the page it is drawn on (a render name's first word)
    const char *pair; // both colours, and the texts that wear them
    std::function<QColor(bool dark)> text;
    std::function<QColor(bool dark)> background;
};

const QList<FixedPair> &fixedPairs()
{
    using Dark = bool;
    static const auto lime = [](Dark) { return Theme::lime(); };
    static const auto chartLime = [](Dark d) { return Theme::chartLime().resolve(d); };
    static const auto chartPurple = [](Dark d) { return Theme::chartPurple().resolve(d); };
    static const auto attention = [](Dark) { return orange(); };
    static const auto onCard = [](Dark d) { return card(d); };
    static const auto onSubtleCard = [](Dark d) { return over(Theme::subtleFill().resolve(d), card(d)); };
    static const QList<FixedPair> pairs{
        {"dashboard", "Theme.chartLime on Theme.lime at 0.16 on a tile (rising trend chip)", chartLime,
         [](Dark d) { return over(at(Theme::lime(), 0.16), card(d)); }},
        // The streak line is lime in dark, where it reads; in light it takes the chart lime.
        {"dashboard", "Theme.chartLime on a card (\"View all\")", chartLime, onCard},
        {"coach", "Theme.lime on a card (rise, level, band, profile title)", lime, onCard},
        {"coach", "orange (0.85, 0.55, 0.25) on a card (fall, band)", attention, onCard},
        {"coach", "Theme.chartPurple on a card (\"Developing\")", chartPurple, onCard},
        {"coach", "Theme.lime on Theme.lime at 0.14 on a card (rising score chip)", lime,
         [](Dark d) { return over(at(Theme::lime(), 0.14), card(d)); }},
        {"coach", "orange on orange at 0.14 on a card (falling score chip)", attention,
         [](Dark d) { return over(at(orange(), 0.14), card(d)); }},
        {"coach", "orange on orange at 0.14 on Theme.subtleFill (high impact chip)", attention,
         [](Dark d) { return over(at(orange(), 0.14), onSubtleCard(d)); }},
        {"coach", "Theme.chartPurple on itself at 0.14 on Theme.subtleFill (medium impact chip)", chartPurple,
         [](Dark d) { return over(at(Theme::chartPurple().resolve(d), 0.14), onSubtleCard(d)); }},
        {"coach", "white on Theme.chartPurple (\"Next target\" badge)", [](Dark) { return QColor(Qt::white); },
         chartPurple},
        {"coach", "Theme.chartLime on Theme.subtleFill at 0.4 (a persona's standard)", chartLime,
         [](Dark d) { return over(at(Theme::subtleFill().resolve(d), 0.4), card(d)); }},
        {"coach", "Theme.chartLime on Theme.lime at 0.06 (the current persona's standard)", chartLime,
         [](Dark d) { return over(at(Theme::lime(), 0.06), card(d)); }},
    };
    return pairs;
}

// Symbols in one of these pairs, on the page named, are no finding below 3:1 either: the orange
// that marks what is worse is the same in light and dark by design. The accent is not among them:
// a symbol in lime takes the accent's darker shade on light surfaces and reads there.
const QList<FixedPair> &fixedSymbolPairs()
{
    using Dark = bool;
    static const auto attention = [](Dark) { return orange(); };
    static const auto chartLime = [](Dark d) { return Theme::chartLime().resolve(d); };
    static const auto chartPurple = [](Dark d) { return Theme::chartPurple().resolve(d); };
    static const QList<FixedPair> pairs{
        {"coach", "orange on Theme.subtleFill at 0.4 (a persona's mistakes)", attention,
         [](Dark d) { return over(at(Theme::subtleFill().resolve(d), 0.4), card(d)); }},
        {"coach", "orange on Theme.lime at 0.06 (the current persona's mistakes)", attention,
         [](Dark d) { return over(at(Theme::lime(), 0.06), card(d)); }},
        {"coach", "orange on orange at 0.08 on a card (areas to improve)", attention,
         [](Dark d) { return over(at(orange(), 0.08), card(d)); }},
        {"settings", "Theme.chartLime on itself at 0.25 (a card's chip)", chartLime,
         [](Dark d) { return over(at(Theme::chartLime().resolve(d), 0.25), card(d)); }},
        {"settings", "Theme.chartPurple on itself at 0.25 (a card's chip)", chartPurple,
         [](Dark d) { return over(at(Theme::chartPurple().resolve(d), 0.25), card(d)); }},
    };
    return pairs;
}

int distance(const QColor &a, const QColor &b)
{
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
}

// Whether `measured` is `wanted` drawn on `background`, or a pixel of its anti-aliased edge.
bool drawnIn(const QColor &measured, const QColor &wanted, const QColor &background)
{
    const double dr = wanted.redF() - background.redF();
    const double dg = wanted.greenF() - background.greenF();
    const double db = wanted.blueF() - background.blueF();
    const double length = dr * dr + dg * dg + db * db;
    if (length < 1e-6)
        return distance(measured, wanted) <= 8;
    const double t = ((measured.redF() - background.redF()) * dr + (measured.greenF() - background.greenF()) * dg
                      + (measured.blueF() - background.blueF()) * db)
                     / length;
    const QColor along = QColor::fromRgbF(float(background.redF() + t * dr), float(background.greenF() + t * dg),
                                          float(background.blueF() + t * db));
    return t >= 0.5 && t <= 1.1 && distance(measured, along) <= 10;
}

const FixedPair *fixedPairFor(const QList<FixedPair> &pairs, const QString &render, bool dark,
                              const PageAudit::Sample &sample)
{
    for (const FixedPair &pair : pairs) {
        if (!render.startsWith(QLatin1String(pair.page) + QLatin1Char('-')))
            continue;
        const QColor background = pair.background(dark);
        if (distance(sample.background, background) <= 3 && drawnIn(sample.text, pair.text(dark), background))
            return &pair;
    }
    return nullptr;
}

// --- Renders -------------------------------------------------------------------------------

// Lets posted layout requests, resizes and deferred deletions run.
void settleLayouts()
{
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// Waits until every read of `page` is back and on it, with its layouts done.
bool settle(const Page *page)
{
    if (!QTest::qWaitFor([page] { return page->isLoaded(); }, 20000))
        return false;
    settleLayouts();
    return true;
}

// The scroll areas of `root` that stand on the page's canvas: their bodies are pictured whole,
// below the fold too, on the canvas they are drawn over.
QList<PageAudit::Picture> bodyPictures(const QWidget *root)
{
    QList<PageAudit::Picture> pictures;
    const QList<QScrollArea *> areas = root->findChildren<QScrollArea *>();
    for (const QScrollArea *area : areas) {
        bool outermost = true;
        for (const QWidget *p = area->parentWidget(); p && p != root; p = p->parentWidget())
            outermost = outermost && !qobject_cast<const QScrollArea *>(p);
        if (outermost && area->widget() && area->isVisibleTo(root))
            pictures.append({area->widget(), area->widget()->grab().toImage()});
    }
    return pictures;
}

QAbstractButton *buttonNamed(const QWidget *in, const QString &name)
{
    return in ? in->findChild<QAbstractButton *>(name) : nullptr;
}

QAbstractButton *buttonTitled(const QWidget *in, const QString &text)
{
    const QList<QAbstractButton *> buttons = in ? in->findChildren<QAbstractButton *>() : QList<QAbstractButton *>{};
    for (QAbstractButton *b : buttons) {
        if (b->text() == text && b->isVisible())
            return b;
    }
    return nullptr;
}

QDialog *openDialog()
{
    const QList<QWidget *> windows = QApplication::topLevelWidgets();
    for (QWidget *w : windows) {
        if (auto *dialog = qobject_cast<QDialog *>(w); dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

} // namespace

class PageShots : public QObject
{
    Q_OBJECT
private:
    QDir m_out;
    // Today's shots, over the plain history.
    std::unique_ptr<PageRig> m_rig;
    std::unique_ptr<ApplicationAppearance> m_appearance;
    std::unique_ptr<MainWindowState> m_state;
    std::unique_ptr<MainView> m_view;
    // The audited renders, over the rich history.
    std::unique_ptr<PageRig> m_richRig;
    std::unique_ptr<MainWindowState> m_richState;
    std::unique_ptr<MainView> m_richView;

    QSet<QString> m_known;
    QSet<QString> m_rendered;
    QStringList m_findings;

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

    static std::unique_ptr<MainView> showView(PageRig &rig, MainWindowState &state, QSize size)
    {
        auto view = std::make_unique<MainView>(state, rig.context(), nullptr);
        view->resize(size);
        view->show();
        return view;
    }

    void setAppearance(const QString &appearance)
    {
        // The application palette follows the plain rig's setting; the rich rig's pages read
        // their own (the swatches), so both hold the same choice.
        m_rig->settings().setString(Settings::appearanceMode, appearance);
        m_richRig->settings().setString(Settings::appearanceMode, appearance);
        QCOMPARE(m_richView->isDark(), appearance == QLatin1String("dark"));
    }

    void resizeRich(const QSize &size)
    {
        m_richView->resize(size);
        QTRY_COMPARE(m_richView->size(), size);
    }

    QString save(const QImage &image, const QString &name)
    {
        const QString file = m_out.filePath(name + QStringLiteral(".png"));
        return image.save(file) ? file : QString();
    }

    // Audits `root` as shown in `pictures` and holds the findings to the known ones of `render`.
    void audit(const QString &render, const QWidget *root, const QList<PageAudit::Picture> &pictures)
    {
        const bool dark = m_richView->isDark();
        const auto allowedAs = [&](const QList<FixedPair> &pairs, const QString &who, const PageAudit::Sample &sample) {
            const FixedPair *pair = fixedPairFor(pairs, render, dark, sample);
            if (pair) {
                qInfo("%s: %s allowed as %s (%s on %s)", qPrintable(render), qPrintable(who), pair->pair,
                      qPrintable(sample.text.name()), qPrintable(sample.background.name()));
            }
            return pair != nullptr;
        };
        const auto allowed = [&](const PageAudit::TextBox &box, const PageAudit::Sample &sample) {
            return allowedAs(fixedPairs(), box.who, sample);
        };
        const auto allowedSymbol = [&](const PageAudit::SymbolBox &box, const PageAudit::Sample &sample) {
            return allowedAs(fixedSymbolPairs(), box.who, sample);
        };
        QList<PageAudit::Finding> findings = PageAudit::audit(root, pictures, allowed, allowedSymbol);
        m_rendered.insert(render);

        QSet<QString> found;
        int unknown = 0;
        for (PageAudit::Finding &f : findings) {
            f.render = render;
            const QString k = PageAudit::key(f);
            if (found.contains(k))
                continue; // one line for widgets that are alike, as the table holds them
            found.insert(k);
            m_findings.append(k);
            const QString line = render + QStringLiteral(": ") + PageAudit::kindName(f.kind) + QStringLiteral(" of ")
                                 + f.widget + QStringLiteral(": ") + f.detail;
            if (m_known.contains(k)) {
                qInfo("known finding, %s", qPrintable(line));
            } else {
                qWarning("new finding, %s", qPrintable(line));
                ++unknown;
            }
        }
        int gone = 0;
        for (const QString &k : std::as_const(m_known)) {
            if (k.startsWith(render + QLatin1Char('\t')) && !found.contains(k)) {
                qWarning("known finding no longer occurs, remove it from the list: %s", qPrintable(k));
                ++gone;
            }
        }
        QVERIFY2(unknown == 0, qPrintable(QString::number(unknown) + QStringLiteral(" new findings, listed above")));
        QVERIFY2(gone == 0, qPrintable(QString::number(gone) + QStringLiteral(" known findings no longer occur")));
    }

    // The sheet over the rich window: its panel under the scrim, or a dialog of its own.
    QWidget *openSheet()
    {
        const QList<QWidget *> overlays = m_richView->findChildren<QWidget *>(QStringLiteral("sheetOverlay"));
        for (const QWidget *overlay : overlays) {
            const QList<QWidget *> sheets = overlay->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
            if (overlay->isVisible() && !sheets.isEmpty())
                return sheets.first();
        }
        return openDialog();
    }

private Q_SLOTS:
    void initTestCase()
    {
        const QString dir = qEnvironmentVariableIsSet("QUILLET_PAGE_SHOTS_DIR")
                                ? qEnvironmentVariable("QUILLET_PAGE_SHOTS_DIR")
                                : QStringLiteral(QUILLET_PAGE_SHOTS_DIR);
        QVERIFY(QDir().mkpath(dir + QStringLiteral("/whole")));
        m_out = QDir(dir);
        QString error;
        m_known = PageAudit::readKnownFindings(QStringLiteral(QUILLET_KNOWN_FINDINGS), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));

        // A style of the user's own with a long name, for the style editor and the rules' pickers.
        CleanupStyle::saveCustoms({{QStringLiteral("custom-long"),
                                    QStringLiteral("Friendly but firm replies to the regional offices' weekly "
                                                   "planning questions"),
                                    QStringLiteral("Answer politely, keep every date and number, and end with the "
                                                   "next step."),
                                    false}});

        m_rig = std::make_unique<PageRig>();
        QVERIFY(m_rig->seedHistory() > 150);
        m_richRig = std::make_unique<PageRig>();
        QVERIFY(m_richRig->seedRichHistory() > 300);
        // The application applies the appearance to all its windows; here it follows the plain
        // rig's setting, and setAppearance() keeps both rigs' settings alike.
        m_appearance = std::make_unique<ApplicationAppearance>(m_rig->settings(), nullptr);
        m_state = std::make_unique<MainWindowState>();
        m_richState = std::make_unique<MainWindowState>();
        m_view = showView(*m_rig, *m_state, {1360, 860});
        m_richView = showView(*m_richRig, *m_richState, windowSizes.first());
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
        QVERIFY(QTest::qWaitForWindowExposed(m_richView.get()));
        const int splash = MainView::splashMs + MainView::splashFadeMs + 2000;
        QTRY_VERIFY_WITH_TIMEOUT(!m_view->splashShown() && !m_richView->splashShown(), splash);
        QCOMPARE(m_view->size(), QSize(1360, 860));
        // The window cannot be made smaller than the first size.
        QCOMPARE(m_richView->minimumSize(), windowSizes.first());

        // The rich history shows what it is there to show.
        for (const MainSection section : MainSections::allCases())
            QVERIFY(settle(m_richView->page(section)));
        const Page *coach = m_richView->page(MainSection::coach);
        QCOMPARE(coach->findChildren<QWidget *>(QStringLiteral("practiceCell")).size(), 4);
        const Page *dictionary = m_richView->page(MainSection::dictionary);
        QVERIFY(!dictionary->findChildren<QWidget *>(QStringLiteral("suggestion")).isEmpty());
        const Page *settings = m_richView->page(MainSection::settings);
        QCOMPARE(settings->findChildren<QWidget *>(QStringLiteral("ruleRow")).size(), 2);
    }

    void rendersEveryPage_data()
    {
        QTest::addColumn<QString>("appearance");
        QTest::addColumn<MainSection>("section");
        for (const QString &appearance : appearances) {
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
        QVERIFY(settle(m_view->page(section)));

        const QImage image = m_view->grab().toImage();
        const QString file = save(image, MainSections::rawValue(section) + QLatin1Char('-') + appearance);
        QVERIFY(!file.isEmpty());

        const QWidget *page = m_view->page(section);
        const QRect area(page->mapTo(m_view.get(), QPoint(0, 0)), page->size());
        const QColor canvas = Theme::canvas().resolve(m_view->isDark());
        QVERIFY2(drawnPixels(image, area, canvas) > 100, qPrintable(file + QStringLiteral(" is blank")));
    }

    void auditsEveryPageOfARichHistory_data()
    {
        QTest::addColumn<QString>("appearance");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<MainSection>("section");
        for (const QString &appearance : appearances) {
            for (const QSize &size : windowSizes) {
                for (const MainSection section : MainSections::allCases()) {
                    const QString name = MainSections::rawValue(section) + QLatin1Char('-') + appearance
                                         + QLatin1Char('-') + QString::number(size.width()) + QLatin1Char('x')
                                         + QString::number(size.height());
                    QTest::newRow(qPrintable(name)) << appearance << size << section;
                }
            }
        }
    }

    void auditsEveryPageOfARichHistory()
    {
        QFETCH(QString, appearance);
        QFETCH(QSize, size);
        QFETCH(MainSection, section);
        setAppearance(appearance);
        resizeRich(size);
        m_richState->setSection(section);
        Page *page = m_richView->page(section);
        QCOMPARE(m_richView->currentPage(), page);
        QVERIFY(settle(page));

        const QString render = QString::fromLatin1(QTest::currentDataTag());
        const QImage window = m_richView->grab().toImage();
        QVERIFY(!save(window, render).isEmpty());
        QList<PageAudit::Picture> pictures = bodyPictures(page);
        for (const PageAudit::Picture &body : std::as_const(pictures)) {
            if (body.image.height() > page->height())
                QVERIFY(!save(body.image, QStringLiteral("whole/") + render).isEmpty());
        }
        pictures.append({m_richView.get(), window});
        audit(render + QStringLiteral(".png"), page, pictures);
    }

    void auditsEverySheet_data()
    {
        QTest::addColumn<QString>("appearance");
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<MainSection>("section");
        QTest::addColumn<QString>("opener"); // object name of the button that opens it
        QTest::addColumn<QString>("closer"); // text of the sheet's button that closes it
        for (const QString &appearance : appearances) {
            const auto row = [&](const char *sheet, MainSection section, const char *opener, const char *closer) {
                const QString name = QStringLiteral("sheet-") + QLatin1String(sheet) + QLatin1Char('-') + appearance;
                QTest::newRow(qPrintable(name)) << appearance << QString::fromLatin1(sheet) << section
                                                << QString::fromLatin1(opener) << QString::fromUtf8(closer);
            };
            row("cleanup-styles", MainSection::settings, "editStyles", "Done");
            row("acknowledgements", MainSection::settings, "viewAcknowledgements", "Done");
            row("choose-application", MainSection::settings, "addApp", "Cancel");
            row("practice", MainSection::coach, "practiseNow", "Done");
        }
    }

    void auditsEverySheet()
    {
        QFETCH(QString, appearance);
        QFETCH(MainSection, section);
        QFETCH(QString, opener);
        QFETCH(QString, closer);
        setAppearance(appearance);
        resizeRich(windowSizes.first());
        m_richState->setSection(section);
        Page *page = m_richView->page(section);
        QVERIFY(settle(page));
        QAbstractButton *open = buttonNamed(page, opener);
        QVERIFY2(open, qPrintable(opener));
        open->click();
        QWidget *sheet = nullptr;
        QTRY_VERIFY((sheet = openSheet()) != nullptr);
        settleLayouts();

        // A sheet of its own window is pictured where it stands over the page.
        QImage render = m_richView->grab().toImage();
        QList<PageAudit::Picture> pictures;
        if (sheet->isWindow()) {
            const QImage own = sheet->grab().toImage();
            const QPoint at = sheet->mapToGlobal(QPoint(0, 0)) - m_richView->mapToGlobal(QPoint(0, 0));
            QPainter painter(&render);
            painter.drawImage(at, own);
            pictures.append({sheet, own});
        } else {
            pictures.append({m_richView.get(), render});
        }
        const QString name = QString::fromLatin1(QTest::currentDataTag());
        QVERIFY(!save(render, name).isEmpty());
        audit(name + QStringLiteral(".png"), sheet, pictures);

        QAbstractButton *close = buttonTitled(sheet, closer);
        QVERIFY2(close, qPrintable(closer));
        close->click();
        QTRY_VERIFY(openSheet() == nullptr);
    }

    void auditsTheDictionaryEditor_data()
    {
        QTest::addColumn<QString>("appearance");
        for (const QString &appearance : appearances)
            QTest::newRow(qPrintable(QStringLiteral("sheet-term-editor-") + appearance)) << appearance;
    }

    // The entry editor is a card of the page that shows while an entry is chosen.
    void auditsTheDictionaryEditor()
    {
        QFETCH(QString, appearance);
        setAppearance(appearance);
        resizeRich(windowSizes.first());
        m_richState->setSection(MainSection::dictionary);
        Page *page = m_richView->page(MainSection::dictionary);
        QVERIFY(settle(page));
        auto *terms = page->findChild<QAbstractItemView *>(QStringLiteral("terms"));
        QVERIFY(terms && terms->model() && terms->model()->rowCount() > 0);
        // The longest entry: the editor then has the most to show.
        QModelIndex longest = terms->model()->index(0, 0);
        for (int row = 1; row < terms->model()->rowCount(); ++row) {
            const QModelIndex index = terms->model()->index(row, 0);
            if (index.data().toString().size() > longest.data().toString().size())
                longest = index;
        }
        terms->scrollTo(longest);
        QTest::mouseClick(terms->viewport(), Qt::LeftButton, {}, terms->visualRect(longest).center());
        QWidget *editor = page->findChild<QWidget *>(QStringLiteral("editorCard"));
        QVERIFY(editor);
        QTRY_VERIFY(editor->isVisible());
        settleLayouts();

        const QString name = QString::fromLatin1(QTest::currentDataTag());
        const QImage window = m_richView->grab().toImage();
        QVERIFY(!save(window, name).isEmpty());
        QList<PageAudit::Picture> pictures = bodyPictures(page);
        pictures.append({m_richView.get(), window});
        audit(name + QStringLiteral(".png"), page, pictures);
    }

    void everyKnownFindingBelongsToARender()
    {
        QStringList orphans;
        for (const QString &k : std::as_const(m_known)) {
            if (!m_rendered.contains(k.section(QLatin1Char('\t'), 0, 0)))
                orphans.append(k);
        }
        QVERIFY2(orphans.isEmpty(),
                 qPrintable(QStringLiteral("known findings of no render:\n") + orphans.join(QLatin1Char('\n'))));
    }

    void cleanupTestCase()
    {
        // This run's findings in the known-findings form, to compare or to copy from.
        QFile file(m_out.filePath(QStringLiteral("findings.txt")));
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
            m_findings.sort();
            file.write((m_findings.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
        }
        m_view.reset();
        m_richView.reset();
    }
};

QTEST_MAIN(PageShots)
#include "page_shots.moc"
