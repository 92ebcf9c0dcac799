// Reading measured dictations straight from the database must give exactly what reading the
// records and measuring them gives: the dashboard and the coach rely on the two being the same.
#include "Data/Insights/Calendar.h"
#include "Data/Insights/DashboardAggregation.h"
#include "Data/Insights/SessionFigures.h"
#include "Data/Insights/SpeechPatterns.h"
#include "Data/Insights/TextMeasures.h"
#include "Data/Records/RecordId.h"
#include "Data/Store/CoachRows.h"
#include "Data/Store/FigurePipeline.h"
#include "Data/Store/SessionStore.h"
#include "Refine/IcuRegex.h"
#include "Refine/RefinerSupport.h"
#include "support/Dictations.h"

#include <QHash>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QTimeZone>

#include <SQLiteCpp/SQLiteCpp.h>

#include <random>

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

/// Rows whose speech patterns tie on purpose, over half a year: equal cuts by cleanup and equal
/// longest sentences (a row's own number tells which won), twelve words seen equally often, rows
/// sharing a moment; ASCII, accented, decomposed, Cyrillic and emoji texts.
QList<DictationSession> patternRows(int count)
{
    struct Text
    {
        QString raw;
        QString cleaned;
        bool cleanupApplied;
    };
    const QList<Text> texts{
        {QStringLiteral("um so I think we should just send it, you know"),
         QStringLiteral("So I think we should send it."), true},
        {QStringLiteral("Caf\u00e9 cr\u00e8me et d\u00e9j\u00e0 vu, euh, je pense que oui. Oui oui!"),
         QStringLiteral("Caf\u00e9 cr\u00e8me et d\u00e9j\u00e0 vu, je pense que oui."), true},
        {QStringLiteral("e\u0301te\u0301 the the plan plan. basically what i was thinking"),
         QStringLiteral("E\u0301te\u0301, the plan. Basically what I was thinking."), true},
        {QStringLiteral("alpha bravo charlie delta echo foxtrot golf hotel india juliet kilo lima"),
         QStringLiteral("alpha bravo charlie delta echo foxtrot golf hotel india juliet kilo lima"), false},
        {QStringLiteral("uh like literally the same thing, like, actually honestly"), QStringLiteral("The same thing."),
         true},
        {QStringLiteral("x"), QStringLiteral("Short. ") + Dictations::padding(25), false},
        {QStringLiteral("\U0001F600 emoji first then words words words"),
         QStringLiteral("\U0001F600 Emoji first, then words."), true},
        {QStringLiteral("\u043d\u0443 \u044d\u0442\u043e \u0441\u0430\u043c\u043e\u0435, \u043a\u0430\u043a "
                        "\u0431\u044b, \u043f\u043e\u043d\u0438\u043c\u0430\u0435\u0448\u044c"),
         QStringLiteral("\u042d\u0442\u043e \u0441\u0430\u043c\u043e\u0435, "
                        "\u043f\u043e\u043d\u0438\u043c\u0430\u0435\u0448\u044c."),
         true},
        {QString(), QString(), false},
    };
    QList<DictationSession> rows;
    QDateTime at = kStart;
    for (int i = 0; i < count; ++i) {
        const Text &t = texts[i % texts.size()];
        // A number of the row's own in both texts: it changes no count, only which row a tie shows.
        const QString mark = QStringLiteral(" r%1").arg(i);
        DictationSession s = Dictations::make(t.raw + mark, t.cleaned + mark, at);
        s.id = RecordId::make();
        s.cleanupApplied = t.cleanupApplied;
        rows.append(s);
        if (i % 10 != 9) // every tenth row shares the moment of the one before
            at = at.addSecs(5000 + i % 7);
    }
    return rows;
}

