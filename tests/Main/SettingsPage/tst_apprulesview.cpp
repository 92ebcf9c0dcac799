/*
 * Tests the per-application rules card and its running-application picker against an AppRuleStore
 * backed by a fresh SQLite file in a temporary directory. `init` and `cleanup` build and tear this
 * down around every test function. A FakeCatalog supplies the running applications. `services()`
 * wires the view to the store, the catalog and two sheet callbacks, which keep the presented sheet
 * in `m_sheet`. The tests find widgets by object name, such as "addApp", "ruleRow", "ruleLanguage"
 * and "removeRule", click or drive them, then read the store back. Many lookups retry with QTRY
 * because the card's rows may appear only once the event loop runs.
 */
#include "App/Base/Settings.h"
#include "App/Style/ApplicationAppearance.h"
#include "App/Style/Theme.h"
#include "Data/Store/AppRuleStore.h"
#include "Data/Store/SessionStore.h"
#include "Main/SettingsPage/AppRulesView.h"
#include "Main/SettingsPage/RunningAppPicker.h"
#include "Main/Widgets/AppIconView.h"
#include "Main/Widgets/ElidedLabel.h"
#include "Platform/AppCatalog.h"
#include "support/ContrastRatio.h"
#include "support/PageAudit.h"
#include "support/WhileTheLoopRuns.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <memory>

namespace {

/// Running applications laid out by the test.
class FakeCatalog : public AppCatalog
{
public:
    // Returned unchanged by `runningApplications`; every other query answers with nothing.
    QList<RunningApplication> running;

    std::optional<FrontWindow> frontWindow() override { return std::nullopt; }
    QList<RunningApplication> runningApplications() override { return running; }
    AppIdentity application(const QString &) override { return {}; }
};

// Only a null QString, not an empty one, leaves the identifier or name unset, so a test can build
// entries that lack either. The pid defaults to 100 unless a test passes this process's own pid.
RunningApplication app(const QString &id, const QString &name, qint64 pid = 100)
{
    RunningApplication running;
    if (!id.isNull())
        running.app.bundleId = id;
    if (!name.isNull())
        running.app.name = name;
    running.pid = pid;
    return running;
}

} // namespace

