/*
 * Tests DictionaryPass::apply. It runs correction rules (a term with a replacement) and vocabulary
 * rules (a term with no replacement) over a text. It returns the new text, a correction count and
 * the terms it used. The table rows pin word boundaries, case folding, chaining in rule order,
 * fuzzy vocabulary matching and the order in which rules claim words.
 * correctionsMatchOneScanPerTerm compares apply against a reference built from one
 * case-insensitive, whole-word IcuRegex replacement per correction, in rule order, over generated
 * dictations.
 */
#include "Refine/DictionaryPass.h"
#include "Refine/IcuRegex.h"
#include "support/CleanupWorkload.h"

#include <QTest>

using Rule = DictionaryPass::Rule;
// Needed so QList<Rule> can be a QTest data column.
Q_DECLARE_METATYPE(QList<DictionaryPass::Rule>)

namespace {

Rule correction(const QString &term, const QString &replacement)
{
    return {term, replacement};
}

Rule vocabulary(const QString &term)
{
    return {term, std::nullopt};
}

} // namespace

class TestDictionaryPass : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void apply_data()
    {
        QTest::addColumn<QList<Rule>>("rules");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("output");
        QTest::addColumn<int>("corrections");
        QTest::addColumn<QStringList>("used");

        const QString gonna = QStringLiteral("gonna");
        // The count is per rule, not per hit: two replacements of "gonna" give 1 and list the term
        // once.
        QTest::newRow("correction, any case, counted once")
            << QList<Rule>{correction(gonna, QStringLiteral("going to"))} << QStringLiteral("I'm GONNA go, gonna win")
            << QStringLiteral("I'm going to go, going to win") << 1 << QStringList{gonna};
        QTest::newRow("correction whole words only")
            << QList<Rule>{correction(gonna, QStringLiteral("going to"))} << QStringLiteral("gonnas")
            << QStringLiteral("gonnas") << 0 << QStringList{};
        QTest::newRow("term with pattern characters is literal")
            << QList<Rule>{correction(QStringLiteral("c.a.t"), QStringLiteral("cat"))} << QStringLiteral("cbadt c.a.t")
            << QStringLiteral("cbadt cat") << 1 << QStringList{QStringLiteral("c.a.t")};
        QTest::newRow("replacement with dollar and backslash is literal")
            << QList<Rule>{correction(QStringLiteral("price"), QStringLiteral("$1 \\n"))} << QStringLiteral("the price")
            << QStringLiteral("the $1 \\n") << 1 << QStringList{QStringLiteral("price")};
        // "C#" ends in a non-word character, so a boundary after it needs a word character next.
        // In "C# code" the space gives no boundary and the text stays; in "C#x" the x gives one
        // and the term is replaced.
        QTest::newRow("term ending in a symbol needs a word after it")
            << QList<Rule>{correction(QStringLiteral("C#"), QStringLiteral("C sharp"))}
            << QStringLiteral("I like C# code and C#x") << QStringLiteral("I like C# code and C sharpx") << 1
            << QStringList{QStringLiteral("C#")};
        // The second rule scans the first rule's output: "a x" becomes "b x", then "c x". Both
        // rules changed the text, so the count is 2.
        QTest::newRow("corrections chain in rule order")
            << QList<Rule>{correction(QStringLiteral("a"), QStringLiteral("b")),
                           correction(QStringLiteral("b"), QStringLiteral("c"))}
            << QStringLiteral("a x") << QStringLiteral("c x") << 2
            << QStringList{QStringLiteral("a"), QStringLiteral("b")};
        QTest::newRow("empty term is ignored")
            << QList<Rule>{correction(QString(), QStringLiteral("X"))} << QStringLiteral("one two")
            << QStringLiteral("one two") << 0 << QStringList{};
        // Full case folding turns "ß" into "ss", so the term "strasse" matches "STRAßE".
        QTest::newRow("case folding reaches sharp s")
            << QList<Rule>{correction(QStringLiteral("strasse"), QStringLiteral("Street"))}
            << QStringLiteral("die STRAßE") << QStringLiteral("die Street") << 1
            << QStringList{QStringLiteral("strasse")};

        // A plain ASCII text that a replacement turns into one with accents, then rewritten again.
        QTest::newRow("ascii text gains accents")
            << QList<Rule>{correction(QStringLiteral("cafe"), QStringLiteral("caf\u00e9")),
                           correction(QStringLiteral("tea"), QStringLiteral("Tee")),
                           correction(QStringLiteral("caf\u00e9"), QStringLiteral("coffee"))}
            << QStringLiteral("cafe or tea, CAFE") << QStringLiteral("coffee or Tee, coffee") << 3
            << QStringList{QStringLiteral("cafe"), QStringLiteral("tea"), QStringLiteral("caf\u00e9")};

        const QString newYork = QStringLiteral("New York");
        QTest::newRow("vocabulary of two words")
            << QList<Rule>{vocabulary(newYork)} << QStringLiteral("i love new york")
            << QStringLiteral("i love New York") << 1 << QStringList{newYork};
        // The matched window runs from "new" to "york" and includes the comma between them, so the
        // comma is replaced along with the words.
        QTest::newRow("vocabulary window takes the comma")
            << QList<Rule>{vocabulary(newYork)} << QStringLiteral("new, york is big")
            << QStringLiteral("New York is big") << 1 << QStringList{newYork};
        const QString kubernetes = QStringLiteral("Kubernetes");
        // Unlike corrections, each vocabulary replacement adds its own entry, so two hits list
        // "Kubernetes" twice.
        QTest::newRow("two edits for long terms")
            << QList<Rule>{vocabulary(kubernetes)} << QStringLiteral("kubernetis and kubernates but cubernetes")
            << QStringLiteral("Kubernetes and Kubernetes but cubernetes") << 2 << QStringList{kubernetes, kubernetes};
        const QString notion = QStringLiteral("Notion");
        // "nation" is one substitution and "notions" one insertion away from "Notion"; "nothing"
        // is further off and stays.
        QTest::newRow("one edit for shorter terms")
            << QList<Rule>{vocabulary(notion)} << QStringLiteral("nation notions nothing")
            << QStringLiteral("Notion Notion nothing") << 2 << QStringList{notion, notion};
        QTest::newRow("skeleton match") << QList<Rule>{vocabulary(QStringLiteral("Miro"))}
                                        << QStringLiteral("open mirror") << QStringLiteral("open Miro") << 1
                                        << QStringList{QStringLiteral("Miro")};
        // For "Jax", "jaz" (one substitution) matches, while "jxa" and "jeex" stay as they are.
        QTest::newRow("short term: no skeleton")
            << QList<Rule>{vocabulary(QStringLiteral("Jax"))} << QStringLiteral("jax jaz jxa jeex")
            << QStringLiteral("Jax Jax jxa jeex") << 2 << QStringList{QStringLiteral("Jax"), QStringLiteral("Jax")};
        // A five-word term is never matched, even when the text is exactly that term.
        QTest::newRow("five words never match") << QList<Rule>{vocabulary(QStringLiteral("one two three four five"))}
                                                << QStringLiteral("one two three four five")
                                                << QStringLiteral("one two three four five") << 0 << QStringList{};
        QTest::newRow("spaces-only term never matches")
            << QList<Rule>{vocabulary(QStringLiteral("   "))} << QStringLiteral("a b") << QStringLiteral("a b") << 0
            << QStringList{};
        QTest::newRow("more words than the text") << QList<Rule>{vocabulary(newYork)} << QStringLiteral("york")
                                                  << QStringLiteral("york") << 0 << QStringList{};
        // "notion" goes to the first rule that matches it, "Nation", and the later exact "Notion"
        // rule does not change it back.
        QTest::newRow("earlier rule claims the word")
            << QList<Rule>{vocabulary(QStringLiteral("Nation")), vocabulary(notion)} << QStringLiteral("notion")
            << QStringLiteral("Nation") << 1 << QStringList{QStringLiteral("Nation")};
        // A word already equal to a vocabulary term is left alone and not counted, and a later
        // rule cannot rewrite it.
        QTest::newRow("exact word is kept, not counted, and protected")
            << QList<Rule>{vocabulary(notion), vocabulary(QStringLiteral("Nation"))} << QStringLiteral("Notion")
            << QStringLiteral("Notion") << 0 << QStringList{};
        // The correction turns "k8s" into "kubernetis" before the vocabulary rule fixes that
        // spelling, although it is listed second. So the vocabulary step sees corrected text, and
        // used lists "k8s" before "Kubernetes".
        QTest::newRow("vocabulary sees the corrected text")
            << QList<Rule>{vocabulary(kubernetes), correction(QStringLiteral("k8s"), QStringLiteral("kubernetis"))}
            << QStringLiteral("deploy k8s") << QStringLiteral("deploy Kubernetes") << 2
            << QStringList{QStringLiteral("k8s"), kubernetes};
        // "don't" stays a single word because of its apostrophe.
        QTest::newRow("apostrophes and digits are word characters")
            << QList<Rule>{vocabulary(QStringLiteral("MP3"))} << QStringLiteral("an mp3 and don't")
            << QStringLiteral("an MP3 and don't") << 1 << QStringList{QStringLiteral("MP3")};
        // "mail" alone shares the skeleton of "email".
        QTest::newRow("hyphen splits words")
            << QList<Rule>{vocabulary(QStringLiteral("Email"))} << QStringLiteral("e-mail me")
            << QStringLiteral("e-Email me") << 1 << QStringList{QStringLiteral("Email")};
        // A term without consonants would otherwise claim every short word by its (empty) skeleton.
        QTest::newRow("term without consonants")
            << QList<Rule>{vocabulary(QStringLiteral("1099"))} << QStringLiteral("a form I filed 10 times")
            << QStringLiteral("a form I filed 10 times") << 0 << QStringList{};
        QTest::newRow("no rules") << QList<Rule>{} << QStringLiteral("as is") << QStringLiteral("as is") << 0
                                  << QStringList{};
        QTest::newRow("no words") << QList<Rule>{vocabulary(notion)} << QStringLiteral("?! ...")
                                  << QStringLiteral("?! ...") << 0 << QStringList{};
        QTest::newRow("accents compare canonically")
            << QList<Rule>{vocabulary(QStringLiteral("Zoé"))} << QStringLiteral("zoe and zo\u00e9")
            << QStringLiteral("Zoé and Zoé") << 2 << QStringList{QStringLiteral("Zoé"), QStringLiteral("Zoé")};
    }

    void apply()
    {
        QFETCH(QList<Rule>, rules);
        QFETCH(QString, input);
        QFETCH(QString, output);
        QFETCH(int, corrections);
        QFETCH(QStringList, used);
        const DictionaryPass::Result result = DictionaryPass::apply(input, rules);
        QCOMPARE(result.text, output);
        QCOMPARE(result.corrections, corrections);
        QCOMPARE(result.usedTerms, used);
    }

    // Corrections are not found by scanning the whole text once per term; the outcome must still be
    // that of one scan per term in rule order, over dictations full of case-folding, boundary and
    // chaining corners, and over the benchmark's own.
    void correctionsMatchOneScanPerTerm()
    {
        // Begins with the default dictation, then adds two workloads per seed from 1 to 60: as
        // generated and with all non-ASCII removed. Sizes run from 105 words (seed 1) to 400 (seed
        // 60).
        QList<CleanupWorkload::Workload> workloads = {CleanupWorkload::dictation()};
        // The same corners in plain ASCII, which is searched another way.
        const auto asciiOnly = [](QString text) {
            // Removes every UTF-16 code unit at or above 0x80, including both halves of a
            // surrogate pair, so no broken pairs are left.
            text.removeIf([](QChar c) { return c.unicode() >= 0x80; });
            return text;
        };
        for (quint32 seed = 1; seed <= 60; ++seed) {
            CleanupWorkload::Workload w = CleanupWorkload::unusualDictation(seed, 100 + int(seed) * 5);
            // The unchanged copy is appended before the ASCII version overwrites w, so both
            // versions are kept.
            workloads.append(w);
            w.transcript = asciiOnly(w.transcript);
            for (Rule &rule : w.rules) {
                rule.term = asciiOnly(rule.term);
                if (rule.replacement)
                    rule.replacement = asciiOnly(*rule.replacement);
            }
            workloads.append(w);
        }
        for (const CleanupWorkload::Workload &w : std::as_const(workloads)) {
            QList<Rule> corrections;
            QString expected = w.transcript;
            QStringList expectedUsed;
            for (const Rule &rule : w.rules) {
                // The reference skips vocabulary rules and empty terms. Only the collected
                // corrections are passed to apply below, so vocabulary matching cannot affect the
                // comparison.
                if (!rule.isCorrection() || rule.term.isEmpty())
                    continue;
                corrections.append(rule);
                QString literal = *rule.replacement;
                // Backslashes are doubled before each "$" is escaped. In the other order, the
                // backslash added for "$" would be doubled too, and the replacement would no
                // longer be literal.
                literal.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
                    .replace(QLatin1Char('$'), QStringLiteral("\\$"));
                // escapedPattern makes the term match literally; "(?i)" makes the match
                // case-insensitive, and "\b" on each side keeps matches to whole words.
                const IcuRegex expression(QStringLiteral("(?i)\\b") + IcuRegex::escapedPattern(rule.term)
                                          + QStringLiteral("\\b"));
                const QString replaced = expression.replaceAll(expected, literal);
                // A term counts as used only if its scan changed the text, the same rule the
                // expected counts in apply_data follow.
                if (replaced != expected)
                    expectedUsed.append(rule.term);
                expected = replaced;
            }
            const DictionaryPass::Result result = DictionaryPass::apply(w.transcript, corrections);
            QCOMPARE(result.text, expected);
            QCOMPARE(result.usedTerms, expectedUsed);
            // With corrections only, the count must equal the number of used terms, one per rule
            // that changed the text.
            QCOMPARE(result.corrections, int(expectedUsed.size()));
        }
    }
};

QTEST_GUILESS_MAIN(TestDictionaryPass)
#include "tst_dictionarypass.moc"
