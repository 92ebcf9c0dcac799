#include "Data/Store/DictionaryStore.h"
#include "Data/Store/SessionStore.h"
#include "Main/Dictionary/DictionaryTermDelegate.h"
#include "Main/Dictionary/DictionaryTermModel.h"
#include "Main/Dictionary/DictionaryTile.h"
#include "Main/Dictionary/DictionaryV2View.h"
#include "Main/Widgets/Card.h"
#include "Main/Widgets/SegmentedControl.h"
#include "Main/Window/MainView.h"
#include "Main/Window/MainWindowState.h"
#include "support/Dictations.h"
#include "support/PageRig.h"
#include "support/WhileTheLoopRuns.h"

#include <QAbstractButton>
#include <QAbstractItemModelTester>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

QStringList listed(const DictionaryV2View &view)
{
    QStringList out;
    for (int row = 0; row < view.model()->rowCount(); ++row)
        out.append(view.model()->index(row).data(DictionaryTermModel::termRole).toString());
    return out;
}

const DictionaryTerm *stored(PageRig &rig, const QString &term)
{
    for (const DictionaryTerm &t : rig.dictionary()->terms()) {
        if (t.term == term)
            return &t;
    }
    return nullptr;
}

QString tileValue(const DictionaryV2View &view, const QString &label)
{
    return view.tile(label)->valueLabel()->text();
}

/// Clicks the row showing `term`, at `where` (its middle when null).
void clickRow(DictionaryV2View &view, const QString &term, bool onTrash = false)
{
    const QStringList terms = listed(view);
    const QModelIndex index = view.model()->index(int(terms.indexOf(term)));
    QVERIFY(index.isValid());
    const QRect rect = view.list()->visualRect(index);
    const QPoint at = onTrash ? DictionaryTermDelegate::trashRect(rect).center() : rect.center();
    QTest::mouseClick(view.list()->viewport(), Qt::LeftButton, {}, at);
}

} // namespace