/// The speech patterns as one plain pass over the dictations, in list order, gives them: every
/// phrase through ICU, every text through the general letter-word path.
SpeechPatterns referencePatterns(const QList<DictationSession> &sessions)
{
    SpeechPatterns p;
    if (sessions.isEmpty())
        return p;
    p.totalSessions = int(sessions.size());
    for (const DictationSession &s : sessions)
        p.totalWords += s.wordCount;

    for (const QString &term : SpeechPatterns::crutchTerms()) {
        const IcuRegex regex(QStringLiteral("(?i)\\b") + IcuRegex::escapedPattern(term) + QStringLiteral("\\b"));
        int total = 0;
        int inSessions = 0;
        for (const DictationSession &s : sessions) {
            const int n = regex.count(s.rawText);
            total += n;
            inSessions += n > 0 ? 1 : 0;
        }
        if (total >= 2)
            p.crutchWords.append({term, total, inSessions});
    }
    const auto byCount = [](const PatternCount &a, const PatternCount &b) { return a.count > b.count; };
    std::stable_sort(p.crutchWords.begin(), p.crutchWords.end(), byCount);
    p.crutchWords = p.crutchWords.mid(0, 6);

    QList<PatternCount> words;
    QHash<QString, qsizetype> index;
    for (const DictationSession &s : sessions) {
        const QString text = TextMeasures::composed(s.cleanedText.toLower());
        for (const QStringView word : TextMeasures::letterWords(text)) {
            if (TextMeasures::characterCount(word) < 4 || SpeechPatterns::stopWords().contains(word.toString()))
                continue;
            const qsizetype at = index.value(word.toString(), -1);
            if (at < 0) {
                index.insert(word.toString(), words.size());
                words.append({word.toString(), 1, 0});
            } else {
                ++words[at].count;
            }
        }
    }
    words.removeIf([](const PatternCount &w) { return w.count < 3; });
    std::stable_sort(words.begin(), words.end(), byCount);
    p.vocabulary = words.mid(0, 10);

    qsizetype bestCut = 0;
    qsizetype longest = 0;
    for (const DictationSession &s : sessions) {
        const QString raw = s.rawText.trimmed();
        const QString cleaned = s.cleanedText.trimmed();
        const qsizetype r = TextMeasures::wordCount(raw);
        const qsizetype c = TextMeasures::wordCount(cleaned);
        if (s.cleanupApplied && !raw.isEmpty() && !cleaned.isEmpty() && raw != cleaned && r >= 6 && r <= 45
            && r - c > bestCut) {
            bestCut = r - c;
            p.signature = SignatureExample{raw, cleaned, int(r), int(c)};
        }
        TextMeasures::forEachSentence(s.cleanedText, [&](QStringView piece, qsizetype n) {
            if (n > longest) {
                longest = n;
                p.longestSentence =
                    SpeechPatterns::Sentence{TextMeasures::trimmedSpacesAndTabs(piece).toString(), int(n)};
            }
        });
    }
    if (longest < 20)
        p.longestSentence.reset();
    return p;
}

/// What insights count in one dictation, the plain way: every expression through ICU, every
/// text through the general letter-word path.
SessionFigures referenceFigures(const DictationSession &s)
{
    static const IcuRegex filler(RefinerSupport::fillerPattern);
    static const IcuRegex repeat(InsightPatterns::repeat);
    static const IcuRegex hedge(InsightPatterns::hedge);
    static const IcuRegex habitHedge(InsightPatterns::habitHedge);
    static const IcuRegex windUp(InsightPatterns::windUp);
    SessionFigures f;
    f.createdAt = s.createdAt;
    f.setNumbers(s.wordCount, s.durationMs, s.wordsPerMinute, s.changeRatio);
    f.appBundleId = s.appBundleId;
    f.appName = s.appName;
    f.topic = s.topic;
    f.fillers = filler.count(s.rawText);
    f.repeats = repeat.count(s.rawText);
    f.hedges = hedge.count(s.rawText);
    f.habitHedges = habitHedge.count(s.rawText);
    f.windUps = windUp.count(s.rawText);
    f.rawWords = int(TextMeasures::wordCount(s.rawText));
    TextMeasures::forEachSentence(s.rawText, [&](QStringView, qsizetype n) { f.rawLongSentences += n > 30 ? 1 : 0; });
    TextMeasures::forEachSentence(s.cleanedText, [&](QStringView, qsizetype n) {
        if (n == 0)
            return;
        ++f.sentences;
        f.sentenceWords += n;
        f.longSentences += n >= 27 ? 1 : 0;
    });
    const QString lowered = TextMeasures::composed(s.cleanedText.toLower());
    QSet<QString> distinct;
    for (const QStringView word : TextMeasures::letterWords(lowered))
        distinct.insert(word.toString());
    f.letterWords = int(TextMeasures::letterWords(lowered).size());
    f.distinctLetterWords = f.letterWords >= 5 ? int(distinct.size()) : 0;
    return f;
}

