// The practice sheet over a recorder and an engine the test decides: what each step shows, how a
// failure keeps the first attempt, and that closing the sheet lets go of the microphone and of a
// transcription still running.
#include "App/Base/Settings.h"
#include "App/Style/ApplicationAppearance.h"
#include "App/Style/Theme.h"
#include "Main/Coach/DrillCatalogue.h"
#include "Main/Coach/PracticeSheet.h"
#include "Transcription/TranscriptionError.h"
#include "support/FakeDictationRecorder.h"
#include "support/FakeTranscriptionEngine.h"
#include "support/PageAudit.h"
#include "support/TestSupport.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

namespace {

/// Services over fakes that outlive the controllers made from them.
struct Fakes
{
    // Each recorder lambda copies this shared pointer, so the recorder lives as long as any
    // controller made from these services; the tests read starts and stops through it.
    std::shared_ptr<FakeDictationRecorder> recorder = std::make_shared<FakeDictationRecorder>();
    // Points at the engine from the latest services call. That engine is owned by the Services
    // value, so the pointer is only good while its controller holds it.
    FakeTranscriptionEngine *engine = nullptr;
    QStringList answers;
    bool hold = false;
    // A settings file under the test home, handed to each controller as a plain pointer, so it
    // must outlive them.
    std::unique_ptr<Settings> settings =
        std::make_unique<Settings>(TestSupport::testHome() + QStringLiteral("/sheet.ini"));

    std::function<PracticeController::Services()> services()
    {
        // Each call of the returned factory makes a new engine set to hold, so answers wait for
        // the test, and repoints engine at it. The factory captures this, so the Fakes must
        // outlive every call.
        return [this] {
            PracticeController::Services s;
            s.startRecorder = [r = recorder] { return r->start(nullptr); };
            s.stopRecorder = [r = recorder] { return r->stop(); };
            auto e = std::make_unique<FakeTranscriptionEngine>();
            e->hold = true;
            engine = e.get();
            s.engine = std::move(e);
            s.settings = settings.get();
            return s;
        };
    }
};

// Takes every label with the name, hidden ones included, in child order.
QStringList texts(const QWidget *root, const QString &name)
{
    QStringList out;
    for (QLabel *l : root->findChildren<QLabel *>(name))
        out.append(l->text());
    return out;
}

// Gives the texts of every push button under root in child order; the tests compare these as the
// sheet's action row.
QStringList buttons(const QWidget *root)
{
    QStringList out;
    for (QPushButton *b : root->findChildren<QPushButton *>())
        out.append(b->text());
    return out;
}

void click(QWidget *root, const QString &name)
{
    // Waits for the button first, since the sheet rebuilds its widgets after each step.
    QTRY_VERIFY(root->findChild<QPushButton *>(name));
    root->findChild<QPushButton *>(name)->click();
}

/// One attempt whose transcript is `text`.
void record(PracticeSheet &sheet, Fakes &fakes, const QString &text)
{
    // One whole attempt: start, check the listening line at 0 s, stop, wait for scoring, then let
    // the held engine answer with text. The answer lands later, so callers wait for its effects.
    click(&sheet, QStringLiteral("recordButton"));
    QTRY_VERIFY(sheet.findChild<QPushButton *>(QStringLiteral("stopButton")));
    QCOMPARE(texts(&sheet, QStringLiteral("listeningText")), QStringList{"Listening, 0s"});
    sheet.findChild<QPushButton *>(QStringLiteral("stopButton"))->click();
    QTRY_COMPARE(texts(&sheet, QStringLiteral("processingText")), QStringList{"Scoring your attempt…"});
    fakes.engine->answer(text);
}

} // namespace

