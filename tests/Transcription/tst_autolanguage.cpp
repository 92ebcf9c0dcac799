// Automatic language choice: candidates from history and preferred languages, and judging
// transcripts with a language recogniser and a spell checker.

#include "App/Base/Log.h"
#include "Data/Records/RecordId.h"
#include "Data/Store/AutoLanguageHistory.h"
#include "Data/Store/SessionStore.h"
#include "Platform/Linux/Cld2LanguageRecognizer.h"
#include "Platform/Linux/HunspellSpellChecker.h"
#include "Transcription/LanguagePick.h"
#include "support/FakeLanguageJudges.h"
#include "support/TestSupport.h"

#include <QTest>

namespace {

// Builds history lists in which one locale appears a given number of times.
QStringList repeated(const QString &value, int times)
{
    QStringList list;
    for (int i = 0; i < times; ++i)
        list.append(value);
    return list;
}

// Fills only the fields the history count reads, plus text so the session is not empty.
DictationSession session(const QDateTime &createdAt, const QString &language)
{
    DictationSession s;
    s.id = RecordId::make();
    s.createdAt = createdAt;
    s.rawText = s.cleanedText = QStringLiteral("hello");
    s.language = language;
    s.engine = QStringLiteral("apple");
    return s;
}

QStringList logTail(int lines)
{
    // Waits for queued log writes to reach the file before it is read.
    Log::shared().waitForIdle();
    QStringList all;
    for (const QString &line :
         TestSupport::readText(Log::shared().fileName()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        all.append(line.mid(21));
    // The max with 0 stops a negative start when the log has fewer lines than asked for.
    return all.mid(std::max<qsizetype>(0, all.size() - lines));
}

} // namespace

class TestAutoLanguage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void languageCode_data()
    {
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<QString>("code");
        QTest::newRow("bcp47") << "en-US"
                               << "en";
        // Underscore and hyphen forms give the same code.
        QTest::newRow("platform form") << "en_GB"
                                       << "en";
        QTest::newRow("language only") << "es"
                                       << "es";
        // A script subtag is dropped along with the region, leaving "zh".
        QTest::newRow("with script") << "zh-Hans-CN"
                                     << "zh";
        // An empty identifier gives an empty code.
        QTest::newRow("none found") << ""
                                    << "";
    }

    void languageCode()
    {
        QFETCH(QString, identifier);
        QFETCH(QString, code);
        QCOMPARE(AutoLanguage::languageCode(identifier), code);
    }

    void candidates_data()
    {
        QTest::addColumn<QStringList>("history");
        QTest::addColumn<QStringList>("preferred");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("no history, British then German preferred")
            << QStringList{} << QStringList{"en_GB", "de_DE"} << QStringList{"en-US", "de_DE"};
        QTest::newRow("no history, only English preferred")
            << QStringList{} << QStringList{"en_GB", "en_US"} << QStringList{"en-US"};
        QTest::newRow("stored forms come back unchanged")
            << repeated("en_US", 5) + repeated("es_ES", 12) << QStringList{"de_DE"} << QStringList{"es_ES", "en_US"};
        QTest::newRow("a second English locale is dropped")
            << repeated("en_GB", 4) + repeated("fr_FR", 3) + repeated("en_US", 10) << QStringList{"de_DE"}
            << QStringList{"en_US", "fr_FR"};
        QTest::newRow("three languages: the two most used, preferences unread")
            << repeated("de_DE", 2) + repeated("fr_FR", 3) + repeated("en_US", 4) << QStringList{"es_ES"}
            << QStringList{"en_US", "fr_FR"};
        QTest::newRow("one language plus a preferred one of another code")
            << repeated("fr_FR", 3) << QStringList{"fr_CA", "en_GB", "de_DE"} << QStringList{"fr_FR", "en_GB"};
    }

    void candidates()
    {
        QFETCH(QStringList, history);
        QFETCH(QStringList, preferred);
        QFETCH(QStringList, expected);
        QCOMPARE(AutoLanguage::candidates(history, preferred), expected);
    }

    void historyWindowIsNinetyCalendarDays()
    {
        SessionStore store(TestSupport::testHome() + QStringLiteral("/history.sqlite"));
        const QDateTime now = QDateTime(QDate(2026, 5, 20), QTime(15, 30, 0));
        const QDateTime cutoff = AutoLanguage::cutoff(now);
        // The cutoff is 90 calendar days before now at the same clock time.
        QCOMPARE(cutoff, QDateTime(QDate(2026, 2, 19), QTime(15, 30, 0)));
        store.save(session(cutoff, QStringLiteral("fr_FR")));             // exactly 90 days: counted
        // Without the cutoff, the two de_DE sessions would outnumber fr_FR two to one.
        store.save(session(cutoff.addSecs(-1), QStringLiteral("de_DE"))); // a second older: not
        store.save(session(cutoff.addSecs(-1), QStringLiteral("de_DE")));
        // Only fr_FR is counted, fr_CA shares its code, so it_IT is added second.
        QCOMPARE(AutoLanguage::candidates(&store, {QStringLiteral("fr_CA"), QStringLiteral("it_IT")}, now),
                 (QStringList{QStringLiteral("fr_FR"), QStringLiteral("it_IT")}));
        // Without a store there is no history.
        QCOMPARE(AutoLanguage::candidates(nullptr, {QStringLiteral("de_DE")}, now),
                 (QStringList{QStringLiteral("en-US"), QStringLiteral("de_DE")}));
    }

    void preferredLanguagesFromTheEnvironment()
    {
        // LANGUAGE is a colon list: encoding suffixes are removed and "C" is left out.
        qputenv("LANGUAGE", "en_GB:de_DE.UTF-8:C");
        // LC_ALL is added after the LANGUAGE entries, with its encoding and "@" modifier removed.
        qputenv("LC_ALL", "fr_FR.UTF-8@euro");
        QCOMPARE(AutoLanguage::preferredLanguages(),
                 (QStringList{QStringLiteral("en_GB"), QStringLiteral("de_DE"), QStringLiteral("fr_FR")}));
        qunsetenv("LANGUAGE");
        qputenv("LC_ALL", "C");
        // With LANGUAGE unset and LC_ALL "C", no preference remains.
        QCOMPARE(AutoLanguage::preferredLanguages(), QStringList());
        // Leaves LC_ALL set to an ordinary locale rather than "C" for the tests that run after.
        qputenv("LC_ALL", "en_US.UTF-8");
    }

    void spellingSample_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("words");
        // Words under three characters are left out, so "a", "to", "is" and "up" drop.
        QTest::newRow("short words are left out") << "a to the cat is up" << QStringList{"the", "cat"};
        QTest::newRow("straight apostrophe joins") << "don't stop" << QStringList{"don't", "stop"};
        // Only the straight apostrophe stays inside a word; the typographic one splits it.
        QTest::newRow("typographic apostrophe splits") << "don\u2019t stop" << QStringList{"don", "stop"};
        QTest::newRow("digits and punctuation split") << "abc1def,ghi" << QStringList{"abc", "def", "ghi"};
        // A combining mark joins the letter before it rather than splitting the word.
        QTest::newRow("combining marks are part of a word") << "cafe\u0301s" << QStringList{"cafe\u0301s"};
        // "e" plus a combining accent, twice, is four code units but two characters, so it is
        // under three and left out.
        QTest::newRow("characters, not code units") << "e\u0301e\u0301 ab" << QStringList{};
    }