// What a failed comparison says: the first row and field, or part, that differ, the actual value
// first. "Compared lists differ at index 1" leaves the next engineer to guess.

QString shown(const QDateTime &date)
{
    return date.isValid() ? date.toString(Qt::ISODateWithMs) : QStringLiteral("invalid");
}

QString shown(qint64 n)
{
    return QString::number(n);
}

QString shown(int n)
{
    return QString::number(n);
}

QString shown(double x)
{
    return QString::number(x, 'g', 17);
}

QString shown(const QString &text)
{
    return u'"' + text + u'"';
}

QString shown(const std::optional<QString> &text)
{
    return text ? shown(*text) : QStringLiteral("absent");
}

QString shown(const PatternCount &count)
{
    return shown(count.text) + QStringLiteral(" ×%1 in %2").arg(count.count).arg(count.sessions);
}

QString shown(const QList<PatternCount> &counts)
{
    QStringList items;
    for (const PatternCount &count : counts)
        items.append(shown(count));
    return u'[' + items.join(QStringLiteral(", ")) + u']';
}

QString shown(const std::optional<SignatureExample> &example)
{
    if (!example)
        return QStringLiteral("none");
    return QStringLiteral("%1 → %2 (%3 → %4 words)")
        .arg(shown(example->raw), shown(example->cleaned))
        .arg(example->rawWords)
        .arg(example->cleanedWords);
}

QString shown(const std::optional<SpeechPatterns::Sentence> &sentence)
{
    return sentence ? QStringLiteral("%1 (%2 words)").arg(shown(sentence->text)).arg(sentence->words)
                    : QStringLiteral("none");
}

/// "name actual ≠ expected" for the member both values hold, or nothing when it is the same.
template <typename Value, typename Member>
QString memberDifference(const char *name, const Value &actual, const Value &expected, Member member)
{
    if (actual.*member == expected.*member)
        return {};
    return QLatin1String(name) + u' ' + shown(actual.*member) + QStringLiteral(" ≠ ") + shown(expected.*member);
}

/// The first of `differences` that says something.
QString firstOf(std::initializer_list<QString> differences)
{
    for (const QString &difference : differences) {
        if (!difference.isEmpty())
            return difference;
    }
    return {};
}

/// The first row and field in which two lists of figures differ, as
/// "row 1 (createdAt 2026-03-01T08:01:37.000Z): wordCount 12 ≠ 11"; empty when they are equal.
QString figuresDifference(const QList<SessionFigures> &actual, const QList<SessionFigures> &expected)
{
    if (actual.size() != expected.size())
        return QStringLiteral("%1 rows ≠ %2").arg(actual.size()).arg(expected.size());
    for (qsizetype i = 0; i < actual.size(); ++i) {
        const SessionFigures &a = actual[i];
        const SessionFigures &e = expected[i];
        if (a == e)
            continue;
        const auto field = [&](const char *name, auto member) { return memberDifference(name, a, e, member); };
        const QString what = firstOf({
            field("createdAt", &SessionFigures::createdAt),
            field("wordCount", &SessionFigures::wordCount),
            field("durationMs", &SessionFigures::durationMs),
            field("wordsPerMinute", &SessionFigures::wordsPerMinute),
            field("changeRatio", &SessionFigures::changeRatio),
            field("appBundleId", &SessionFigures::appBundleId),
            field("appName", &SessionFigures::appName),
            field("topic", &SessionFigures::topic),
            field("rawWords", &SessionFigures::rawWords),
            field("fillers", &SessionFigures::fillers),
            field("repeats", &SessionFigures::repeats),
            field("hedges", &SessionFigures::hedges),
            field("habitHedges", &SessionFigures::habitHedges),
            field("windUps", &SessionFigures::windUps),
            field("rawLongSentences", &SessionFigures::rawLongSentences),
            field("sentences", &SessionFigures::sentences),
            field("sentenceWords", &SessionFigures::sentenceWords),
            field("longSentences", &SessionFigures::longSentences),
            field("letterWords", &SessionFigures::letterWords),
            field("distinctLetterWords", &SessionFigures::distinctLetterWords),
        });
        return QStringLiteral("row %1 (createdAt %2): ").arg(i).arg(shown(e.createdAt))
               + (what.isEmpty() ? QStringLiteral("a field this comparison does not name") : what);
    }
    return {};
}

