/*
 * Checks the rule-based transcript cleanup and the measures around it: the change ratio between
 * two texts, the test for whether a text needs a model, the filler count, and the cleanup's text
 * and ratio. The ratio is checked against fixed cases and against a plain one-row edit-distance
 * table on random strings. The cleanup is checked against hand-written cases and against a chain
 * of plain regex passes over generated dictations. Any shortcut inside the cleanup must therefore
 * give exactly the text those passes give.
 */
#include "Refine/Graphemes.h"
#include "Refine/IcuRegex.h"
#include "Refine/RefinerSupport.h"
#include "Refine/RuleBasedRefiner.h"
#include "support/CleanupWorkload.h"

#include <QRandomGenerator>
#include <QTest>

#include <algorithm>

namespace {

// The textbook table over characters, as a reference for the fast distance.
int referenceDistance(const QList<QString> &a, const QList<QString> &b)
{
    // Keeps one row of the edit table: row[j] is the distance from the first i elements of a to
    // the first j of b. Before any of a is read, that distance is j insertions.
    QList<int> row(b.size() + 1);
    for (int j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (int i = 1; i <= a.size(); ++i) {
        // diagonal carries the previous row's value at j-1, which the in-place update overwrites
        // before the next column needs it.
        int diagonal = row[0];
        row[0] = i;
        for (int j = 1; j <= b.size(); ++j) {
            const int above = row[j];
            // Takes the cheapest of a deletion, an insertion or a substitution, and equal elements
            // cost nothing. For flaw and lawn the table ends at 2: drop f, add n.
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    // An empty b returns a.size(), because row[0] was set to i on every pass.
    return row[b.size()];
}

} // namespace

class TestRuleCleanup : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each expected ratio is edits divided by the longer text's length in characters, where a
    // character is a grapheme: flaw to lawn is 2 over 4, and Hello to hello is 1 over 5.
    void changeRatio_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<double>("ratio");
        QTest::newRow("both empty") << QString() << QString() << 0.0;
        QTest::newRow("empty to abc") << QString() << QStringLiteral("abc") << 1.0;
        QTest::newRow("abc to empty") << QStringLiteral("abc") << QString() << 1.0;
        QTest::newRow("flaw lawn") << QStringLiteral("flaw") << QStringLiteral("lawn") << 0.5;
        QTest::newRow("case counts") << QStringLiteral("Hello") << QStringLiteral("hello") << 0.2;
        // The precomposed and the decomposed spelling of é count as the same character, so the
        // ratio is zero.
        QTest::newRow("composed equals decomposed")
            << QStringLiteral("caf\u00e9") << QStringLiteral("cafe\u0301") << 0.0;
        // One flag is one character of four code units.
        QTest::newRow("flag is one character")
            << QStringLiteral("a\U0001F1EB\U0001F1F7") << QStringLiteral("a\U0001F1E9\U0001F1EA") << 0.5;
        // CR LF counts as one character, so a\r\nb has three characters and one substitution gives
        // 1/3.
        QTest::newRow("CR LF is one character") << QStringLiteral("a\r\nb") << QStringLiteral("a\nb") << 1.0 / 3.0;
        QTest::newRow("identical long") << QString(500, QLatin1Char('x')) << QString(500, QLatin1Char('x')) << 0.0;
    }

    void changeRatio()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(double, ratio);
        // QCOMPARE on doubles compares fuzzily, so 1/3 need not match bit for bit.
        QCOMPARE(RefinerSupport::changeRatio(from, to), ratio);
    }

    // The distance takes short cuts when texts are close; it must still agree with the plain table,
    // for close texts, unrelated ones and repetitive ones.
    void changeRatioAgreesWithTheTable()
    {
        // A fixed seed makes every failing pair reproducible, and the message prints both texts.
        QRandomGenerator random(20261212);
        const QString alphabet = QStringLiteral("ab é\u00e9");
        for (int round = 0; round < 400; ++round) {
            const int length = int(random.bounded(0, 60));
            QString a;
            for (int i = 0; i < length; ++i)
                a += alphabet[int(random.bounded(alphabet.size()))];
            QString b = a;
            // Odd rounds make at most 3 edits, giving close texts where the short cuts apply. Even
            // rounds make up to 39 edits on texts under 60 units, giving mostly unrelated pairs.
            const int edits = int(random.bounded(0, round % 2 ? 4 : 40));
            for (int e = 0; e < edits; ++e) {
                const QChar c = alphabet[int(random.bounded(alphabet.size()))];
                // An empty b can only grow by insertion at 0, because removal and replacement are
                // skipped on it.
                const int at = b.isEmpty() ? 0 : int(random.bounded(b.size()));
                switch (random.bounded(3)) {
                case 0: b.insert(at, c); break;
                case 1:
                    if (!b.isEmpty())
                        b.remove(at, 1);
                    break;
                default:
                    if (!b.isEmpty())
                        b[at] = c;
                    break;
                }
            }
            // The reference gets each UTF-16 code unit of the text as its own element.
            QList<QString> ca, cb;
            for (const QChar c : a)
                ca.append(QString(c));
            for (const QChar c : b)
                cb.append(QString(c));
            const int longer = int(std::max(ca.size(), cb.size()));
            // Two empty strings give a ratio of 0 rather than a division by zero.
            const double expected = longer == 0 ? 0.0 : double(referenceDistance(ca, cb)) / longer;
            // qFuzzyCompare is relative and fails against an exact zero, so both sides are shifted
            // by one.
            QVERIFY2(qFuzzyCompare(1 + RefinerSupport::changeRatio(a, b), 1 + expected),
                     qPrintable(a + QStringLiteral(" | ") + b));
        }
    }

