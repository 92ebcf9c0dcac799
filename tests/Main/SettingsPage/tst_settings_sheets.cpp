/*
 * Drives the settings page's sheets through real widgets and checks four things: the
 * acknowledgements list, the cleanup style editor and the running application picker keep long and
 * right-to-left entries inside their lists; Escape closes each sheet without storing anything; and
 * the picker's add marks stand out in light and dark appearances. Each test builds its widget or a
 * whole MainView over a PageRig, shows it, and waits for the window to be exposed before it
 * measures anything, because geometry is only settled after that. Two helpers do the measuring:
 * overflowing turns PageAudit's overflow findings into lines that print in a failed comparison,
 * and wholeIn tests whether a child is fully visible in a scroll area's viewport.
 */
#include "App/Base/Settings.h"
#include "App/Style/ApplicationAppearance.h"
#include "App/Style/Theme.h"
#include "Data/Store/AppRuleStore.h"
#include "Main/SettingsPage/AcknowledgementsView.h"
#include "Main/SettingsPage/CleanupStyleEditor.h"
#include "Main/SettingsPage/RunningAppPicker.h"
#include "Main/SettingsPage/SettingsV2View.h"
#include "Main/Widgets/ElidedLabel.h"
#include "Main/Window/MainView.h"
#include "Main/Window/MainWindowState.h"
#include "support/PageAudit.h"
#include "support/PageRig.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Shared by the style editor and picker tests; both tests expect a label holding this name to be
// elided and to carry it whole in its tooltip.
const QString longName =
    QStringLiteral("Regional Planning Workspace for the Northern and Southern Offices, Quarterly Edition");

/// Overflowing widgets of `root`, one line each, for a failure message.
QStringList overflowing(const QWidget *root)
{
    // Each finding becomes its PageAudit key plus detail, so comparing the result with an empty
    // list fails with the names of the offending widgets in the message.
    QStringList lines;
    for (const PageAudit::Finding &finding : PageAudit::overflow(root))
        lines.append(PageAudit::key(finding) + QLatin1Char(' ') + finding.detail);
    return lines;
}

/// Whether `widget` lies whole inside the visible part of `scroll`.
bool wholeIn(const QScrollArea *scroll, const QWidget *widget)
{
    // Maps the widget's top-left corner into viewport coordinates and keeps the widget's size, so
    // a row scrolled partly out counts as not whole: with a 400-pixel viewport, a 40-pixel row at
    // y 380 reaches 419 and fails.
    const QRect at(widget->mapTo(scroll->viewport(), QPoint(0, 0)), widget->size());
    return scroll->viewport()->rect().contains(at);
}

} // namespace

