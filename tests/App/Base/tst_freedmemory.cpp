// Asking for memory ahead is a hint that rows are written into while it runs: it must never
// change what is already there, wherever the range starts and ends.
#include "App/Base/FreedMemory.h"

#include <QTest>

#include <numeric>
#include <vector>

class TestFreedMemory : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void populatingKeepsWhatIsThere_data()
    {
        QTest::addColumn<qsizetype>("offset");
        QTest::addColumn<qsizetype>("bytes");
        QTest::newRow("whole pages and more") << qsizetype(0) << qsizetype(5 * 4096 + 123);
        QTest::newRow("starts and ends mid-page") << qsizetype(1001) << qsizetype(3 * 4096);
        QTest::newRow("less than a page") << qsizetype(17) << qsizetype(100);
        QTest::newRow("nothing") << qsizetype(64) << qsizetype(0);
        QTest::newRow("a negative size") << qsizetype(64) << qsizetype(-4096);
    }

    void populatingKeepsWhatIsThere()
    {
        QFETCH(qsizetype, offset);
        QFETCH(qsizetype, bytes);
        std::vector<unsigned char> block(8 * 4096);
        std::iota(block.begin(), block.end(), 0);
        const std::vector<unsigned char> before = block;
        FreedMemory::populate(block.data() + offset, bytes);
        QVERIFY(block == before);
    }
};

QTEST_GUILESS_MAIN(TestFreedMemory)
#include "tst_freedmemory.moc"
