/*
 * Checks three record helpers: StoredDate's UTC millisecond text form and its strict parsing,
 * RecordId's upper-case UUIDs and their validation, and HistorySort's mapping to and from raw
 * strings.
 */
#include "Data/Records/HistorySort.h"
#include "Data/Records/RecordId.h"
#include "Data/Records/StoredDate.h"

#include <QTest>
#include <QTimeZone>

class TestRecords : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void storedDatesAreUtcMillisecondText()
    {
        // 01:30 in Kolkata, UTC+5:30, is 20:00 the day before in UTC, so the stored text also
        // changes the date.
        const QDateTime local(QDate(2026, 3, 8), QTime(1, 30, 5, 123), QTimeZone("Asia/Kolkata"));
        const QString text = StoredDate::toText(local);
        QCOMPARE(text, QStringLiteral("2026-03-07 20:00:05.123"));
        const QDateTime back = StoredDate::fromText(text);
        // QDateTime equality compares instants, so the UTC result equals the Kolkata original
        // though its time spec differs.
        QCOMPARE(back, local);
        QCOMPARE(back.timeSpec(), Qt::UTC);
        QVERIFY(!StoredDate::fromText(QStringLiteral("yesterday")).isValid());
        // Rejected in turn: a day that does not exist, hour 24, and a 'T' separator.
        QVERIFY(!StoredDate::fromText(QStringLiteral("2026-02-30 10:00:00.000")).isValid());
        QVERIFY(!StoredDate::fromText(QStringLiteral("2026-02-03 24:00:00.000")).isValid());
        QVERIFY(!StoredDate::fromText(QStringLiteral("2026-02-03T10:00:00.000")).isValid());
        // The milliseconds may be left out and then read as zero.
        QCOMPARE(StoredDate::fromText(QStringLiteral("2026-02-03 10:00:00")),
                 QDateTime(QDate(2026, 2, 3), QTime(10, 0), Qt::UTC));
        // A zero-padded four-digit year below 1000 is accepted.
        QCOMPARE(StoredDate::fromText(QStringLiteral("0999-12-31 23:59:59.999")),
                 QDateTime(QDate(999, 12, 31), QTime(23, 59, 59, 999), Qt::UTC));
        // Text order is time order.
        QVERIFY(StoredDate::toText(local) < StoredDate::toText(local.addMSecs(1)));
    }

    void recordIdsAreUpperCaseUuids()
    {
        const QString id = RecordId::make();
        // make always gives upper case, yet isWellFormed also accepts lower case.
        QCOMPARE(id, id.toUpper());
        QVERIFY(RecordId::isWellFormed(id));
        QVERIFY(RecordId::isWellFormed(id.toLower()));
        // Rejected: empty, a path, one hex digit short, one extra leading character, a trailing
        // path and braces.
        for (const char *bad :
             {"", "../../etc/passwd", "0D5E2C5B-6A8B-4C1F-9E3A-1B2C3D4E5F6", "x0D5E2C5B-6A8B-4C1F-9E3A-1B2C3D4E5F60",
              "0D5E2C5B-6A8B-4C1F-9E3A-1B2C3D4E5F60/..", "{0D5E2C5B-6A8B-4C1F-9E3A-1B2C3D4E5F60}"})
            QVERIFY2(!RecordId::isWellFormed(QString::fromLatin1(bad)), bad);
    }

    void historySortRawValues()
    {
        QCOMPARE(HistorySorts::allCases().size(), 3);
        for (HistorySort s : HistorySorts::allCases())
            QCOMPARE(HistorySorts::fromRawValue(HistorySorts::rawValue(s)), s);
        QCOMPARE(HistorySorts::rawValue(HistorySort::longest), QStringLiteral("longest"));
        // The raw strings are matched by case: the capitalised form is not accepted, and neither
        // is empty.
        QVERIFY(!HistorySorts::fromRawValue(QStringLiteral("Newest")).has_value());
        QVERIFY(!HistorySorts::fromRawValue(QString()).has_value());
    }
};

QTEST_GUILESS_MAIN(TestRecords)
#include "tst_records.moc"