    void spellingSample()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, words);
        QCOMPARE(LanguagePick::spellingSample(text), words);
    }

    void scoreWeighsRecognizerAndSpelling()
    {
        FakeLanguageRecognizer recognizer;
        // The fake recognizer answers only for texts it was given, with these code and confidence
        // pairs.
        recognizer.answers[QStringLiteral("the cat sat")] = {{QStringLiteral("en"), 0.8}, {QStringLiteral("es"), 0.2}};
        recognizer.answers[QStringLiteral("ni ha")] = {{QStringLiteral("zh-Hans"), 0.9}};
        FakeSpellChecker speller;
        speller.known[QStringLiteral("en")] = {QStringLiteral("the"), QStringLiteral("cat")};
        // "the cat sat" has three words of three letters; "the" and "cat" are known, so spelling
        // is 2/3 and the score is 0.4 + 0.333.
        QCOMPARE(LanguagePick::score(QStringLiteral("the cat sat"), QStringLiteral("en_US"), &recognizer, &speller),
                 0.5 * 0.8 + 0.5 * (2.0 / 3.0));
        // A language the recognizer does not propose gets 0 from it.
        QCOMPARE(LanguagePick::score(QStringLiteral("the cat sat"), QStringLiteral("fr_FR"), &recognizer, &speller),
                 0.0);
        // No qualifying word: the spelling half is a flat 0.25; a code named differently gets 0.
        QCOMPARE(LanguagePick::score(QStringLiteral("ni ha"), QStringLiteral("zh_CN"), &recognizer, &speller), 0.25);
        // Without a spell checker every word counts as correct.
        QCOMPARE(LanguagePick::score(QStringLiteral("the cat sat"), QStringLiteral("en_US"), &recognizer, nullptr),
                 0.9);
    }

    void onlySixtyWordsAreChecked()
    {
        QStringList words;
        for (int i = 0; i < 200; ++i)
            words.append(QStringLiteral("word%1x").arg(i).replace(QRegularExpression(QStringLiteral("\\d")),
                                                                  QStringLiteral("q")));
        FakeSpellChecker speller;
        LanguagePick::score(words.join(QLatin1Char(' ')), QStringLiteral("en_US"), nullptr, &speller);
        // Of 200 words, only the first 60 reach the spell checker, in text order.
        QCOMPARE(speller.asked().size(), 60);
        QCOMPARE(speller.asked().first(), words.first());
    }

    void bestPicksTheHighestAndLogs()
    {
        FakeLanguageRecognizer recognizer;
        recognizer.answers[QStringLiteral("hola amigo")] = {{QStringLiteral("es"), 0.9}};
        FakeSpellChecker speller;
        speller.known[QStringLiteral("es")] = {QStringLiteral("hola"), QStringLiteral("amigo")};
        const QList<TranscriptionResult> results{{QStringLiteral("hola amigo"), QStringLiteral("en_US")},
                                                 {QStringLiteral("hola amigo"), QStringLiteral("es_ES")}};
        // es_ES scores 0.5 × 0.9 + 0.5 × 1 = 0.95, while en_US gets nothing from either judge, so
        // es_ES wins.
        QCOMPARE(LanguagePick::best(results, &recognizer, &speller)->localeIdentifier, QStringLiteral("es_ES"));
        // Each scored result logs one line with its score to two decimals, in input order.
        QCOMPARE(logTail(2), (QStringList{QStringLiteral("autolang: en_US scored 0.00"),
                                          QStringLiteral("autolang: es_ES scored 0.95")}));
    }

    void bestEdgeCases()
    {
        FakeSpellChecker speller;
        // An empty list gives no result.
        QVERIFY(!LanguagePick::best({}, nullptr, &speller));
        // One result is returned unscored and unlogged, even when it would score 0.
        const qsizetype before = logTail(1000).size();
        const TranscriptionResult only{QStringLiteral("zzzz qqqq"), QStringLiteral("fr_FR")};
        QCOMPARE(LanguagePick::best({only}, nullptr, &speller)->text, only.text);
        QCOMPARE(logTail(1000).size(), before);
        // The spell checker was never asked, which shows the single result was not scored.
        QVERIFY(speller.asked().isEmpty());
        // Equal scores: the first wins.
        const QList<TranscriptionResult> tie{{QStringLiteral("same words"), QStringLiteral("en_US")},
                                             {QStringLiteral("same words"), QStringLiteral("en_GB")}};
        QCOMPARE(LanguagePick::best(tie, nullptr, &speller)->localeIdentifier, QStringLiteral("en_US"));
    }

    void realJudgesTellEnglishFromSpanish()
    {
        const Cld2LanguageRecognizer recognizer;
        const HunspellSpellChecker speller;
        // An English dictionary must be found on the system for this test to mean anything.
        QVERIFY(!speller.dictionaryFor(QStringLiteral("en")).isEmpty());
        QVERIFY(speller.dictionaryFor(QStringLiteral("es")).endsWith(QStringLiteral("es_ES.dic")));
        // A language code with a path in it yields no dictionary.
        QVERIFY(speller.dictionaryFor(QStringLiteral("../en")).isEmpty());
        // A language with no dictionary accepts every word.
        QVERIFY(speller.isCorrect(QStringLiteral("anything"), QStringLiteral("xx"))); // no dictionary
        const QString english = QStringLiteral("please send the quarterly report to the whole team before friday");
        const QString spanish =
            QStringLiteral("por favor envía el informe trimestral a todo el equipo antes del viernes");
        const QList<TranscriptionResult> heardInEnglish{
            {english, QStringLiteral("en_US")},
            {QStringLiteral("plies and the quarterly report"), QStringLiteral("es_ES")}};
        QCOMPARE(LanguagePick::best(heardInEnglish, &recognizer, &speller)->localeIdentifier, QStringLiteral("en_US"));
        QVERIFY(LanguagePick::score(spanish, QStringLiteral("es_ES"), &recognizer, &speller)
                > LanguagePick::score(spanish, QStringLiteral("en_US"), &recognizer, &speller));
        // Clean English text with its own locale should score above 0.9 with the real judges.
        QVERIFY(LanguagePick::score(english, QStringLiteral("en_US"), &recognizer, &speller) > 0.9);
    }
};

// No GUI objects are used here, so the GUI-less main is enough.
QTEST_GUILESS_MAIN(TestAutoLanguage)
#include "tst_autolanguage.moc"