/// The per-application rules card over a real rule store in a temporary database.
class TestAppRulesView : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A new directory, database and rule store for each test function, so rules saved in one test
    // never show up in the next.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_db = std::make_unique<SessionStore>(m_dir->filePath(QStringLiteral("quillet.sqlite")));
        m_rules = std::make_unique<AppRuleStore>(m_db.get());
        m_sheet = nullptr;
    }

    // Any sheet still open goes first, then the rule store before the SessionStore it was handed a
    // pointer to. The temporary directory is replaced by the next `init`. Deleting a null
    // `m_sheet` does nothing.
    void cleanup()
    {
        delete m_sheet;
        m_rules.reset();
        m_db.reset();
    }

    // Of the nine entries, only three come back. The second Firefox window is dropped, and so are
    // "quillet", the entry carrying this process's pid, the entry without an identifier, the entry
    // without a name and the "../../etc/passwd" entry. The three that remain are in name order. A
    // null catalog gives an empty list.
    void pickerOffersEachOtherApplicationOnceByName()
    {
        FakeCatalog catalog;
        catalog.running = {
            app(QStringLiteral("org.gnome.Terminal"), QStringLiteral("terminal")),
            app(QStringLiteral("firefox"), QStringLiteral("Firefox")),
            app(QStringLiteral("firefox"), QStringLiteral("Firefox")), // a second window
            app(QStringLiteral("quillet"), QStringLiteral("Quillet")), // this application
            app(QStringLiteral("other"), QStringLiteral("Me"), QCoreApplication::applicationPid()),
            app(QString(), QStringLiteral("No identifier")),
            app(QStringLiteral("nameless"), QString()),
            app(QStringLiteral("../../etc/passwd"), QStringLiteral("Sneaky")),
            app(QStringLiteral("code"), QStringLiteral("Code")),
        };
        QStringList names;
        for (const RunningAppPicker::RunningApp &entry : RunningAppPicker::apps(&catalog))
            names.append(entry.name + u'=' + entry.bundleId);
        QCOMPARE(names, (QStringList{"Code=code", "Firefox=firefox", "terminal=org.gnome.Terminal"}));
        QVERIFY(RunningAppPicker::apps(nullptr).isEmpty());
    }

    void addEditAndRemoveARule()
    {
        FakeCatalog catalog;
        catalog.running = {app(QStringLiteral("code"), QStringLiteral("<b>Code</b>"))};
        AppRulesView view(services(&catalog));
        QVERIFY(view.findChild<QLabel *>(QStringLiteral("noRules")));

        // presentSheet stores the picker in `m_sheet`, which the next line checks.
        clickAddApp(view);
        QVERIFY(m_sheet);
        const QList<QAbstractButton *> rows = rowsOf(m_sheet);
        QCOMPARE(rows.size(), 1);
        // Choosing the row saves a rule and closes the sheet through closeSheet, which sets
        // `m_sheet` back to null.
        QTest::mouseClick(rows.first(), Qt::LeftButton);
        QVERIFY(!m_sheet);
        QCOMPARE(m_rules->rules().size(), 1);
        QCOMPARE(m_rules->rules().first().bundleId, QStringLiteral("code"));
        // The card rebuilt in the click: one set of rows, no empty text and no second "Add App"
        // left over from before.
        QList<qsizetype> counts;
        whileTheLoopRuns([&] {
            counts = {view.findChildren<QLabel *>(QStringLiteral("noRules")).size(),
                      view.findChildren<QPushButton *>(QStringLiteral("addApp")).size(),
                      view.findChildren<QLabel *>(QStringLiteral("ruleAppName")).size()};
        });
        QCOMPARE(counts, (QList<qsizetype>{0, 1, 1}));

        // Picking an application that has a rule already changes nothing.
        clickAddApp(view);
        // "code" is still the only running application, so the second pick names an application
        // that already has a rule.
        QTest::mouseClick(rowsOf(m_sheet).first(), Qt::LeftButton);
        QCOMPARE(m_rules->rules().size(), 1);

        QTRY_VERIFY(view.findChild<QLabel *>(QStringLiteral("ruleAppName")));
        auto *name = view.findChild<QLabel *>(QStringLiteral("ruleAppName"));
        QCOMPARE(name->textFormat(), Qt::PlainText); // another program's name is never markup
        // The markup shows as its literal characters, not as bold text.
        QCOMPARE(name->text(), QStringLiteral("<b>Code</b>"));
    }

    // With no other program running the list says why it is empty; "Cancel" still leads out.
    void pickerWithNothingToOfferSaysWhy()
    {
        FakeCatalog catalog;
        catalog.running = {app(QStringLiteral("quillet"), QStringLiteral("Quillet"))};
        bool cancelled = false;
        // The last argument is the cancel handler; the Cancel click below must call it.
        RunningAppPicker picker(RunningAppPicker::apps(&catalog), {}, [&cancelled] { cancelled = true; });
        QVERIFY(rowsOf(&picker).isEmpty());
        auto *why = picker.findChild<QLabel *>(QStringLiteral("noRunningApps"));
        QVERIFY(why);
        QCOMPARE(why->text(), QStringLiteral("No other application with a window is running."));
        QPushButton *cancel = nullptr;
        for (QPushButton *button : picker.findChildren<QPushButton *>()) {
            if (button->text() == QStringLiteral("Cancel"))
                cancel = button;
        }
        QVERIFY(cancel);
        QTest::mouseClick(cancel, Qt::LeftButton);
        QVERIFY(cancelled);

        // Once another application runs, the list is not empty, so the explanation label is
        // absent.
        catalog.running.append(app(QStringLiteral("code"), QStringLiteral("Code")));
        RunningAppPicker offering(RunningAppPicker::apps(&catalog), {}, {});
        QVERIFY(!offering.findChild<QLabel *>(QStringLiteral("noRunningApps")));
    }

    // The "stored" column gives "true" or "false" for the cleanup override's bool, the string
    // itself for language and style, and "absent" where choosing "default" clears the override.
    void pickersWriteTheirOverride_data()
    {
        QTest::addColumn<QString>("picker");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("stored"); // "absent" for no override
        QTest::newRow("cleanup on") << "ruleCleanup"
                                    << "on"
                                    << "true";
        QTest::newRow("cleanup off") << "ruleCleanup"
                                     << "off"
                                     << "false";
        QTest::newRow("cleanup default") << "ruleCleanup"
                                         << "default"
                                         << "absent";
        QTest::newRow("language auto") << "ruleLanguage"
                                       << "auto"
                                       << "auto";
        QTest::newRow("language default") << "ruleLanguage"
                                          << "default"
                                          << "absent";
        QTest::newRow("style email") << "ruleStyle"
                                     << "email"
                                     << "email";
        QTest::newRow("style default") << "ruleStyle"
                                       << "default"
                                       << "absent";
    }

    void pickersWriteTheirOverride()
    {
        QFETCH(QString, picker);
        QFETCH(QString, value);
        QFETCH(QString, stored);
        // All three overrides start set, so a "default" choice has something to clear and the
        // others can be checked unchanged.
        m_rules->add(QStringLiteral("code"), QStringLiteral("Code"));
        AppRule rule = m_rules->rules().first();
        rule.cleanupOverride = false;
        rule.languageOverride = QStringLiteral("en-US");
        rule.styleOverride = QStringLiteral("concise");
        m_rules->save(rule);
        AppRulesView view(services(nullptr));
        view.setLanguages({{QStringLiteral("auto"), QStringLiteral("Automatic")},
                           {QStringLiteral("en-US"), QStringLiteral("English (United States)")}});
        view.setLanguages({}); // an empty list leaves the pickers as they are
        // Three items are the "default" entry plus the two languages. If the empty list had
        // cleared the pickers, the count would stay below three.
        QTRY_VERIFY(view.findChild<QComboBox *>(QStringLiteral("ruleLanguage"))
                    && view.findChild<QComboBox *>(QStringLiteral("ruleLanguage"))->count() == 3);
        auto *box = view.findChild<QComboBox *>(picker);
        const int index = box->findData(value);
        QVERIFY(index >= 0);
        box->setCurrentIndex(index);
        // setCurrentIndex does not emit `activated`, which Qt sends only on a user's choice, so
        // the test emits it to act as the user. The view's save is expected to happen in that
        // handler.
        Q_EMIT box->activated(index);
        const AppRule saved = m_rules->rules().first();
        QString actual;
        // Turns the saved optional into the same text form as the "stored" column.
        if (picker == QStringLiteral("ruleCleanup"))
            actual = saved.cleanupOverride ? (*saved.cleanupOverride ? "true" : "false") : "absent";
        else if (picker == QStringLiteral("ruleLanguage"))
            actual = saved.languageOverride.value_or(QStringLiteral("absent"));
        else
            actual = saved.styleOverride.value_or(QStringLiteral("absent"));
        QCOMPARE(actual, stored);
        // Only that override changed.
        if (picker != QStringLiteral("ruleCleanup"))
            QCOMPARE(saved.cleanupOverride, std::optional<bool>(false));
        // Style is checked only when another picker was changed, since the style row itself
        // expects a new value.
        if (picker != QStringLiteral("ruleStyle"))
            QCOMPARE(saved.styleOverride, std::optional<QString>(QStringLiteral("concise")));
    }

    // No confirmation is asked: the rule is gone as soon as the click returns, and the "noRules"
    // label comes back once the card rebuilds.
    void trashRemovesTheRuleAtOnce()
    {
        m_rules->add(QStringLiteral("code"), QStringLiteral("Code"));
        AppRulesView view(services(nullptr));
        QTest::mouseClick(view.findChild<QToolButton *>(QStringLiteral("removeRule")), Qt::LeftButton);
        QVERIFY(m_rules->rules().isEmpty());
        QTRY_VERIFY(view.findChild<QLabel *>(QStringLiteral("noRules")));
    }

    // The picker selects nothing for a value it does not offer, and merely showing the card leaves
    // the stored value as it was.
    void aStoredValueNoLongerOfferedSelectsNothing()
    {
        m_rules->add(QStringLiteral("code"), QStringLiteral("Code"));
        AppRule rule = m_rules->rules().first();
        rule.styleOverride = QStringLiteral("deleted-custom-style");
        m_rules->save(rule);
        AppRulesView view(services(nullptr));
        QTRY_VERIFY(view.findChild<QComboBox *>(QStringLiteral("ruleStyle")));
        QCOMPARE(view.findChild<QComboBox *>(QStringLiteral("ruleStyle"))->currentIndex(), -1);
        QCOMPARE(m_rules->rules().first().styleOverride, rule.styleOverride);
    }

    // 454 is the card width at the smallest window. 380 lies below it, so the elided-picker case
    // is reached, and 1000 leaves room for pickers beside the name.
    void rulesReadWholeAtEveryCardWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("narrow") << 380; // narrower than any window makes it
        QTest::newRow("at the smallest window") << 454;
        QTest::newRow("wide") << 1000; // room for the pickers beside the name
    }

    // Long and right-to-left names, a stored language the list does not offer and a long style
    // name: nothing leaves its row, no picker text is cut, names end in "…" with the whole name
    // in the tooltip, and the stored choices show without anything written.
    void rulesReadWholeAtEveryCardWidth()
    {
        QFETCH(int, width);
        const QString longName =
            QStringLiteral("Regional Planning Workspace for the Northern and Southern Offices, Quarterly Edition");
        // One long left-to-right name and one right-to-left name test both elision and direction
        // within a row.
        m_rules->add(QStringLiteral("planning"), longName);
        m_rules->add(QStringLiteral("notes"), QStringLiteral("ملاحظات الاجتماعات اليومية"));
        const QList<AppRule> added = m_rules->rules(); // each save reloads the list
        // Each rule is taken by value, given all three overrides and saved back.
        for (AppRule rule : added) {
            rule.cleanupOverride = false;
            rule.languageOverride = QStringLiteral("de-DE");
            rule.styleOverride = QStringLiteral("email");
            m_rules->save(rule);
        }
        const QList<AppRule> stored = m_rules->rules();
        AppRulesView::Services services = this->services(nullptr);
        // Each row builds a real AppIconView, so the icon's width takes part in the layout being
        // audited.
        services.iconView = [](const std::optional<QString> &id, QWidget *parent) {
            return new AppIconView(id, nullptr, parent);
        };
        AppRulesView view(services);
        view.setLanguages({{QStringLiteral("auto"), QStringLiteral("Automatic")},
                           {QStringLiteral("en-US"), QStringLiteral("English (United States)")}});
        view.resize(width, 400);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // Two rules mean two rows, each with its own language picker.
        QTRY_COMPARE(view.findChildren<QComboBox *>(QStringLiteral("ruleLanguage")).size(), 2);
        // heightForWidth gives no positive height when the layout has no preference. In that case
        // the height falls back to 400, so rows are never squeezed vertically by too short a
        // window.
        view.resize(width, view.heightForWidth(width) > 0 ? view.heightForWidth(width) : 400);
        QCoreApplication::processEvents();

        QStringList findings;
        // Each overflow or clipped-text finding becomes one line of key and detail, so a failure
        // prints every finding.
        for (const PageAudit::Finding &finding : PageAudit::overflow(&view) + PageAudit::clippedText(&view))
            findings.append(PageAudit::key(finding) + QLatin1Char(' ') + finding.detail);
        // Where even the line under the name is too narrow, a chosen text ends in "…" and the
        // picker's tooltip holds it whole; the audit reads only the text.
        for (QComboBox *picker : view.findChildren<QComboBox *>()) {
            // A tooltip marks the elided case. It is allowed only below 454, it must hold the
            // whole current text, and then only that picker's matching "clipped" finding is
            // dropped. Any other finding still fails the test.
            if (!picker->toolTip().isEmpty()) {
                QVERIFY2(width < 454, qPrintable(picker->currentText()));
                QCOMPARE(picker->toolTip(), picker->currentText());
                findings.removeIf([picker](const QString &line) {
                    return line.contains(QStringLiteral("clipped\tQComboBox#") + picker->objectName()
                                         + QStringLiteral(" \"") + picker->currentText() + QLatin1Char('"'));
                });
            }
        }
        // Character 10 is a newline, so each finding prints on its own line.
        QVERIFY2(findings.isEmpty(), qPrintable(findings.join(QLatin1Char(10))));
        for (QWidget *row : view.findChildren<QWidget *>(QStringLiteral("ruleRow"))) {
            const QRect inside = row->rect();
            // Every visible part of a row must lie within the row's own rectangle.
            for (QWidget *part : row->findChildren<QWidget *>()) {
                if (part->isVisibleTo(row))
                    QVERIFY2(inside.contains(QRect(part->mapTo(row, QPoint(0, 0)), part->size())),
                             qPrintable(part->objectName() + QStringLiteral(" leaves its row")));
            }
            auto *language = row->findChild<QComboBox *>(QStringLiteral("ruleLanguage"));
            // "de-DE" is not among the two languages given to setLanguages, yet the picker must
            // select it and show its full name.
            QCOMPARE(language->currentData().toString(), QStringLiteral("de-DE"));
            QCOMPARE(language->currentText(), QStringLiteral("German (Germany)"));
            // Each picker shows its whole "default" text where the row leaves it the least room.
            for (QComboBox *picker : row->findChildren<QComboBox *>()) {
                // Item 0 holds the "default" text. The picker may not be narrower than its size
                // hint, and that text must fit inside its width.
                QVERIFY2(picker->width() >= picker->minimumSizeHint().width(), qPrintable(picker->objectName()));
                const QString first = picker->itemText(0);
                QVERIFY2(QFontMetrics(picker->font()).horizontalAdvance(first) < picker->width(), qPrintable(first));
            }
        }
        const QList<ElidedLabel *> names = view.findChildren<ElidedLabel *>(QStringLiteral("ruleAppName"));
        // Picks the label by its full text, whatever it currently displays.
        auto *planning = *std::find_if(names.cbegin(), names.cend(),
                                       [&longName](const ElidedLabel *label) { return label->fullText() == longName; });
        // The label either shows the whole name or keeps it in its tooltip.
        QVERIFY(planning->text() == longName || planning->toolTip() == longName);
        // At 380 and 454 the long name must be elided; at 1000 it may fit whole.
        if (width < 1000)
            QVERIFY(planning->isElided());
        // Nothing was written to show them.
        QCOMPARE(m_rules->rules().size(), stored.size());
        // Order and size match the rules read before the view was built, so the view wrote nothing
        // back.
        for (int i = 0; i < stored.size(); ++i)
            QCOMPARE(m_rules->rules().at(i).languageOverride, stored.at(i).languageOverride);
    }

    // The bin is drawn in the appearance the program switches to while the card is open.
    void theBinFollowsTheAppearance()
    {
        QTemporaryDir home;
        // An ini file in a temporary directory, so the mode switches below touch no real settings.
        Settings settings(home.filePath(QStringLiteral("appearance.ini")));
        settings.setString(Settings::appearanceMode, QStringLiteral("dark"));
        const ApplicationAppearance appearance(settings, nullptr);
        m_rules->add(QStringLiteral("code"), QStringLiteral("Code"));
        AppRulesView view(services(nullptr));
        view.resize(500, 200);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // Going light, dark and light checks both directions, including the return from dark.
        for (const char *mode : {"light", "dark", "light"}) {
            settings.setString(Settings::appearanceMode, QString::fromLatin1(mode));
            const bool dark = QByteArray(mode) == "dark";
            // Waits until the view's palette has followed the new mode before grabbing.
            QTRY_COMPARE(Theme::isDark(view.palette()), dark);
            QCoreApplication::processEvents();
            QWidget *row = view.findChild<QWidget *>(QStringLiteral("ruleRow"));
            auto *bin = view.findChild<QToolButton *>(QStringLiteral("removeRule"));
            const QImage image = row->grab().toImage();
            const QRect binArea(bin->mapTo(row, QPoint(0, 0)), bin->size());
            // The pixel 2 px left of the bin, at its vertical centre, stands for the row's
            // background under the bin.
            const QColor behind = image.pixelColor(binArea.left() - 2, binArea.center().y());
            const double contrast = ContrastRatio::strongestIn(image, binArea, behind);
            // A symbol that means something needs 3:1 against what it stands on.
            QVERIFY2(contrast >= 3.0, qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(mode)).arg(contrast)));
        }
    }

