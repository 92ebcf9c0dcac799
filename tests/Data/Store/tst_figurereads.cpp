// Reading measured dictations straight from the database must give exactly what reading the
// records and measuring them gives: the dashboard relies on the two being the same.
#include "Data/Insights/SessionFigures.h"
#include "Data/Records/RecordId.h"
#include "Data/Store/FigurePipeline.h"
#include "Data/Store/SessionStore.h"
#include "support/Dictations.h"

#include <QTemporaryDir>
#include <QTest>

#include <SQLiteCpp/SQLiteCpp.h>

namespace {

const QDateTime kStart(QDate(2026, 3, 1), QTime(8, 0), Qt::UTC);

/// More rows than one chunk holds, with the texts and labels that take different paths: ASCII and
/// not, decomposed accents, empty texts, absent and empty names and topics.
QList<DictationSession> mixedRows(int count)
{
    const QStringList raws{QStringLiteral("um so I think we should just send it, you know"),
                           QStringLiteral("Café crème et déjà vu, euh, je pense que oui. Oui oui!"),
                           QStringLiteral("e\u0301te\u0301 the the plan plan. basically what i was thinking"),
                           QString(), QStringLiteral("😀 emoji first then words words words")};
    QList<DictationSession> rows;
    for (int i = 0; i < count; ++i) {
        DictationSession s =
            Dictations::make(raws[i % raws.size()], i % 7 == 0 ? QString() : raws[(i + 1) % raws.size()],
                             kStart.addSecs(qint64(i) * 97));
        s.id = RecordId::make();
        s.appName = i % 3 == 0 ? std::nullopt : std::optional<QString>(i % 3 == 1 ? QStringLiteral("Mail") : QString());
        s.appBundleId =
            i % 4 == 0 ? std::nullopt : std::optional<QString>(QStringLiteral("org.example.app%1").arg(i % 5));
        s.topic = i % 2 == 0 ? std::nullopt : std::optional<QString>(QStringLiteral("Topic %1").arg(i % 9));
        s.wordsPerMinute = i % 11 == 0 ? 0 : 90 + i % 50;
        s.changeRatio = (i % 10) / 20.0;
        rows.append(s);
    }
    return rows;
}

} // namespace

class FigureReadsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theStoreReadsWhatMeasuringTheRecordsGives()
    {
        QTemporaryDir dir;
        SessionStore store(dir.filePath(QStringLiteral("quillet.sqlite")));
        QList<DictationSession> rows = mixedRows(1300);
        // Saved out of date order, so the table's own order is not the date order.
        std::reverse(rows.begin(), rows.begin() + 600);
        for (const DictationSession &s : std::as_const(rows))
            store.save(s);

        const std::optional<QDateTime> none;
        const QDateTime middle = kStart.addSecs(600 * 97);
        for (const auto &[from, to] : QList<std::pair<std::optional<QDateTime>, std::optional<QDateTime>>>{
                 {none, none}, {middle, none}, {none, middle}, {kStart.addSecs(97), middle}}) {
            const QList<SessionFigures> read = store.fetchFigures(from, to);
            const QList<SessionFigures> measured = SessionFigures::measure(store.fetchSessions(from, to));
            QCOMPARE(read.size(), measured.size());
            QVERIFY(!read.isEmpty());
            QCOMPARE(read, measured);
        }
    }

    void anUnreadableRowEmptiesTheReadAsItDoesTheRecords()
    {
        QTemporaryDir dir;
        SessionStore store(dir.filePath(QStringLiteral("quillet.sqlite")));
        for (const DictationSession &s : mixedRows(700))
            store.save(s);
        store.withConnection([](SQLite::Database &db) {
            db.exec("UPDATE sessions SET createdAt = '2026-03-01 not a date' WHERE rowid = 650");
        });
        QVERIFY(store.fetchSessions(std::nullopt, std::nullopt).isEmpty());
        QVERIFY(store.fetchFigures(std::nullopt, std::nullopt).isEmpty());
    }

    void thePipelineCopesWithAWrongRowCount_data()
    {
        QTest::addColumn<int>("expected");
        QTest::newRow("none expected") << 0;
        QTest::newRow("fewer") << 300;
        QTest::newRow("exact") << 1100;
        QTest::newRow("more") << 5000;
    }

    void thePipelineCopesWithAWrongRowCount()
    {
        QFETCH(int, expected);
        const QList<DictationSession> rows = mixedRows(1100);
        FigurePipeline pipeline(expected);
        for (const DictationSession &s : rows) {
            const QByteArray raw = s.rawText.toUtf8();
            const QByteArray cleaned = s.cleanedText.toUtf8();
            const QByteArray appName = s.appName.value_or(QString()).toUtf8();
            const QByteArray bundle = s.appBundleId.value_or(QString()).toUtf8();
            const QByteArray topic = s.topic.value_or(QString()).toUtf8();
            RecordRows::SessionRowView row;
            row.createdAt = s.createdAt;
            row.appName = s.appName ? std::optional<QByteArrayView>(appName) : std::nullopt;
            row.appBundleId = s.appBundleId ? std::optional<QByteArrayView>(bundle) : std::nullopt;
            row.topic = s.topic ? std::optional<QByteArrayView>(topic) : std::nullopt;
            row.rawText = raw;
            row.cleanedText = cleaned;
            row.changeRatio = s.changeRatio;
            row.durationMs = s.durationMs;
            row.wordCount = s.wordCount;
            row.wordsPerMinute = s.wordsPerMinute;
            pipeline.add(row);
        }
        QCOMPARE(pipeline.finish(), SessionFigures::measure(rows));
    }
};

QTEST_GUILESS_MAIN(FigureReadsTest)
#include "tst_figurereads.moc"
