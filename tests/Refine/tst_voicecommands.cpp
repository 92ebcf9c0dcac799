/*
 * Checks how spoken commands in a transcript are carried out, how the cleanup summary line is
 * worded, and the settings that switch both features on and off. VoiceCommands::process is
 * compared with fixed cases and with a slow literal version. For scratch/delete and cap commands,
 * that version searches the whole text again after every single replacement, then applies the
 * layout commands and spacing fixes as plain regex passes. The summary cases fix the exact wording
 * and the cases that give no line. The settings test writes to the shared settings store.
 */
#include "App/Base/Settings.h"
#include "Refine/CleanupFeedback.h"
#include "Refine/VoiceCommands.h"

#include "Refine/Graphemes.h"
#include "Refine/IcuRegex.h"
#include "support/CleanupWorkload.h"

#include <QRandomGenerator>
#include <QTest>

#include <functional>

namespace {

// The commands carried out the slow, literal way: every round searches the whole text again.
QString replaceFromTheStart(const QString &pattern, const QString &text,
                            const std::function<QString(const QString &)> &with)
{
    const IcuRegex expression(pattern);
    QString current = text;
    while (true) {
        // The text is converted again each round because the last replacement changed it. ICU
        // offsets are UTF-16 code units, the same units QString uses, so they index current
        // directly.
        const icu::UnicodeString u = IcuRegex::toIcu(current);
        auto m = expression.matcher(u);
        UErrorCode status = U_ZERO_ERROR;
        // Each round searches from offset 0, and the loop ends at the first round with no match.
        if (!m->find(0, status))
            return current;
        const int start = m->start(status), end = m->end(status);
        const QString group = current.mid(m->start(1, status), m->end(1, status) - m->start(1, status));
        // The whole match is replaced by what with builds from group 1.
        current = current.left(start) + with(group) + current.mid(end);
    }
}

QString literalProcess(const QString &text)
{
    // Removes from the last ., ! or ? before the command (or from the start) through the command
    // and any spaces, commas and stops after it. The lazy middle cannot cross sentence marks, so
    // the leftmost match begins at that last sentence end, whose mark is kept with one space. For
    // one. two delete that three delete that, round one leaves one. three delete that, and round
    // two leaves one. plus a space, later trimmed.
    QString t =
        replaceFromTheStart(QStringLiteral("(?i)([.!?]|^)([^.!?]*?)\\s*\\b(scratch|delete) that\\b[ ,.]*"), text,
                            [](const QString &g) -> QString { return g.isEmpty() ? QString() : g + QLatin1Char(' '); });
    // Uppercases the first grapheme of the letters-only word before the command and keeps one
    // space. A number, or nothing, before the command leaves it as text.
    t = replaceFromTheStart(QStringLiteral("(?i)\\b([\\p{L}]+)\\s+(cap|capitali[sz]e) that\\b[ ,.]*"), t,
                            [](const QString &g) -> QString {
                                const int first = Graphemes::firstLength(g);
                                return Graphemes::uppercased(g.left(first)) + g.mid(first) + QLatin1Char(' ');
                            });
    // Bullets run first so that new bullet point is taken whole. Each layout command also eats
    // spaces and commas before it and spaces, commas and stops after it.
    t = IcuRegex(QStringLiteral("(?i)[ ,]*\\bnew bullet( point)?\\b[ ,.]*")).replaceAll(t, QStringLiteral("\n- "));
    t = IcuRegex(QStringLiteral("(?i)[ ,]*\\bnew paragraph\\b[ ,.]*")).replaceAll(t, QStringLiteral("\n\n"));
    t = IcuRegex(QStringLiteral("(?i)[ ,]*\\bnew line\\b[ ,.]*")).replaceAll(t, QStringLiteral("\n"));
    // Spaces around newlines go first, then three or more newlines become one empty line.
    t = IcuRegex(QStringLiteral(" *\\n *")).replaceAll(t, QStringLiteral("\n"));
    t = IcuRegex(QStringLiteral("\\n{3,}")).replaceAll(t, QStringLiteral("\n\n"));
    t = IcuRegex(QStringLiteral("  +")).replaceAll(t, QStringLiteral(" "));
    // Only spaces and tabs are trimmed at the ends, so a leading paragraph break from new
    // paragraph stays.
    while (t.startsWith(QLatin1Char(' ')) || t.startsWith(QLatin1Char('\t')))
        t.remove(0, 1);
    while (t.endsWith(QLatin1Char(' ')) || t.endsWith(QLatin1Char('\t')))
        t.chop(1);
    return t;
}

} // namespace

