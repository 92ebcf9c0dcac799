// The history page's player bar and play buttons on a real recording, heard through the test
// speaker: the times run, a click on the waveform seeks, the speed chip cycles, and the rows and
// the bar follow the shared player.
#include "Data/Recordings/RecordingPlayer.h"
#include "Data/Records/RecordId.h"
#include "Data/Store/SessionStore.h"
#include "Main/History/HistoryDetailPane.h"
#include "Main/History/HistoryIconButton.h"
#include "Main/History/HistoryListModel.h"
#include "Main/History/HistoryV2View.h"
#include "Main/History/PlayerBar.h"
#include "Main/History/SpeedChip.h"
#include "Main/History/WaveformStrip.h"
#include "Main/Widgets/Card.h"
#include "support/Dictations.h"
#include "support/PageRig.h"
#include "support/TestMicrophone.h"
#include "support/TestSpeaker.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>

using Role = HistoryListModel::Role;

class TestHistoryPlayer : public QObject
{
    Q_OBJECT

    void needSpeaker()
    {
        QString why;
        if (!TestMicrophone::available(&why))
            QSKIP(qPrintable(why));
        QVERIFY(TestSpeaker::playInRealTime());
    }

private Q_SLOTS:
    void playsSeeksAndChangesSpeed()
    {
        needSpeaker();
        PageRig rig;
        RecordingPlayer player;
        rig.context().player = &player;
        DictationSession spoken =
            Dictations::make(QStringLiteral("a dictation with its recording"), QString(), rig.now().addSecs(-60));
        rig.store()->save(spoken);
        PageRig::seedRecording(spoken.id, 3.0);
        DictationSession silent = Dictations::make(QStringLiteral("one without"), QString(), rig.now().addSecs(-120));
        rig.store()->save(silent);

        HistoryV2View page(rig.context());
        page.resize(1360, 860);
        page.show();
        QSignalSpy shown(&page, &HistoryV2View::listShown);
        page.requestReload();
        QVERIFY(shown.wait(5000));
        HistoryDetailPane *pane = page.detail();
        QCOMPARE(page.selectedId(), spoken.id);
        QVERIFY(pane->recordingCard()->isVisible());
        PlayerBar *bar = pane->playerBar();
        QCOMPARE(bar->strip()->samples().size(), 110);
        QCOMPARE(bar->elapsedLabel()->text(), QStringLiteral("0:00"));
        QCOMPARE(bar->totalLabel()->text(), QStringLiteral("0:03"));
        QCOMPARE(bar->playButton()->symbol(), QStringLiteral("play.circle.fill"));
        QCOMPARE(bar->strip()->litBars(), 0);

        // The speed chip cycles the shared player's rate also while nothing plays.
        QStringList chips;
        for (int i = 0; i < 3; ++i) {
            QTest::mouseClick(bar->speedChip(), Qt::LeftButton);
            chips << bar->speedChip()->text();
        }
        QCOMPARE(chips, (QStringList{"1.5\u00d7", "2\u00d7", "1\u00d7"}));
        QCOMPARE(player.rate(), 1.0f);

        TestSpeaker speaker;
        QVERIFY(speaker.listen());
        QTest::mouseClick(bar->playButton(), Qt::LeftButton);
        QCOMPARE(player.playingSessionId(), spoken.id);
        QCOMPARE(bar->playButton()->symbol(), QStringLiteral("pause.circle.fill"));
        QVERIFY(page.model()->index(0).data(int(Role::playing)).toBool());
        QVERIFY(!page.model()->index(1).data(int(Role::playing)).toBool());
        QTRY_COMPARE_WITH_TIMEOUT(bar->elapsedLabel()->text(), QStringLiteral("0:01"), 2500);
        QVERIFY(bar->strip()->litBars() > 1);

        // A click near the end of the strip jumps there and keeps playing.
        const QPoint nearEnd(int(bar->strip()->width() * 0.9), bar->strip()->height() / 2);
        QTest::mouseClick(bar->strip(), Qt::LeftButton, {}, nearEnd);
        QVERIFY2(player.currentTime() > 2.5, qPrintable(QString::number(player.currentTime())));
        QCOMPARE(bar->elapsedLabel()->text(), QStringLiteral("0:03"));
        QVERIFY(bar->strip()->litBars() >= 99);

        // Played to its end: back to the play symbol and 0:00 within a tick or two.
        QTRY_COMPARE_WITH_TIMEOUT(player.playingSessionId(), QString(), 3000);
        QCOMPARE(bar->playButton()->symbol(), QStringLiteral("play.circle.fill"));
        QCOMPARE(bar->elapsedLabel()->text(), QStringLiteral("0:00"));
        QVERIFY(!page.model()->index(0).data(int(Role::playing)).toBool());
        QVERIFY(TestSpeaker::peak(speaker.stop()) > 0.2);

        // A click on the strip of a recording that is not playing starts it at that point.
        const QPoint middle(bar->strip()->width() / 2, bar->strip()->height() / 2);
        QTest::mouseClick(bar->strip(), Qt::LeftButton, {}, middle);
        QCOMPARE(player.playingSessionId(), spoken.id);
        QVERIFY(std::abs(player.currentTime() - 1.5) < 0.1);

        // Deleting the dictation that plays stops it first.
        rig.dialogs().confirmAnswer = true;
        QTest::mouseClick(pane->findChildren<HistoryIconButton *>().at(3), Qt::LeftButton);
        QCOMPARE(player.playingSessionId(), QString());
        QVERIFY(shown.wait(5000));
        QCOMPARE(page.selectedId(), silent.id);
        QVERIFY(!pane->recordingCard()->isVisible());
    }
};

QTEST_MAIN(TestHistoryPlayer)
#include "tst_history_player.moc"