/// The first part in which two sets of speech patterns differ; empty when they are equal.
QString patternsDifference(const SpeechPatterns &actual, const SpeechPatterns &expected)
{
    if (actual == expected)
        return {};
    const auto part = [&](const char *name, auto member) { return memberDifference(name, actual, expected, member); };
    const QString what = firstOf({
        part("totalWords", &SpeechPatterns::totalWords),
        part("totalSessions", &SpeechPatterns::totalSessions),
        part("crutchWords", &SpeechPatterns::crutchWords),
        part("vocabulary", &SpeechPatterns::vocabulary),
        part("signature", &SpeechPatterns::signature),
        part("longestSentence", &SpeechPatterns::longestSentence),
    });
    return what.isEmpty() ? QStringLiteral("a part this comparison does not name") : what;
}

/// Where two lists first differ: " at entry 3", or their sizes.
template <typename List>
QString entryDifference(const List &actual, const List &expected)
{
    if (actual.size() != expected.size())
        return QStringLiteral(": %1 entries ≠ %2").arg(actual.size()).arg(expected.size());
    for (qsizetype i = 0; i < actual.size(); ++i) {
        if (!(actual[i] == expected[i]))
            return QStringLiteral(" at entry %1").arg(i);
    }
    return {};
}

QString periodDifference(const PeriodStats &actual, const PeriodStats &expected)
{
    const auto field = [&](const char *name, auto member) { return memberDifference(name, actual, expected, member); };
    return firstOf({
        field("words", &PeriodStats::words),
        field("sessions", &PeriodStats::sessions),
        field("durationMs", &PeriodStats::durationMs),
        field("averageWPM", &PeriodStats::averageWPM),
        field("wpmSpread", &PeriodStats::wpmSpread),
        field("fillerPer100", &PeriodStats::fillerPer100),
        field("averageSentenceLength", &PeriodStats::averageSentenceLength),
    });
}