class TestVoiceCommands : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void process_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("output");
        QTest::newRow("scratch the sentence")
            << QStringLiteral("I went to the store. Actually no scratch that. See you")
            << QStringLiteral("I went to the store. See you");
        // With no sentence end before it, the scratch removes everything from the start.
        QTest::newRow("scratch everything") << QStringLiteral("Hello world scratch that") << QString();
        QTest::newRow("scratch alone") << QStringLiteral("Scratch that") << QString();
        QTest::newRow("delete after a sentence")
            << QStringLiteral("Hi. Hello world delete that") << QStringLiteral("Hi.");
        QTest::newRow("two deletes") << QStringLiteral("one. two delete that three delete that")
                                     << QStringLiteral("one.");
        // A newline does not end a sentence, so the scratch reaches back across it.
        QTest::newRow("line break is no sentence end")
            << QStringLiteral("first line\nsecond line scratch that") << QString();
        // The ? is kept as the sentence end, and the comma after the command is consumed.
        QTest::newRow("question keeps its mark")
            << QStringLiteral("Ready? no wait, delete that, go") << QStringLiteral("Ready? go");
        QTest::newRow("scratch inside a word is no command")
            << QStringLiteral("it was a scratchthat day") << QStringLiteral("it was a scratchthat day");

        QTest::newRow("cap the word before") << QStringLiteral("my name is john cap that and I live here")
                                             << QStringLiteral("my name is John and I live here");
        QTest::newRow("capitalize in capitals")
            << QStringLiteral("see paris CAPITALIZE THAT") << QStringLiteral("see Paris");
        QTest::newRow("capitalise") << QStringLiteral("see rome capitalise that.") << QStringLiteral("see Rome");
        QTest::newRow("accented word") << QStringLiteral("\u00e9lodie cap that") << QStringLiteral("\u00c9lodie");
        // With no letter word before it, the command stays as plain text.
        QTest::newRow("cap with no word") << QStringLiteral("cap that") << QStringLiteral("cap that");
        QTest::newRow("cap after a number") << QStringLiteral("2 cap that") << QStringLiteral("2 cap that");

        QTest::newRow("bullets") << QStringLiteral("Items new bullet apples new bullet point pears")
                                 << QStringLiteral("Items\n- apples\n- pears");
        QTest::newRow("paragraph") << QStringLiteral("First part. New paragraph. Second part")
                                   << QStringLiteral("First part.\n\nSecond part");
        // Four new line commands give four newlines, which collapse to one empty line.
        QTest::newRow("lines collapse to one empty line")
            << QStringLiteral("a new line new line new line new line b") << QStringLiteral("a\n\nb");
        QTest::newRow("new line with commas") << QStringLiteral("a, new line, b") << QStringLiteral("a\nb");
        // The word boundary after new line means newline as one word, or new lines, is ordinary
        // text.
        QTest::newRow("newline as one word is text") << QStringLiteral("a newline b") << QStringLiteral("a newline b");
        QTest::newRow("new lines is text")
            << QStringLiteral("two new lines here") << QStringLiteral("two new lines here");
        QTest::newRow("leading paragraph break stays")
            << QStringLiteral("new paragraph hello") << QStringLiteral("\n\nhello");

        QTest::newRow("nothing to do but spacing") << QStringLiteral("  a   b \n  c  ") << QStringLiteral("a b\nc");
        // Tabs inside the text stay; only the ends are trimmed.
        QTest::newRow("tabs trimmed at the ends only") << QStringLiteral("\ta\tb\t") << QStringLiteral("a\tb");
        QTest::newRow("empty") << QString() << QString();
    }

    void process()
    {
        QFETCH(QString, input);
        QFETCH(QString, output);
        QCOMPARE(VoiceCommands::process(input), output);
    }

    // Commands are carried out without rescanning the whole text each round; the outcome must be the
    // same as rescanning, for commands in any order and next to each other.
    void processMatchesRescanning()
    {
        // The pieces mix commands, near-misses (cap, that, a number, a bare word), sentence marks
        // and spacing, so that commands land next to each other and next to punctuation.
        const QStringList pieces = {
            QStringLiteral("word"),        QStringLiteral("cap"),      QStringLiteral("scratch that"),
            QStringLiteral("Delete That"), QStringLiteral("cap that"), QStringLiteral("capitalize that"),
            QStringLiteral("."),           QStringLiteral("!"),        QStringLiteral("?"),
            QStringLiteral(","),           QStringLiteral("\n"),       QStringLiteral("new line"),
            QStringLiteral("new bullet"),  QStringLiteral("2"),        QStringLiteral("zoe"),
            QStringLiteral("that"),        QStringLiteral("  ")};
        QRandomGenerator random(7);
        for (int round = 0; round < 3000; ++round) {
            QString text;
            // Each round joins one to thirteen pieces, each followed by a space two times in
            // three.
            const int count = int(random.bounded(1, 14));
            for (int i = 0; i < count; ++i) {
                text += pieces[int(random.bounded(pieces.size()))];
                if (random.bounded(3) != 0)
                    text += QLatin1Char(' ');
            }
            QCOMPARE(VoiceCommands::process(text), literalProcess(text));
        }
        // Generated dictations add longer texts with unusual corners.
        for (quint32 seed = 1; seed <= 30; ++seed) {
            const QString text = CleanupWorkload::unusualDictation(seed, 100 + int(seed) * 5).transcript;
            QCOMPARE(VoiceCommands::process(text), literalProcess(text));
        }
        const QString dictation = CleanupWorkload::dictation().transcript;
        QCOMPARE(VoiceCommands::process(dictation), literalProcess(dictation));
    }

    void summary_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("cleaned");
        QTest::addColumn<bool>("styled");
        QTest::addColumn<QString>("styleName");
        QTest::addColumn<QString>("line"); // empty: no line
        // Fillers are counted in raw against cleaned, 2 here, and 8 words become 6.
        QTest::newRow("fillers and words")
            << QStringLiteral("um so I think um we should go") << QStringLiteral("So I think we should go.") << false
            << QString() << QStringLiteral("2 fillers cut, 2 words tighter");
        // Here the one-word shrink is not reported; only the filler is.
        QTest::newRow("one filler, one word") << QStringLiteral("so um yes") << QStringLiteral("So yes.") << false
                                              << QString() << QStringLiteral("1 filler cut");
        QTest::newRow("words only") << QStringLiteral("a b c d e") << QStringLiteral("a b") << false << QString()
                                    << QStringLiteral("3 words tighter");
        // With more fillers and more words after cleaning there is nothing to report, so no line
        // is given.
        QTest::newRow("more fillers after, longer after")
            << QStringLiteral("so yes") << QStringLiteral("so um yes uh") << false << QString() << QString();
        QTest::newRow("model removed you know")
            << QStringLiteral("you know, so I mean it works") << QStringLiteral("So it works.") << false << QString()
            << QStringLiteral("2 fillers cut, 4 words tighter");
        // A styled result names the style and both word counts even when the text grew or is
        // empty, and fillers are not reported.
        QTest::newRow("styled grew") << QStringLiteral("one two") << QStringLiteral("- one\n- two\n- three") << true
                                     << QStringLiteral("Bullet points")
                                     << QStringLiteral("Styled to Bullet points, 2 to 6 words");
        QTest::newRow("styled ignores fillers")
            << QStringLiteral("um hi") << QStringLiteral("Hi") << true << QStringLiteral("Polished email")
            << QStringLiteral("Styled to Polished email, 2 to 1 words");
        QTest::newRow("empty") << QString() << QString() << false << QString() << QString();
        QTest::newRow("empty styled") << QString() << QString() << true << QStringLiteral("Concise")
                                      << QStringLiteral("Styled to Concise, 0 to 0 words");
        // No-break space, em space and newline all split words, so raw has four words.
        QTest::newRow("unicode whitespace splits words") << QStringLiteral("a\u00a0b\u2003c\nd") << QStringLiteral("a")
                                                         << false << QString() << QStringLiteral("3 words tighter");
    }

    void summary()
    {
        QFETCH(QString, raw);
        QFETCH(QString, cleaned);
        QFETCH(bool, styled);
        QFETCH(QString, styleName);
        QFETCH(QString, line);
        const std::optional<QString> result = CleanupFeedback::summary(raw, cleaned, styled, styleName);
        QCOMPARE(result.value_or(QString()), line);
        // An empty expected line stands for no value at all.
        QCOMPARE(result.has_value(), !line.isEmpty());
    }

    void settingsFollowTheStore()
    {
        // Removing the keys shows that both features default to on. The test leaves the shared
        // store with voice commands on and feedback off.
        Settings &settings = Settings::shared();
        settings.remove(Settings::voiceCommands);
        settings.remove(Settings::showCleanupFeedback);
        QVERIFY(VoiceCommands::isEnabled());
        QVERIFY(CleanupFeedback::isEnabled());
        settings.setBool(Settings::voiceCommands, false);
        settings.setBool(Settings::showCleanupFeedback, false);
        QVERIFY(!VoiceCommands::isEnabled());
        QVERIFY(!CleanupFeedback::isEnabled());
        settings.setBool(Settings::voiceCommands, true);
        QVERIFY(VoiceCommands::isEnabled());
    }
};

QTEST_GUILESS_MAIN(TestVoiceCommands)
#include "tst_voicecommands.moc"
