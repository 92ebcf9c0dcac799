// A count that ICU cannot finish (it could not grow its backtrack stack, on a machine short of
// memory) is never taken for the text's count: the figures of a dictation must not depend on how
// busy the machine was while they were measured. ICU's allocations go through this test, which
// refuses the one it is told to.
#include "Data/Insights/RegexCounter.h"
#include "Data/Insights/SessionFigures.h"
#include "Refine/RefinerSupport.h"

#include <QCoreApplication>
#include <QTest>

#include <unicode/uclean.h>

#include <atomic>
#include <cstdlib>

namespace {

// Allocations until the one refused; -1: none is.
std::atomic<int> g_untilRefused = -1;

bool refuse()
{
    int left = g_untilRefused.load();
    while (left >= 0 && !g_untilRefused.compare_exchange_weak(left, left - 1)) {
    }
    return left == 0;
}

void *allocate(const void *, size_t size)
{
    return refuse() ? nullptr : std::malloc(size);
}

void *reallocate(const void *, void *block, size_t size)
{
    return refuse() ? nullptr : std::realloc(block, size);
}

void release(const void *, void *block)
{
    std::free(block);
}

} // namespace

class TestRegexCounterMemory : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The first count of a new counter is where the matcher grows its stack: each of the first
    // allocations there refused in turn.
    void aCountICouldNotFinishIsCountedAgain_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<int>("refused");
        const QStringList patterns{RefinerSupport::fillerPattern, InsightPatterns::repeat, InsightPatterns::hedge,
                                   InsightPatterns::windUp};
        const QStringList names{QStringLiteral("fillers"), QStringLiteral("repeats"), QStringLiteral("hedges"),
                                QStringLiteral("wind-ups")};
        for (qsizetype p = 0; p < patterns.size(); ++p) {
            for (int refused = 0; refused < 4; ++refused)
                QTest::addRow("%s, allocation %d refused", qPrintable(names[p]), refused) << patterns[p] << refused;
        }
    }

    void aCountICouldNotFinishIsCountedAgain()
    {
        QFETCH(QString, pattern);
        QFETCH(int, refused);
        // Not ASCII, so ICU counts it; a filler, a word said twice, a hedge and a wind-up each.
        const QString text = QStringLiteral("Café, euh, je pense que oui. Oui oui! um, what i was thinking, maybe "
                                            "the the déjà vu");
        const int expected = RegexCounter(pattern).count(text);
        QVERIFY(expected > 0);

        RegexCounter counter(pattern);
        g_untilRefused = refused;
        const int counted = counter.count(text);
        g_untilRefused = -1;
        QCOMPARE(counted, expected);
        QCOMPARE(counter.count(text), expected);
    }
};

int main(int argc, char **argv)
{
    // Before anything uses ICU.
    UErrorCode status = U_ZERO_ERROR;
    u_setMemoryFunctions(nullptr, allocate, reallocate, release, &status);
    if (U_FAILURE(status))
        return 2;
    QCoreApplication app(argc, argv);
    TestRegexCounterMemory test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_regexcounter_memory.moc"