class TestPracticeSheet : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void freshSheet_data()
    {
        QTest::addColumn<int>("dimension");
        QTest::addColumn<bool>("example");
        // The fluency drill carries an example block and the pace drill has none.
        QTest::newRow("with example") << int(CommDimension::fluency) << true;
        QTest::newRow("without example") << int(CommDimension::pace) << false;
    }
    void freshSheet()
    {
        QFETCH(int, dimension);
        Fakes fakes;
        const PracticeExercise drill = DrillCatalogue::drill(CommDimension(dimension));
        PracticeSheet sheet(drill, fakes.services());
        // The sheet has a fixed size from construction, before it is shown.
        QCOMPARE(sheet.size(), QSize(440, 560));
        QCOMPARE(texts(&sheet, QStringLiteral("drillTitle")), QStringList{drill.title});
        QCOMPARE(texts(&sheet, QStringLiteral("drillInstruction")), QStringList{drill.instruction});
        QTEST(sheet.findChild<QWidget *>(QStringLiteral("drillExample")) != nullptr, "example");
        // A fresh sheet offers only the first attempt and Done, with no attempt card or target
        // hint yet.
        QCOMPARE(buttons(&sheet), (QStringList{"Record attempt 1", "Done"}));
        QVERIFY(!sheet.findChild<QWidget *>(QStringLiteral("attemptCard")));
        QVERIFY(!sheet.findChild<QWidget *>(QStringLiteral("targetHint")));
    }

    void twoAttemptsCompared()
    {
        Fakes fakes;
        PracticeSheet sheet(DrillCatalogue::drill(CommDimension::fluency), fakes.services());
        record(sheet, fakes, QStringLiteral("um so um we should wait for the numbers and then decide"));
        QTRY_COMPARE(buttons(&sheet), (QStringList{"Record attempt 2", "Done"}));
        QCOMPARE(texts(&sheet, QStringLiteral("attemptTitle")), QStringList{"Attempt 1"});
        QCOMPARE(texts(&sheet, QStringLiteral("attemptTranscript")),
                 QStringList{"“um so um we should wait for the numbers and then decide”"});
        // The first two values, 12 and 2, match the transcript's twelve words and its two "um".
        QCOMPARE(texts(&sheet, QStringLiteral("metricValue")).mid(0, 2), (QStringList{"12", "2"}));
        QCOMPARE(texts(&sheet, QStringLiteral("targetHintText")), QStringList{*sheet.controller()->targetHint()});

        record(sheet, fakes, QStringLiteral("we should wait for the numbers"));
        // After two attempts the record button gives way to "Practise again".
        QTRY_COMPARE(buttons(&sheet), (QStringList{"Practise again", "Done"}));
        QCOMPARE(texts(&sheet, QStringLiteral("twoDoneNote")),
                 QStringList{"Two attempts done. See how you did below."});
        QCOMPARE(texts(&sheet, QStringLiteral("attemptTitle")), (QStringList{"Attempt 1", "Attempt 2"}));
        // The target hint goes once both attempts are done.
        QVERIFY(!sheet.findChild<QWidget *>(QStringLiteral("targetHint")));
        // Second attempt minus first: 6 words and no "um" against 12 and 2 gives -6 and -2.
        QCOMPARE(texts(&sheet, QStringLiteral("comparisonChange")), (QStringList{"-6", "-2"}));
        QCOMPARE(texts(&sheet, QStringLiteral("improvementText")), QStringList{*sheet.controller()->improvement()});

        // Practising again clears both attempts and the comparison.
        click(&sheet, QStringLiteral("practiseAgainButton"));
        QTRY_COMPARE(buttons(&sheet), (QStringList{"Record attempt 1", "Done"}));
        QVERIFY(!sheet.findChild<QWidget *>(QStringLiteral("attemptCard")));
        QVERIFY(!sheet.findChild<QWidget *>(QStringLiteral("comparisonCard")));
    }

    void aFailureKeepsTheFirstAttempt()
    {
        Fakes fakes;
        PracticeSheet sheet(DrillCatalogue::drill(CommDimension::pace), fakes.services());
        record(sheet, fakes, QStringLiteral("one two three four"));
        QTRY_COMPARE(texts(&sheet, QStringLiteral("attemptTitle")), QStringList{"Attempt 1"});
        click(&sheet, QStringLiteral("recordButton"));
        QTRY_VERIFY(sheet.findChild<QPushButton *>(QStringLiteral("stopButton")));
        sheet.findChild<QPushButton *>(QStringLiteral("stopButton"))->click();
        // Waits until the second transcription is queued so the failure reaches that request.
        QTRY_VERIFY(fakes.engine->pending() == 1);
        fakes.engine->fail(std::make_exception_ptr(TranscriptionError::emptyResult()));
        QTRY_COMPARE(texts(&sheet, QStringLiteral("failureText")),
                     QStringList{PracticeController::transcriptionMessage});
        // The failure keeps attempt 1 and its target hint on the sheet.
        QCOMPARE(texts(&sheet, QStringLiteral("attemptTitle")), QStringList{"Attempt 1"});
        QVERIFY(sheet.findChild<QWidget *>(QStringLiteral("targetHint")));
        // Trying again returns to recording the second attempt, not the first.
        click(&sheet, QStringLiteral("tryAgainButton"));
        QTRY_COMPARE(buttons(&sheet), (QStringList{"Record attempt 2", "Done"}));
    }

    void closingLetsGoOfTheMicrophone_data()
    {
        QTest::addColumn<QString>("closeBy");
        QTest::newRow("Done") << "done";
        QTest::newRow("Escape") << "escape";
        QTest::newRow("window closed") << "close";
        QTest::newRow("owner destroyed") << "destroy";
    }
    void closingLetsGoOfTheMicrophone()
    {
        QFETCH(QString, closeBy);
        Fakes fakes;
        // The sheet is a child of owner, so resetting owner deletes it and the QPointer then reads
        // null.
        auto owner = std::make_unique<QWidget>();
        QPointer<PracticeSheet> sheet =
            new PracticeSheet(DrillCatalogue::drill(CommDimension::clarity), fakes.services(), owner.get());
        sheet->show();
        click(sheet, QStringLiteral("recordButton"));
        // Recording has started and the microphone is still held.
        QTRY_COMPARE(fakes.recorder->starts, 1);
        QCOMPARE(fakes.recorder->stops, 0);
        if (closeBy == QLatin1String("done"))
            sheet->findChild<QPushButton *>(QStringLiteral("doneButton"))->click();
        else if (closeBy == QLatin1String("escape"))
            QTest::keyClick(sheet, Qt::Key_Escape);
        else if (closeBy == QLatin1String("close"))
            sheet->close();
        else
            owner.reset();
        // Each way of closing stops the recorder exactly once, checked at once with no turn of the
        // event loop in between.
        QCOMPARE(fakes.recorder->stops, 1);
        // A sheet that still exists has already dropped its controller.
        if (sheet)
            QVERIFY(!sheet->controller());
    }

    void aLateResultFindsNoSheet()
    {
        Fakes fakes;
        PracticeSheet sheet(DrillCatalogue::drill(CommDimension::fluency), fakes.services());
        click(&sheet, QStringLiteral("recordButton"));
        QTRY_VERIFY(sheet.findChild<QPushButton *>(QStringLiteral("stopButton")));
        sheet.findChild<QPushButton *>(QStringLiteral("stopButton"))->click();
        QTRY_COMPARE(texts(&sheet, QStringLiteral("processingText")).size(), 1);
        // The pending requests are taken before closing, so the test can still answer one after
        // the engine is gone.
        const auto waiting = fakes.engine->waiting();
        sheet.done(QDialog::Accepted);
        // The engine went with the controller; its answer still arrives.
        QCOMPARE(waiting->size(), 1);
        waiting->first()->addResult(TranscriptionResult{QStringLiteral("a late answer"), QStringLiteral("en_US")});
        waiting->first()->finish();
        // Gives any queued delivery 50 ms to run; the late answer must change nothing on the
        // sheet.
        QTest::qWait(50);
        QVERIFY(!sheet.controller());
        QVERIFY(!sheet.findChild<QWidget *>(QStringLiteral("attemptCard")));
    }

    // The drill's symbol on its faint lime tile and the marks of two attempts done stand out from
    // what is behind them in both appearances: lime in dark, the accent's darker shade in light.
    void symbolsReadInBothAppearances_data()
    {
        QTest::addColumn<QString>("appearance");
        QTest::newRow("light") << "light";
        QTest::newRow("dark") << "dark";
    }
    void symbolsReadInBothAppearances()
    {
        QFETCH(QString, appearance);
        Settings settings(TestSupport::testHome() + QStringLiteral("/appearance.ini"));
        settings.setString(Settings::appearanceMode, appearance);
        // The appearance comes from a settings file and stays applied while applied lives, to the
        // end of the test.
        const ApplicationAppearance applied(settings, nullptr);
        Fakes fakes;
        PracticeSheet sheet(DrillCatalogue::drill(CommDimension::fluency), fakes.services());
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        // Two attempts bring up the pause mark, the checkmarks and the improvement part that the
        // checks below look for.
        record(sheet, fakes, QStringLiteral("um so um we should wait for the numbers and then decide"));
        QTRY_COMPARE(texts(&sheet, QStringLiteral("attemptTitle")), QStringList{"Attempt 1"});
        record(sheet, fakes, QStringLiteral("we should wait for the numbers"));
        // The sheet rebuilds its column after each step; the new parts show once the loop runs.
        QTRY_VERIFY(sheet.findChild<QWidget *>(QStringLiteral("improvement"))
                    && sheet.findChild<QWidget *>(QStringLiteral("improvement"))->isVisible());
        // One more pass of the loop so pending updates land before the palette and the picture are
        // read.
        QCoreApplication::processEvents();
        QCOMPARE(Theme::isDark(sheet.palette()), appearance == QLatin1String("dark"));

        // The whole column, below the fold too, as it is drawn over the sheet.
        QWidget *content = sheet.findChild<QScrollArea *>()->widget();
        // One picture of the whole scroll content, including what lies below the visible area.
        const QList<PageAudit::Picture> pictures{{content, content->grab().toImage()}};
        QStringList measured;
        for (const PageAudit::SymbolBox &box : PageAudit::symbolBoxes(content))
            measured.append(box.widget->accessibleName());
        // Each of the three symbols must be found before its contrast means anything.
        for (const char *symbol : {"pause.circle", "checkmark.circle.fill", "checkmark.seal.fill"})
            QVERIFY2(measured.contains(QLatin1String(symbol)), qPrintable(measured.join(u' ')));
        QStringList low;
        // Every finding is listed, and any one of them fails the test.
        for (const PageAudit::Finding &f : PageAudit::symbolContrast(content, pictures))
            low.append(f.widget + QStringLiteral(": ") + f.detail);
        QVERIFY2(low.isEmpty(), qPrintable(low.join(QStringLiteral("; "))));
    }
};

QTEST_MAIN(TestPracticeSheet)
#include "tst_practicesheet.moc"