// The settings page's sheets with long, right-to-left and many entries, through the real widgets.
class TestSettingsSheets : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // In the smallest window the list shows as many components as the window has room for, not
    // a slot of two and a half.
    void acknowledgementsUseTheRoomOfTheWindow()
    {
        PageRig rig;
        MainWindowState state;
        state.setSection(MainSection::settings);
        MainView window(state, rig.context(), nullptr);
        // The window is resized before it is shown so the sheet is laid out at this size from the
        // start.
        window.resize(1240, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // qobject_cast gives null unless the settings page really is a SettingsV2View, and the
        // QVERIFY stops the test before that null is used.
        auto *page = qobject_cast<SettingsV2View *>(window.page(MainSection::settings));
        QVERIFY(page);
        QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("viewAcknowledgements")), Qt::LeftButton);
        QWidget *sheet = nullptr;
        // The sheet opens through the event loop, so QTRY polls until openSheet returns it; the
        // assignment inside the condition keeps the pointer for later.
        QTRY_VERIFY((sheet = page->openSheet()) != nullptr);
        // Lets pending layout requests run so row positions are final before they are mapped.
        QCoreApplication::processEvents();
        auto *list = sheet->findChild<QScrollArea *>(QStringLiteral("acknowledgementList"));
        QVERIFY(list);
        int whole = 0;
        // Each name label's parent is taken as its row, and only a row lying whole in the viewport
        // adds one to the count.
        for (QWidget *name : list->widget()->findChildren<QWidget *>(QStringLiteral("acknowledgementName")))
            whole += wholeIn(list, name->parentWidget()) ? 1 : 0;
        QVERIFY2(whole >= 4, qPrintable(QString::number(whole)));
        // The sheet itself, "Done" included, stays inside the window.
        const QRect inWindow(sheet->mapTo(&window, QPoint(0, 0)), sheet->size());
        QVERIFY(window.rect().contains(inWindow));
        QCOMPARE(overflowing(sheet), QStringList());
    }

    // A style of a long name and instruction keeps to the list: its instruction uses both its
    // lines, and every row's "built in" mark or delete button stays in sight.
    void styleRowsKeepToTheirList()
    {
        // Built standalone with an empty argument and shown as its own top-level window, without
        // the settings page around it.
        CleanupStyleEditor editor({});
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        // Baseline count; clicking Add Style must raise it by exactly one.
        const qsizetype before = editor.customs().size();
        editor.findChild<QLineEdit *>(QStringLiteral("styleName"))->setText(longName);
        const QString instruction = QStringLiteral(
            "Answer politely, keep every date and number, and end with a short summary of what was agreed. ");
        // Three copies make the instruction long enough that the list's label is expected to elide
        // it, as checked below.
        editor.findChild<QPlainTextEdit *>(QStringLiteral("styleInstruction"))->setPlainText(instruction.repeated(3));
        // The Add Style button is found by its text rather than an object name, and every button
        // carrying that text is clicked.
        for (QPushButton *button : editor.findChildren<QPushButton *>()) {
            if (button->text() == QStringLiteral("Add Style"))
                QTest::mouseClick(button, Qt::LeftButton);
        }
        QCOMPARE(editor.customs().size(), before + 1);
        // A delete button exists only for a custom row, so waiting for one means the new row has
        // been built.
        QTRY_VERIFY(editor.findChild<QAbstractButton *>(QStringLiteral("deleteStyle")));
        QCoreApplication::processEvents();

        QCOMPARE(overflowing(&editor), QStringList());
        auto *list = editor.findChild<QScrollArea *>(QStringLiteral("styleList"));
        QVERIFY(list);
        // A row wider than the viewport would push its end widget out of view, so each row's width
        // is bounded first.
        for (QWidget *row : list->widget()->findChildren<QWidget *>(QStringLiteral("styleRow"))) {
            QVERIFY2(row->width() <= list->viewport()->width(), qPrintable(row->accessibleName()));
            // Built-in rows end in a mark and custom rows end in a delete button; whichever the
            // row has is the widget whose right edge is tested.
            QWidget *end = row->findChild<QWidget *>(QStringLiteral("builtInMark"));
            if (!end)
                end = row->findChild<QWidget *>(QStringLiteral("deleteStyle"));
            QVERIFY(end);
            QVERIFY2(QRect(end->mapTo(row, QPoint(0, 0)), end->size()).right() < row->width(),
                     qPrintable(row->accessibleName()));
        }
        ElidedLabel *name = nullptr;
        ElidedLabel *detail = nullptr;
        // Labels are matched on fullText because their shown text may already be elided.
        for (ElidedLabel *label : list->widget()->findChildren<ElidedLabel *>()) {
            if (label->fullText() == longName)
                name = label;
            // The repeated instruction ends in a space, and the label holds it without that space,
            // so the expected text is trimmed too.
            if (label->fullText() == instruction.repeated(3).trimmed())
                detail = label;
        }
        QVERIFY(name && detail);
        QVERIFY(name->isElided());
        QCOMPARE(name->toolTip(), longName);
        QVERIFY(detail->isElided());
        const QFontMetrics metrics(detail->font());
        // Lays the elided text out with word wrap at the label's width inside a rectangle tall
        // enough never to clip it, so the height reflects the number of wrapped lines.
        const QRect laid = metrics.boundingRect(QRect(0, 0, detail->width(), 10000), Qt::TextWordWrap, detail->text());
        // More than one and a half line heights means at least two lines: with 16-pixel lines the
        // threshold is 24, so one line (16) fails and two (32) pass.
        QVERIFY2(laid.height() > metrics.height() * 3 / 2, qPrintable(detail->text())); // two lines
        // The list lays its new row out once control is back in the loop.
        QTRY_VERIFY2(detail->height() >= laid.height(), qPrintable(QString::number(detail->height())));
    }

    // Long and right-to-left names stay inside the list, shortened, with the whole in a tooltip.
    void runningApplicationsKeepToTheList()
    {
        // The second field of each entry is the name the row shows, which the checks below compare
        // with the row's accessible name; the names are one long English, one Hebrew, one Arabic
        // and one short.
        const QList<RunningAppPicker::RunningApp> apps{
            {QStringLiteral("planning"), longName, {}},
            {QStringLiteral("mail"), QStringLiteral("דואר אלקטרוני של הצוות ושל כל המשרדים האזוריים בצפון"), {}},
            {QStringLiteral("notes"),
             QStringLiteral("ملاحظات الاجتماعات اليومية والأسبوعية لجميع المكاتب الإقليمية"),
             {}},
            {QStringLiteral("sketch"), QStringLiteral("Sketchpad"), {}},
        };
        RunningAppPicker picker(apps, {}, {});
        picker.show();
        QVERIFY(QTest::qWaitForWindowExposed(&picker));
        QCOMPARE(overflowing(&picker), QStringList());
        auto *list = picker.findChild<QScrollArea *>(QStringLiteral("runningAppList"));
        QVERIFY(list);
        // Every button in the list is taken as a row, so the count must match the entries exactly.
        const QList<QAbstractButton *> rows = list->widget()->findChildren<QAbstractButton *>();
        QCOMPARE(rows.size(), apps.size());
        for (QAbstractButton *row : rows) {
            QVERIFY2(row->width() <= list->viewport()->width(), qPrintable(row->accessibleName()));
            auto *name = row->findChild<ElidedLabel *>();
            QVERIFY(name);
            QCOMPARE(name->fullText(), row->accessibleName());
            QVERIFY(name->width() > 0);
            // Only the short name fits its row; all three long names, whatever their direction,
            // are expected to be shortened.
            QCOMPARE(name->isElided(), row->accessibleName() != QStringLiteral("Sketchpad"));
            // The tooltip is compared only when the name is elided; nothing is asserted about the
            // tooltip of a name that fits.
            if (name->isElided())
                QCOMPARE(name->toolTip(), row->accessibleName());
        }
    }

    // Escape leaves every sheet of the page as its cancel or "Done" would: the sheet closes,
    // nothing is stored, and a form typed into but not added is gone when the sheet opens again.
    // The key goes where a user's would: to the field typed into, to the sheet, or, after a click
    // on the dimmed page, to the scrim.
    void escapeLeavesEverySheetAsItsCancel_data()
    {
        QTest::addColumn<QString>("opener");
        QTest::addColumn<QString>("sheetName");
        // Each row names the button that opens the sheet, the sheet's object name, and where the
        // Escape key is delivered.
        QTest::addColumn<QString>("pressedOn"); // a field's object name, "sheet" or "scrim"
        QTest::newRow("style editor, in its name field") << "editStyles"
                                                         << "cleanupStyleEditor"
                                                         << "styleName";
        QTest::newRow("style editor, in its instruction") << "editStyles"
                                                          << "cleanupStyleEditor"
                                                          << "styleInstruction";
        QTest::newRow("style editor, on the scrim") << "editStyles"
                                                    << "cleanupStyleEditor"
                                                    << "scrim";
        QTest::newRow("acknowledgements") << "viewAcknowledgements"
                                          << "acknowledgementsView"
                                          << "sheet";
        QTest::newRow("choose an application") << "addApp"
                                               << "runningAppPicker"
                                               << "sheet";
        QTest::newRow("choose an application, on the scrim") << "addApp"
                                                             << "runningAppPicker"
                                                             << "scrim";
    }
    void escapeLeavesEverySheetAsItsCancel()
    {
        QFETCH(QString, opener);
        QFETCH(QString, sheetName);
        QFETCH(QString, pressedOn);
        PageRig rig;
        // seedRichHistory must report at least one entry written.
        QVERIFY(rig.seedRichHistory() > 0);
        MainWindowState state;
        state.setSection(MainSection::settings);
        MainView window(state, rig.context(), nullptr);
        window.resize(1240, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *page = qobject_cast<SettingsV2View *>(window.page(MainSection::settings));
        QVERIFY(page);
        // Baselines for stored custom styles, app rules and the style picker's entries; after
        // Escape, all three must be unchanged.
        const QList<CleanupStyle> customs = CleanupStyle::customs();
        const qsizetype rules = rig.appRules()->rules().size();
        auto *styles = page->findChild<QComboBox *>(QStringLiteral("stylePicker"));
        QVERIFY(styles);
        const int styleChoices = styles->count();

        QWidget *sheet = nullptr;
        // Used twice, once per opening. A failing QTRY inside the lambda returns only from the
        // lambda, so each call is followed by its own QVERIFY on sheet.
        const auto open = [&] {
            QTRY_VERIFY(page->findChild<QPushButton *>(opener));
            QTest::mouseClick(page->findChild<QPushButton *>(opener), Qt::LeftButton);
            QTRY_VERIFY((sheet = page->openSheet()) != nullptr);
        };
        open();
        QVERIFY(sheet);
        QCOMPARE(sheet->objectName(), sheetName);
        if (sheetName == QLatin1String("runningAppPicker"))
            QVERIFY(!sheet->findChildren<QAbstractButton *>(QStringLiteral("runningApp")).isEmpty());
        if (sheetName == QLatin1String("cleanupStyleEditor")) {
            // Text is typed into both fields of the style editor so the test can see that Escape
            // drops it rather than adding a style.
            QTest::keyClicks(sheet->findChild<QLineEdit *>(QStringLiteral("styleName")), QStringLiteral("Terse"));
            QTest::keyClicks(sheet->findChild<QPlainTextEdit *>(QStringLiteral("styleInstruction")),
                             QStringLiteral("Keep it short."));
        }

        // The sheet is the default target; "scrim" means the window's sheetOverlay; any other
        // value names a field inside the sheet.
        QWidget *target = sheet;
        if (pressedOn == QLatin1String("scrim"))
            target = window.findChild<QWidget *>(QStringLiteral("sheetOverlay"));
        else if (pressedOn != QLatin1String("sheet"))
            target = sheet->findChild<QWidget *>(pressedOn);
        QVERIFY(target);
        QTest::keyClick(target, Qt::Key_Escape);
        QTRY_VERIFY(!page->openSheet());
        // The overlay must also be removed, not only the sheet, once Escape has been handled.
        QTRY_VERIFY(!window.findChild<QWidget *>(QStringLiteral("sheetOverlay")));

        QCOMPARE(CleanupStyle::customs().size(), customs.size());
        QCOMPARE(rig.appRules()->rules().size(), rules);
        QCOMPARE(styles->count(), styleChoices);
        // Opened again, the sheet starts afresh.
        sheet = nullptr;
        open();
        QVERIFY(sheet);
        // Only the style editor has a name field; for the other sheets this check is skipped.
        if (auto *name = sheet->findChild<QLineEdit *>(QStringLiteral("styleName")))
            QVERIFY(name->text().isEmpty());
    }

    // The mark that says a row adds its application stands out from the row in both appearances:
    // lime in dark, the accent's darker shade on the light row.
    void theAddMarkReadsInBothAppearances_data()
    {
        QTest::addColumn<QString>("appearance");
        QTest::newRow("light") << "light";
        QTest::newRow("dark") << "dark";
    }
    void theAddMarkReadsInBothAppearances()
    {
        QFETCH(QString, appearance);
        QTemporaryDir home;
        // The settings file lives in a temporary directory, which is deleted when the test ends.
        Settings settings(home.filePath(QStringLiteral("appearance.ini")));
        settings.setString(Settings::appearanceMode, appearance);
        const ApplicationAppearance applied(settings, nullptr);
        const QList<RunningAppPicker::RunningApp> apps{{QStringLiteral("mail"), QStringLiteral("Mail"), {}},
                                                       {QStringLiteral("notes"), QStringLiteral("Notes"), {}}};
        RunningAppPicker picker(apps, {}, {});
        picker.show();
        QVERIFY(QTest::qWaitForWindowExposed(&picker));
        // Confirms the chosen mode actually reached the picker's palette before contrast is
        // measured.
        QCOMPARE(Theme::isDark(picker.palette()), appearance == QLatin1String("dark"));
        QCoreApplication::processEvents();

        int marks = 0;
        // One plus.circle symbol is expected for each application row.
        for (const PageAudit::SymbolBox &box : PageAudit::symbolBoxes(&picker))
            marks += box.widget->property("symbol").toString() == QLatin1String("plus.circle") ? 1 : 0;
        QCOMPARE(marks, apps.size());
        QStringList low;
        // The picker is grabbed into an image, and each finding from symbolContrast is a mark
        // whose contrast is too low; the findings are joined into the failure message.
        for (const PageAudit::Finding &f : PageAudit::symbolContrast(&picker, {{&picker, picker.grab().toImage()}}))
            low.append(f.widget + QStringLiteral(": ") + f.detail);
        QVERIFY2(low.isEmpty(), qPrintable(low.join(QStringLiteral("; "))));
    }
};

QTEST_MAIN(TestSettingsSheets)
#include "tst_settings_sheets.moc"