    // A text needs the model for a stand-alone filler, for a word said twice in a row (regardless
    // of case, even across a line break) or for you know. Filler letters inside a longer word do
    // not count.
    void needsModel_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("needs");
        QTest::newRow("filler inside") << QStringLiteral("so um yes") << true;
        QTest::newRow("filler first with comma") << QStringLiteral("Um, yes") << true;
        QTest::newRow("doubled word") << QStringLiteral("I I think") << true;
        QTest::newRow("doubled word across case") << QStringLiteral("the The end") << true;
        QTest::newRow("doubled across a line break") << QStringLiteral("go\ngo now") << true;
        QTest::newRow("you know") << QStringLiteral("you know what") << true;
        QTest::newRow("filler inside a word") << QStringLiteral("umbrella stand") << false;
        QTest::newRow("clean") << QStringLiteral("hello world") << false;
        QTest::newRow("empty") << QString() << false;
    }

    void needsModel()
    {
        QFETCH(QString, text);
        QFETCH(bool, needs);
        QCOMPARE(RefinerSupport::needsModel(text), needs);
    }

    void fillerCount_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        QTest::newRow("two") << QStringLiteral("um so I think um we should go") << 2;
        // Neighbours share no separator: the second needs the space the first took.
        QTest::newRow("adjacent") << QStringLiteral("um um hello") << 1;
        // Neighbouring fillers again lose their shared space, so of pues, o sea and este only two
        // are counted.
        QTest::newRow("english phrases") << QStringLiteral("you know, I mean it") << 2;
        QTest::newRow("spanish") << QStringLiteral("pues o sea este") << 2;
        // Letters of a filler inside a word count for nothing.
        QTest::newRow("none") << QStringLiteral("umbrella humming") << 0;
    }

    void fillerCount()
    {
        QFETCH(QString, text);
        QFETCH(int, count);
        QCOMPARE(RefinerSupport::fillerCount(text), count);
    }

    // Each case goes through refine with an en-US locale. The output starts with a capital and
    // gets a stop unless it already ends in ?, ! or a full stop.
    void ruleCleanup_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("output");
        QTest::newRow("leading filler") << QStringLiteral("um so I went") << QStringLiteral("So I went.");
        QTest::newRow("inner filler") << QStringLiteral("I um went to the store")
                                      << QStringLiteral("I went to the store.");
        QTest::newRow("filler between commas") << QStringLiteral("Hello, um, world") << QStringLiteral("Hello, world.");
        QTest::newRow("filler before stop") << QStringLiteral("I think um.") << QStringLiteral("I think.");
        // Only the first um goes: its trailing space was used up, so the second has no separator
        // before it, stays, and is capitalised.
        QTest::newRow("filler twice") << QStringLiteral("um um hello") << QStringLiteral("Um hello.");
        QTest::newRow("case of filler ignored") << QStringLiteral("UM yes") << QStringLiteral("Yes.");
        QTest::newRow("filler inside a word stays") << QStringLiteral("umbrella") << QStringLiteral("Umbrella.");
        // A filler is removed only before whitespace, a comma, a stop or the end, so hmm before ?
        // stays.
        QTest::newRow("question mark keeps filler") << QStringLiteral("hmm?") << QStringLiteral("Hmm?");
        QTest::newRow("you know is not a rule filler")
            << QStringLiteral("you know what") << QStringLiteral("You know what.");
        QTest::newRow("spanish fillers") << QStringLiteral("pues o sea vamos eh ya") << QStringLiteral("Vamos ya.");
        // Two newlines form a whitespace run, which collapses to one space; a single newline is
        // not a run and stays.
        QTest::newRow("empty line joins")
            << QStringLiteral("first line\n\nsecond line") << QStringLiteral("First line second line.");
        QTest::newRow("single newline stays") << QStringLiteral("first\nsecond") << QStringLiteral("First\nsecond.");
        // Whitespace before a comma, stop, ! or ? is dropped.
        QTest::newRow("space before punctuation") << QStringLiteral("wait , what ?") << QStringLiteral("Wait, what?");
        // The first grapheme ¿ has no upper case and the text already ends in ?, so nothing
        // changes.
        QTest::newRow("inverted question mark") << QStringLiteral("¿qué pasa?") << QStringLiteral("¿qué pasa?");
        // Only ?, ! and a full stop count as an ending, so an ellipsis, a parenthesis and a
        // closing quote still get a stop.
        QTest::newRow("ellipsis gets a stop") << QStringLiteral("and then\u2026") << QStringLiteral("And then\u2026.");
        QTest::newRow("parenthesis gets a stop") << QStringLiteral("(see above)") << QStringLiteral("(see above).");
        QTest::newRow("quote gets a stop")
            << QStringLiteral("he said \u201chi\u201d") << QStringLiteral("He said \u201chi\u201d.");
        QTest::newRow("exclamation kept") << QStringLiteral("great!") << QStringLiteral("Great!");
        // Full case mapping turns ß into SS, which lengthens the text by one.
        QTest::newRow("full case mapping") << QStringLiteral("\u00dfo") << QStringLiteral("SSo.");
        QTest::newRow("accented first letter") << QStringLiteral("\u00e9t\u00e9") << QStringLiteral("\u00c9t\u00e9.");
        // A first character with no case form is left as it is.
        QTest::newRow("digit first") << QStringLiteral("3 apples") << QStringLiteral("3 apples.");
        QTest::newRow("empty") << QString() << QString();
        // Whitespace-only text trims to nothing, and an empty result gets no stop.
        QTest::newRow("spaces only") << QStringLiteral("   ") << QString();
    }

    void ruleCleanup()
    {
        QFETCH(QString, input);
        QFETCH(QString, output);
        RuleBasedRefiner refiner;
        // result() takes the refine outcome directly.
        const RefineResult result = refiner.refine(input, QStringLiteral("en-US")).result();
        QCOMPARE(result.text, output);
        // The reported ratio covers the whole cleanup, from input to final output.
        QCOMPARE(result.changeRatio, RefinerSupport::changeRatio(input, output));
        // A style instruction changes nothing for the rules.
        QCOMPARE(refiner.applyStyle(input, QStringLiteral("Rewrite as a poem"), QString()).result(), result);
    }

    void ruleCleanupRatios()
    {
        QCOMPARE(RuleBasedRefiner::clean(QString()).changeRatio, 0.0);
        // Three spaces removed over three characters gives 1.0, and text that is already clean
        // gives 0.
        QCOMPARE(RuleBasedRefiner::clean(QStringLiteral("   ")).changeRatio, 1.0);
        QCOMPARE(RuleBasedRefiner::clean(QStringLiteral("Done.")).changeRatio, 0.0);
    }

    // The cleanup skips passes that cannot match and scans only where they can; its text must be that
    // of every pass over the whole text, on long dictations and on ones full of corners.
    void cleanMatchesThePlainPasses()
    {
        // Two standard dictations plus forty seeded unusual ones, whose second argument grows with
        // the seed.
        QList<QString> texts = {CleanupWorkload::dictation().transcript, CleanupWorkload::dictation(9, 500).transcript};
        for (quint32 seed = 1; seed <= 40; ++seed)
            texts.append(CleanupWorkload::unusualDictation(seed, 100 + int(seed) * 5).transcript);
        const char *const fillers[] = {"um",   "uh",   "uhm", "erm", "hmm",  "mhm",
                                       "este", "pues", "eh",  "ehm", "osea", "o sea"};
        for (const QString &text : std::as_const(texts)) {
            QString expected = text;
            for (const char *filler : fillers) {
                // Each filler pass removes stand-alone occurrences case-insensitively, keeping the
                // separator before it ($1) and dropping the one after. The passes run in list
                // order, each over the previous result, so once pues is gone from the start, o sea
                // can match there.
                expected = IcuRegex(QStringLiteral("(?i)(^|[\\s,])") + IcuRegex::escapedPattern(QLatin1String(filler))
                                    + QStringLiteral("([\\s,.]|$)"))
                               .replaceAll(expected, QStringLiteral("$1"));
            }
            // Runs of two or more whitespace characters, newlines included, become one space.
            expected = IcuRegex(QStringLiteral("\\s{2,}")).replaceAll(expected, QStringLiteral(" "));
            expected = IcuRegex(QStringLiteral("\\s+([,.!?])")).replaceAll(expected, QStringLiteral("$1"));
            expected = expected.trimmed();
            if (!expected.isEmpty()) {
                // Only the first grapheme is capitalised, and only when it is lower case with a
                // distinct upper form, so digits, ¿ and capitals stay as they are.
                const QString first = expected.left(Graphemes::firstLength(expected));
                if (Graphemes::uppercased(first) != first && Graphemes::lowercased(first) == first)
                    expected = Graphemes::uppercased(first) + expected.mid(first.size());
                if (!expected.endsWith(QLatin1Char('?')) && !expected.endsWith(QLatin1Char('!'))
                    && !expected.endsWith(QLatin1Char('.')))
                    expected += QLatin1Char('.');
            }
            const RefineResult result = RuleBasedRefiner::clean(text);
            QCOMPARE(result.text, expected);
            // The ratio must be measured from the raw text to this expected text.
            QCOMPARE(result.changeRatio, RefinerSupport::changeRatio(text, expected));
        }
    }
};

QTEST_GUILESS_MAIN(TestRuleCleanup)
#include "tst_rulecleanup.moc"