// The dictionary page over a real store, through its fields, buttons and rows.
class TestDictionaryView : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void listsFiltersAndSearches()
    {
        PageRig rig;
        DictionaryV2View view(rig.context());
        QAbstractItemModelTester tester(view.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        view.reload();
        QVERIFY(view.emptyCard()->isVisibleTo(&view));
        QCOMPARE(
            view.emptyText()->text(),
            QStringLiteral("Add the names and words the transcriber gets wrong, or pick a suggestion on the right."));
        QCOMPARE(tileValue(view, "Terms"), QStringLiteral("0"));

        rig.dictionary()->add("NYC", QStringLiteral("New York"));
        rig.dictionary()->add("Anna", std::nullopt);
        QCOMPARE(listed(view), (QStringList{"Anna", "NYC"}));
        QVERIFY(!view.emptyCard()->isVisibleTo(&view));
        QCOMPARE(view.list()->height() >= 2 * view.list()->visualRect(view.model()->index(0)).height(), true);

        view.filterPicker()->segment(2)->click(); // Replacements
        QCOMPARE(listed(view), (QStringList{"NYC"}));
        view.searchEdit()->setText("anna");
        QCOMPARE(listed(view), QStringList{});
        QVERIFY(view.emptyCard()->isVisibleTo(&view));
        QCOMPARE(view.emptyText()->text(), QStringLiteral("Nothing matches this filter."));
        view.filterPicker()->segment(0)->click();
        QCOMPARE(listed(view), (QStringList{"Anna"}));
        view.searchEdit()->setText("york");
        QCOMPARE(listed(view), (QStringList{"NYC"}));
    }

    void addsEditsDeletesAndAcceptsASuggestion()
    {
        PageRig rig;
        for (int i = 0; i < 3; ++i)
            rig.store()->save(Dictations::make(QStringLiteral("We flew to Zanzibar on day %1").arg(i)));
        DictionaryV2View view(rig.context());
        view.resize(1200, 900);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QSignalSpy loaded(&view, &Page::loaded);
        view.reload();
        // The recent dictations are read off the GUI thread: nothing is counted before the read is back.
        QCOMPARE(tileValue(view, "Suggestions waiting"), QStringLiteral("0"));
        QTRY_COMPARE(loaded.count(), 1);
        QCOMPARE(tileValue(view, "Suggestions waiting"), QStringLiteral("1"));

        // Add: disabled for spaces and tabs only; the store trims what is typed.
        QTest::keyClicks(view.newTermEdit(), " \t ");
        QVERIFY(!view.addButton()->isEnabled());
        view.newTermEdit()->setText("  Kubernetes ");
        view.newReplacementEdit()->setText("   ");
        QVERIFY(view.addButton()->isEnabled());
        QTest::mouseClick(view.addButton(), Qt::LeftButton);
        QCOMPARE(listed(view), (QStringList{"Kubernetes"}));
        QCOMPARE(stored(rig, "Kubernetes")->replacement, std::nullopt);
        QVERIFY(view.newTermEdit()->text().isEmpty());
        view.newTermEdit()->setText("gif");
        view.newReplacementEdit()->setText("GIF");
        QTest::mouseClick(view.addButton(), Qt::LeftButton);
        QCOMPARE(tileValue(view, "Terms"), QStringLiteral("2"));

        // Edit: a click selects the row and fills the editor; uses recorded meanwhile survive Save.
        QVERIFY(!view.editorCard()->isVisibleTo(&view));
        clickRow(view, "gif");
        QVERIFY(view.editorCard()->isVisibleTo(&view));
        QCOMPARE(view.editTermEdit()->text(), QStringLiteral("gif"));
        QCOMPARE(view.editReplacementEdit()->text(), QStringLiteral("GIF"));
        rig.store()->recordTermUse({"gif", "gif"});
        view.editTermEdit()->setText(" gif\t");
        view.editReplacementEdit()->clear();
        QTest::mouseClick(view.saveButton(), Qt::LeftButton);
        const DictionaryTerm *gif = stored(rig, "gif");
        QVERIFY(gif);
        QCOMPARE(gif->replacement, std::nullopt); // now a spelling entry
        QCOMPARE(gif->useCount, qint64(2));
        QVERIFY(gif->lastUsedAt.has_value());
        view.filterPicker()->segment(1)->click(); // Spelling
        QCOMPARE(listed(view), (QStringList{"gif", "Kubernetes"}));
        view.filterPicker()->segment(0)->click();

        // Delete another entry: the selection stays; delete the selected one: the editor goes.
        clickRow(view, "Kubernetes", true);
        QCOMPARE(listed(view), (QStringList{"gif"}));
        QVERIFY(view.editorCard()->isVisibleTo(&view));
        clickRow(view, "gif", true);
        QCOMPARE(listed(view), QStringList{});
        QVERIFY(!view.editorCard()->isVisibleTo(&view));
        QCOMPARE(view.selectedId(), std::nullopt);

        // A suggestion's Add makes a spelling entry and leaves the suggestions.
        auto *accept = view.suggestionsCard()->findChild<QPushButton *>("addSuggestion");
        QVERIFY(accept);
        QCOMPARE(accept->accessibleName(), QStringLiteral("Add Zanzibar"));
        QTest::mouseClick(accept, Qt::LeftButton);
        QCOMPARE(listed(view), (QStringList{"Zanzibar"}));
        QCOMPARE(stored(rig, "Zanzibar")->replacement, std::nullopt);
        QCOMPARE(tileValue(view, "Terms"), QStringLiteral("1"));
        QCOMPARE(tileValue(view, "Suggestions waiting"), QStringLiteral("0"));
        QTRY_VERIFY(view.suggestionsCard()->findChild<QLabel *>("noSuggestions"));
        QTRY_VERIFY(view.isLoaded()); // and the new read finds nothing else
        QCOMPARE(tileValue(view, "Suggestions waiting"), QStringLiteral("0"));
        // With the loop running, the row that was added is gone and the empty text shows once.
        QList<qsizetype> counts;
        whileTheLoopRuns([&] {
            counts = {view.suggestionsCard()->findChildren<QWidget *>("suggestion").size(),
                      view.suggestionsCard()->findChildren<QLabel *>("noSuggestions").size()};
        });
        QCOMPARE(counts, (QList<qsizetype>{0, 1}));
    }

    // A term longer than the editor's field opens at its start, where it is read from.
    void aLongEntryOpensAtItsStart()
    {
        PageRig rig;
        const QString term =
            QStringLiteral("the quarterly planning offsite for the northern and southern regional offices");
        rig.dictionary()->add(term, QStringLiteral("Quarterly Planning Offsite (North and South), every office"));
        DictionaryV2View view(rig.context());
        view.resize(1100, 800);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.reload();
        clickRow(view, term);
        QVERIFY(view.editorCard()->isVisibleTo(&view));
        for (QLineEdit *field : {view.editTermEdit(), view.editReplacementEdit()}) {
            QVERIFY(field->fontMetrics().horizontalAdvance(field->text()) > field->width());
            QCOMPARE(field->cursorPosition(), 0);
        }
    }

    // The main window opened at launch, before the application's event loop runs (no tray, or
    // after a restore's relaunch): once the suggestions are read, the card shows them alone,
    // without the empty text it started with drawn over them.
    void inAWindowOpenedAtLaunchTheSuggestionsShowAlone()
    {
        PageRig rig;
        for (int i = 0; i < 3; ++i)
            rig.store()->save(Dictations::make(QStringLiteral("We flew to Zanzibar on day %1").arg(i)));
        MainWindowState state;
        state.setSection(MainSection::dictionary);
        MainView window(state, rig.context(), nullptr);
        window.resize(1360, 860);
        window.show(); // the content appears: every page loads, here in the show itself
        auto *view = qobject_cast<DictionaryV2View *>(window.page(MainSection::dictionary));
        QVERIFY(view);
        QList<qsizetype> counts;
        whileTheLoopRuns(
            [&] {
                counts = {view->suggestionsCard()->findChildren<QWidget *>("suggestion").size(),
                          view->suggestionsCard()->findChildren<QLabel *>("noSuggestions").size()};
            },
            [view] { return view->isLoaded(); });
        QVERIFY(view->isLoaded());
        QCOMPARE(counts, (QList<qsizetype>{1, 0}));
    }

    void withoutAStoreShowsAnEmptyDictionary()
    {
        PageRig rig;
        rig.closeStore();
        DictionaryV2View view(rig.context());
        view.reload();
        QVERIFY(view.emptyCard()->isVisibleTo(&view));
        QCOMPARE(tileValue(view, "Terms"), QStringLiteral("0"));
        QVERIFY(view.suggestionsCard()->findChild<QLabel *>("noSuggestions"));
        view.newTermEdit()->setText("Anna");
        QTest::mouseClick(view.addButton(), Qt::LeftButton);
        QVERIFY(view.newTermEdit()->text().isEmpty());
        QCOMPARE(listed(view), QStringList{});
    }
};

QTEST_MAIN(TestDictionaryView)
#include "tst_dictionary_view.moc"