private:
    // The catalog may be null for tests that never open the picker. presentSheet only records the
    // sheet, so a test can click inside it without a window.
    AppRulesView::Services services(AppCatalog *catalog)
    {
        AppRulesView::Services services;
        services.store = m_rules.get();
        services.catalog = catalog;
        services.presentSheet = [this](QWidget *sheet) { m_sheet = sheet; };
        services.closeSheet = [this] {
            // The sheet's own button is still in its click: delete it later, as the window does.
            m_sheet->deleteLater();
            // Tests check this null to know the sheet closed; `cleanup` deletes only a sheet still
            // open.
            m_sheet = nullptr;
        };
        return services;
    }

    // The button may exist only after the event loop has run, so the lookup retries first.
    void clickAddApp(AppRulesView &view)
    {
        QTRY_VERIFY(view.findChild<QPushButton *>(QStringLiteral("addApp")));
        QTest::mouseClick(view.findChild<QPushButton *>(QStringLiteral("addApp")), Qt::LeftButton);
    }

    // Only buttons named "runningApp" count as rows, so the sheet's Cancel and other buttons are
    // left out.
    static QList<QAbstractButton *> rowsOf(QWidget *sheet)
    {
        QList<QAbstractButton *> rows;
        for (QAbstractButton *button : sheet->findChildren<QAbstractButton *>()) {
            if (button->objectName() == QStringLiteral("runningApp"))
                rows.append(button);
        }
        return rows;
    }

    // Declared in this order, so implicit destruction frees the rule store, then the database,
    // then the directory, the same order `cleanup` uses.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<SessionStore> m_db;
    std::unique_ptr<AppRuleStore> m_rules;
    QWidget *m_sheet = nullptr;
};

// A full application is needed, because the tests show widgets and grab their pixels.
QTEST_MAIN(TestAppRulesView)
#include "tst_apprulesview.moc"