/// The first part in which two dashboards differ; empty when they are equal. Every part is worked
/// out from the figures of the windows read, which the test compares first, row by row.
QString dashboardDifference(const DashboardData &actual, const DashboardData &expected)
{
    if (actual == expected)
        return {};
    if (actual.current != expected.current)
        return QStringLiteral("current: ") + periodDifference(actual.current, expected.current);
    if (actual.previous != expected.previous) {
        if (!actual.previous || !expected.previous)
            return QStringLiteral("previous: present in only one");
        return QStringLiteral("previous: ") + periodDifference(*actual.previous, *expected.previous);
    }
    const auto list = [](const char *name, const auto &a, const auto &e) {
        return a == e ? QString() : QLatin1String(name) + entryDifference(a, e);
    };
    QString what = firstOf({
        list("buckets", actual.buckets, expected.buckets),
        list("topApps", actual.topApps, expected.topApps),
        list("topics", actual.topics, expected.topics),
        list("habits", actual.habits, expected.habits),
        list("habitsPrevious", actual.habitsPrevious, expected.habitsPrevious),
        list("hourHistogram", actual.hourHistogram, expected.hourHistogram),
        list("scoreSeries", actual.scoreSeries, expected.scoreSeries),
        list("heatmap", actual.heatmap.values(), expected.heatmap.values()),
        list("heatmap days", actual.heatmap.keys(), expected.heatmap.keys()),
        memberDifference("streakDays", actual, expected, &DashboardData::streakDays),
    });
    if (what.isEmpty() && !(actual.commScore == expected.commScore)) {
        what = QStringLiteral("commScore: overall %1 ≠ %2, dimensions")
                   .arg(actual.commScore.overall)
                   .arg(expected.commScore.overall)
               + entryDifference(actual.commScore.dimensions, expected.commScore.dimensions);
    }
    return what.isEmpty() ? QStringLiteral("a part this comparison does not name") : what;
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
            QVERIFY(!measured.isEmpty());
            const QString difference = figuresDifference(read, measured);
            QVERIFY2(difference.isEmpty(), qPrintable(difference));
        }
    }

    void theCoachCountsWhatOnePassOverTheRecordsGives()
    {
        // The coach measures a window and counts its speech patterns chunk by chunk while reading
        // it, on several threads, in stored order when the window has no lower bound: it must
        // give what the records of the window, oldest first, give in one plain pass.
        QTemporaryDir dir;
        SessionStore store(dir.filePath(QStringLiteral("quillet.sqlite")));
        QList<DictationSession> rows = patternRows(3000);
        // Saved out of date order, so the table's own order is not the date order.
        std::shuffle(rows.begin(), rows.end(), std::mt19937(5));
        for (const DictationSession &s : std::as_const(rows))
            store.save(s);

        const std::optional<QDateTime> none;
        const QDateTime early = kStart.addDays(40);
        const QDateTime late = kStart.addDays(120);
        for (const auto &[from, to] : QList<std::pair<std::optional<QDateTime>, std::optional<QDateTime>>>{
                 {none, none}, {early, none}, {early, late}, {none, late}}) {
            const QList<DictationSession> sessions = store.fetchSessions(from, to);
            QVERIFY(sessions.size() > 1000);
            const CoachRows::Rows read = CoachRows::read(store, from, to);
            const QString figures = figuresDifference(read.figures, SessionFigures::measure(sessions));
            QVERIFY2(figures.isEmpty(), qPrintable(figures));
            const SpeechPatterns expected = referencePatterns(sessions);
            QVERIFY(expected.signature && expected.longestSentence && expected.vocabulary.size() == 10);
            const QString patterns = patternsDifference(read.patterns, expected);
            QVERIFY2(patterns.isEmpty(), qPrintable(patterns));
        }
        const QString empty = patternsDifference(CoachRows::read(store, late, early).patterns, SpeechPatterns());
        QVERIFY2(empty.isEmpty(), qPrintable(empty));
    }

    void theDashboardIsWhatThePlainCountGives_data()
    {
        QTest::addColumn<int>("period");
        QTest::newRow("today") << int(DashboardPeriod::today);
        QTest::newRow("week") << int(DashboardPeriod::week);
        QTest::newRow("month") << int(DashboardPeriod::month);
        QTest::newRow("year") << int(DashboardPeriod::year);
        QTest::newRow("all") << int(DashboardPeriod::all);
    }
    void theDashboardIsWhatThePlainCountGives()
    {
        // The store measures rows while reading them, through matchers of its own, and works out
        // the figures that need no calendar beside those that do: over half a year of mixed rows
        // the dashboard must be the one the records give, measured the plain way.
        QTemporaryDir dir;
        SessionStore store(dir.filePath(QStringLiteral("quillet.sqlite")));
        QList<DictationSession> rows = patternRows(2500);
        const QList<DictationSession> mixed = mixedRows(900);
        for (qsizetype i = 0; i < rows.size(); ++i) {
            rows[i].appName = mixed[i % mixed.size()].appName;
            rows[i].appBundleId = mixed[i % mixed.size()].appBundleId;
            rows[i].topic = mixed[i % mixed.size()].topic;
            rows[i].wordsPerMinute = mixed[i % mixed.size()].wordsPerMinute;
            rows[i].changeRatio = mixed[i % mixed.size()].changeRatio;
        }
        std::shuffle(rows.begin(), rows.end(), std::mt19937(9));
        store.withConnection([](SQLite::Database &db) { db.exec("PRAGMA synchronous = OFF"); });
        for (const DictationSession &s : std::as_const(rows))
            store.save(s);

        QFETCH(int, period);
        const Calendar calendar(QTimeZone(QByteArrayLiteral("Europe/Berlin")));
        const QDateTime now = kStart.addDays(100);
        // Each window the dashboard reads, with its figures measured the plain way.
        QList<std::pair<std::optional<QDateTime>, std::optional<QDateTime>>> windows;
        QList<QList<SessionFigures>> plain;
        const DashboardData expected = DashboardAggregation::compute(
            DashboardPeriod(period), calendar, now,
            [&](const std::optional<QDateTime> &from, const std::optional<QDateTime> &to) {
                QList<SessionFigures> figures;
                for (const DictationSession &s : store.fetchSessions(from, to))
                    figures.append(referenceFigures(s));
                windows.append({from, to});
                plain.append(figures);
                return figures;
            });
        QVERIFY(expected.current.sessions > 0 && !expected.topApps.isEmpty() && !expected.habits.isEmpty());
        // The rows first, so that a wrong dashboard names the row and figure it came from.
        for (qsizetype i = 0; i < windows.size(); ++i) {
            const auto &[from, to] = windows[i];
            const QString difference = figuresDifference(store.fetchFigures(from, to), plain[i]);
            const QString window =
                QStringLiteral("window [%1, %2): ")
                    .arg(from ? shown(*from) : QStringLiteral("open"), to ? shown(*to) : QStringLiteral("open"));
            QVERIFY2(difference.isEmpty(), qPrintable(window + difference));
        }
        const QString difference =
            dashboardDifference(store.dashboardData(DashboardPeriod(period), calendar, now), expected);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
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
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("poolBusy");
        QTest::newRow("none expected") << 0 << 1100 << false;
        QTest::newRow("fewer") << 300 << 1100 << false;
        QTest::newRow("exact") << 1100 << 1100 << false;
        QTest::newRow("more") << 5000 << 1100 << false;
        // The pool's one thread is busy all along, as on a loaded machine: once a few chunks wait,
        // the reading thread measures the next ones itself, and it takes the waiting ones at the
        // end. Every chunk is then measured on the reading thread, in an order of its own.
        QTest::newRow("pool busy, exact") << 3000 << 3000 << true;
        QTest::newRow("pool busy, fewer") << 2800 << 3000 << true;
        QTest::newRow("pool busy, more") << 3500 << 3000 << true;
    }

    void thePipelineCopesWithAWrongRowCount()
    {
        QFETCH(int, expected);
        QFETCH(int, count);
        QFETCH(bool, poolBusy);
        QSemaphore busy;
        QSemaphore done;
        QThreadPool pool;
        pool.setMaxThreadCount(1);
        if (poolBusy) {
            pool.start([&] {
                busy.release();
                done.acquire();
            });
            busy.acquire();
        }
        const auto freePool = qScopeGuard([&] { done.release(); });

        const QList<DictationSession> rows = mixedRows(count);
        FigurePipeline pipeline(expected, FigurePipeline::Counting::figuresAndPatterns, poolBusy ? &pool : nullptr);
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
            pipeline.add(row, s.cleanupApplied);
        }
        const QString figures = figuresDifference(pipeline.finish(), SessionFigures::measure(rows));
        QVERIFY2(figures.isEmpty(), qPrintable(figures));
        const QString patterns = patternsDifference(pipeline.patterns(), SpeechPatterns::build(rows));
        QVERIFY2(patterns.isEmpty(), qPrintable(patterns));
    }
};

QTEST_GUILESS_MAIN(FigureReadsTest)
#include "tst_figurereads.moc"
