// What the history page counts, formats and writes, without widgets.
#include "Data/Insights/Calendar.h"
#include "Data/Records/RecordId.h"
#include "Main/History/FillerCache.h"
#include "Main/History/FillerTrend.h"
#include "Main/History/HistoryExport.h"
#include "Main/History/HistoryFigures.h"
#include "Main/History/HistoryFilter.h"
#include "Main/History/HistoryRowGeometry.h"
#include "Main/History/HistoryTexts.h"
#include "Main/History/WaveformGeometry.h"
#include "support/Dictations.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <limits>

#include <sys/stat.h>

namespace {

// Builds a session from the shared test helper and then gives it a fresh RecordId. FillerCache
// keys its counts on the id, so distinct ids keep one row's cached count from answering for
// another.
DictationSession session(const QString &raw, const QString &cleaned = QString())
{
    DictationSession s = Dictations::make(raw, cleaned);
    s.id = RecordId::make();
    return s;
}

} // namespace

class TestHistoryLogic : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Durations round down to whole seconds: 999 ms gives 0s and 59999 ms gives 59s. Minutes never
    // roll over into hours, so 3723000 ms reads 62m 3s.
    void durationText_data()
    {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("text");
        QTest::newRow("under a second") << qint64(999) << "0s";
        QTest::newRow("last second of a minute") << qint64(59999) << "59s";
        QTest::newRow("one minute") << qint64(60000) << "1m 0s";
        QTest::newRow("65 s") << qint64(65000) << "1m 5s";
        QTest::newRow("no hours") << qint64((62 * 60 + 3) * 1000) << "62m 3s";
    }

    void durationText()
    {
        QFETCH(qint64, ms);
        QFETCH(QString, text);
        QCOMPARE(HistoryTexts::durationText(ms), text);
    }

    // When cleanup was not applied, the text ignores the ratio. Otherwise the ratio becomes a
    // whole percent with halves rounding up: 0.005 gives 1%, 0.126 gives 13% and 0.123 gives 12%.
    // A ratio that rounds to 0, or a NaN ratio, reads "already clean".
    void changeText_data()
    {
        QTest::addColumn<bool>("applied");
        QTest::addColumn<double>("ratio");
        QTest::addColumn<QString>("text");
        QTest::newRow("cleanup off") << false << 0.5 << "raw, cleanup off";
        QTest::newRow("rounds to 0") << true << 0.004 << "already clean";
        QTest::newRow("half rounds up") << true << 0.005 << "1% changed";
        QTest::newRow("0.126") << true << 0.126 << "13% changed";
        QTest::newRow("0.123") << true << 0.123 << "12% changed";
        QTest::newRow("all") << true << 1.0 << "100% changed";
        QTest::newRow("not a number") << true << std::nan("") << "already clean";
    }

    // Only cleanupApplied and changeRatio vary between rows. The raw text "x" just gives the
    // session valid content.
    void changeText()
    {
        QFETCH(bool, applied);
        QFETCH(double, ratio);
        QFETCH(QString, text);
        DictationSession s = session(QStringLiteral("x"));
        s.cleanupApplied = applied;
        s.changeRatio = ratio;
        QCOMPARE(HistoryTexts::changeText(s), text);
    }

    // Each row formats its text here in the data function, so the test function only compares two
    // strings. timeText rounds to the nearest second and shows minutes:seconds with no hours: 59.5
    // gives 1:00 and 3600 gives 60:00. A NaN or infinite time gives 0:00. paceText cuts the
    // fraction, so 149.9 gives 149. A NaN, infinite or too large pace gives an en dash. speedText
    // shows 1 and 1.5 as given, and the last row expects 0.75 to read 2×.
    void timeAndPaceTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("0") << HistoryTexts::timeText(0) << "0:00";
        QTest::newRow("65.4") << HistoryTexts::timeText(65.4) << "1:05";
        QTest::newRow("59.5 rounds up") << HistoryTexts::timeText(59.5) << "1:00";
        QTest::newRow("an hour") << HistoryTexts::timeText(3600) << "60:00";
        QTest::newRow("time of nan") << HistoryTexts::timeText(std::nan("")) << "0:00";
        QTest::newRow("time of infinity") << HistoryTexts::timeText(std::numeric_limits<double>::infinity()) << "0:00";
        QTest::newRow("pace cut") << HistoryTexts::paceText(149.9) << "149 wpm";
        QTest::newRow("pace of nan") << HistoryTexts::paceText(std::nan("")) << "\u2013 wpm";
        QTest::newRow("pace of infinity")
            << HistoryTexts::paceText(std::numeric_limits<double>::infinity()) << "\u2013 wpm";
        QTest::newRow("pace too large") << HistoryTexts::paceText(1e300) << "\u2013 wpm";
        QTest::newRow("speed 1") << HistoryTexts::speedText(1.0) << "1\u00d7";
        QTest::newRow("speed 1.5") << HistoryTexts::speedText(1.5) << "1.5\u00d7";
        QTest::newRow("speed other") << HistoryTexts::speedText(0.75) << "2\u00d7";
    }

    void timeAndPaceTexts()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(text, expected);
    }

    void fillersRemoved_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("cleaned");
        QTest::addColumn<int>("removed");
        QTest::newRow("shared space counts once") << "um uh yes"
                                                  << "yes" << 1;
        QTest::newRow("commas") << "Um, uh, yes"
                                << "Yes" << 2;
        QTest::newRow("inside a word") << "umbrella"
                                       << "umbrella" << 0;
        QTest::newRow("phrases") << "I mean, you know, it works."
                                 << "It works." << 2;
        QTest::newRow("more left than before") << "yes"
                                               << "um yes" << 0;
    }

    // Each row gets a new session and so a new id. Because of that, the cache cannot hand back a
    // count left over from an earlier row.
    void fillersRemoved()
    {
        QFETCH(QString, raw);
        QFETCH(QString, cleaned);
        QFETCH(int, removed);
        QCOMPARE(FillerCache::fillersRemoved(session(raw, cleaned)), removed);
    }

    // Remembered by id and length: a rewrite of the same length keeps the count, another length
    // counts again.
    void fillerCacheKey()
    {
        // Removing both "um" from "um so um yes" counts 2. That count is now cached under the id
        // and the cleaned text's length.
        DictationSession s = session(QStringLiteral("um so um yes"), QStringLiteral("so yes"));
        QCOMPARE(FillerCache::fillersRemoved(s), 2);
        // The raw text now has no fillers, but "ok yes" has the same six characters as "so yes".
        // The key is unchanged, so the stale 2 comes back. The raw text's length changed from 12
        // to 3 without changing the key.
        s.rawText = QStringLiteral("yes");
        s.cleanedText = QStringLiteral("ok yes");
        QCOMPARE(FillerCache::fillersRemoved(s), 2);
        // "fine yes" is eight characters long, which gives a new key. The count is made again from
        // the texts and comes out 0.
        s.cleanedText = QStringLiteral("fine yes");
        QCOMPARE(FillerCache::fillersRemoved(s), 0);
        s.cleanedText = QStringLiteral("e\u0301\u00e9"); // two characters, three code units
        // The key is the id, a hyphen and the cleaned text's length counted in characters. Here
        // that length is 2, not the QString size of 3.
        QCOMPARE(FillerCache::key(s), s.id + QStringLiteral("-2"));
    }

    void figures()
    {
        // With no sessions, every figure still formats: the counts read "0" and the filler rate
        // reads "0.0", with one decimal and no division by zero.
        QCOMPARE(HistoryFigures::of({}).dictationsText(), QStringLiteral("0"));
        QCOMPARE(HistoryFigures::of({}).averageWpmText(), QStringLiteral("0"));
        QCOMPARE(HistoryFigures::of({}).fillersText(), QStringLiteral("0.0"));

        // "um, so um" has 3 raw words, and 2 of them match fillers. That gives the 66.7 filler
        // rate checked below: 2 / 3 as a percent, to one decimal.
        DictationSession a = session(QStringLiteral("um, so um"));
        a.wordCount = 12000;
        a.wordsPerMinute = 149.9;
        DictationSession b = session(QString());
        b.wordCount = 345;
        b.wordsPerMinute = 0; // left out of the average
        const HistoryFigures f = HistoryFigures::of({a, b});
        QCOMPARE(f.dictationsText(), QStringLiteral("2"));
        // The word total comes from wordCount, 12000 + 345, and is printed with a group separator.
        QCOMPARE(f.wordsText(), QStringLiteral("12,345"));
        // Only a's pace of 149.9 is averaged, because b's zero is left out. The average is cut,
        // not rounded, to 149.
        QCOMPARE(f.averageWpmText(), QStringLiteral("149"));
        // rawWords is counted from the raw texts, not taken from wordCount. b's empty raw text
        // adds nothing.
        QCOMPARE(f.rawWords, 3);
        QCOMPARE(f.fillerMatches, 2);
        QCOMPARE(f.fillersText(), QStringLiteral("66.7"));

        DictationSession fast = session(QStringLiteral("x"));
        fast.wordsPerMinute = 1234;
        // Unlike the word total, the average is printed without a group separator, so 1234 stays
        // "1234".
        QCOMPARE(HistoryFigures::of({fast}).averageWpmText(), QStringLiteral("1234"));
        fast.wordsPerMinute = std::numeric_limits<double>::max();
        // Two paces at the largest double overflow when summed. The average then reads as an en
        // dash instead of a number.
        QCOMPARE(HistoryFigures::of({fast, fast}).averageWpmText(), QStringLiteral("\u2013"));
    }

    void filterBounds_data()
    {
        // The expected bound is an invalid QDateTime for filters that have no lower bound. The
        // test function checks that against an empty optional.
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<HistoryFilter>("filter");
        QTest::addColumn<QDateTime>("since");
        const QDateTime utcNow(QDate(2026, 3, 18), QTime(15, 30), Qt::UTC);
        QTest::newRow("all") << utcNow << HistoryFilter::all << QDateTime();
        QTest::newRow("favourites") << utcNow << HistoryFilter::favourites << QDateTime();
        // "today" starts at midnight of the current day. "week" starts at midnight six days
        // earlier: from the 18th back to the 12th, which is seven calendar days including today.
        QTest::newRow("today") << utcNow << HistoryFilter::today << QDateTime(QDate(2026, 3, 18), QTime(0, 0), Qt::UTC);
        QTest::newRow("7D") << utcNow << HistoryFilter::week << QDateTime(QDate(2026, 3, 12), QTime(0, 0), Qt::UTC);
        // Across the spring change in New York (8 March 2026): still local midnight.
        const QTimeZone ny("America/New_York");
        // Counting six calendar days back from 12 March lands on 6 March at local midnight, before
        // the clock change. Subtracting six times 24 hours would land an hour off that midnight.
        QTest::newRow("7D across DST") << QDateTime(QDate(2026, 3, 12), QTime(15, 30), ny) << HistoryFilter::week
                                       << QDateTime(QDate(2026, 3, 6), QTime(0, 0), ny);
    }

    void filterBounds()
    {
        QFETCH(QDateTime, now);
        QFETCH(HistoryFilter, filter);
        QFETCH(QDateTime, since);
        // The calendar uses the zone of "now". The bound is compared as milliseconds since the
        // epoch, so two equal instants pass even if their zones are written differently.
        const std::optional<QDateTime> bound = HistoryFilters::since(filter, Calendar(now.timeZone()), now);
        QCOMPARE(bound.has_value(), since.isValid());
        if (bound)
            QCOMPARE(bound->toMSecsSinceEpoch(), since.toMSecsSinceEpoch());
        // Only the favourites filter limits the list to favourites. rawValue and fromRawValue must
        // round-trip every filter value used in these rows.
        QCOMPARE(HistoryFilters::favouritesOnly(filter), filter == HistoryFilter::favourites);
        QCOMPARE(HistoryFilters::fromRawValue(HistoryFilters::rawValue(filter)), filter);
    }

    // The exported file, byte for byte, in US English and New York time.
    void exportMarkdown()
    {
        const QTimeZone ny("America/New_York");
        // markdown takes the date formatter as a parameter. Passing one fixed to New York time and
        // en_US keeps the expected bytes independent of the machine the test runs on.
        const auto date = [&](const QDateTime &d) { return HistoryTexts::longDate(d, ny, QStringLiteral("en_US")); };

        // With no sessions, the file is just the title line.
        QCOMPARE(HistoryExport::markdown({}, date), QByteArray("# Quillet History\n"));

        DictationSession notes = session(QStringLiteral("raw"), QStringLiteral("Call the team at ten."));
        // 19:05 UTC on 18 March is 3:05 PM in New York, which is already on daylight time (UTC−4).
        notes.createdAt = QDateTime(QDate(2026, 3, 18), QTime(19, 5), Qt::UTC);
        notes.appName = QStringLiteral("Notes");
        notes.topic = QStringLiteral("Work");
        DictationSession bare = session(QStringLiteral("raw"), QStringLiteral("# Not a heading\n\nKept as it is."));
        // 04:00 UTC on 2 January is 11:00 PM on 1 January in New York, on standard time (UTC−5).
        // The heading's date therefore moves back a day.
        bare.createdAt = QDateTime(QDate(2026, 1, 2), QTime(4, 0), Qt::UTC);
        // With no application the heading says "Unknown", and a missing topic is simply left out.
        // A body starting with "#" is copied unchanged.
        bare.appName.reset();
        bare.topic.reset();
        // Line breaks in the application and topic (CR LF, LF, U+2029 and a lone CR) each become
        // one space. This keeps "## Injected" from starting a heading of its own. The body's CR LF
        // and U+2028 stay exactly as they are.
        DictationSession broken = session(QStringLiteral("raw"), QStringLiteral("Line one\r\nline two\u2028"));
        broken.createdAt = QDateTime(QDate(2025, 12, 31), QTime(23, 59), Qt::UTC);
        broken.appName = QStringLiteral("Text\r\nEditor");
        broken.topic = QStringLiteral("Plans\n## Injected\u2029x\ry");

        // Each entry is its heading, a blank line, the body and a newline, with a blank line
        // between entries. The U+202F before "PM" is part of the time format the formatter
        // returns.
        const QByteArray expected =
            QStringLiteral("# Quillet History\n"
                           "\n"
                           "## March 18, 2026 at 3:05\u202fPM, Notes, Work\n"
                           "\n"
                           "Call the team at ten.\n"
                           "\n"
                           "## January 1, 2026 at 11:00\u202fPM, Unknown\n"
                           "\n"
                           "# Not a heading\n"
                           "\n"
                           "Kept as it is.\n"
                           "\n"
                           "## December 31, 2025 at 6:59\u202fPM, Text Editor, Plans ## Injected x y\n"
                           "\n"
                           "Line one\r\nline two\u2028\n")
                .toUtf8();
        QCOMPARE(HistoryExport::markdown({notes, bare, broken}, date), expected);
    }

    void exportWritesWholeFile_data()
    {
        QTest::addColumn<QString>("before"); // what is at the chosen path beforehand
        QTest::newRow("new file") << QString();
        QTest::newRow("replaces a readable file") << QStringLiteral("file");
        QTest::newRow("replaces a link to another file") << QStringLiteral("link");
        QTest::newRow("replaces a link to nowhere") << QStringLiteral("dangling link");
    }

    // The file holds every listed dictation: it is the user's alone, whatever it replaced, and a
    // link at the chosen path is replaced as the backup replaces one, never written through to
    // the file it points at.
    void exportWritesWholeFile()
    {
        QFETCH(QString, before);
        QTemporaryDir dir;
        // The export goes to its default file name inside a throwaway directory. A second file in
        // a subfolder serves as the link target.
        const QString path = dir.filePath(HistoryExport::defaultFileName());
        const QString elsewhere = dir.filePath(QStringLiteral("elsewhere/notes.txt"));
        QVERIFY(QDir().mkpath(QFileInfo(elsewhere).path()));
        // A "file" row puts 4096 bytes at the export path, and a "link" row puts them at the
        // target. Both are set to mode 0644 so the test can show that the export does not keep the
        // old mode.
        if (before == QLatin1String("file") || before == QLatin1String("link")) {
            QFile old(before == QLatin1String("file") ? path : elsewhere);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write(QByteArray(4096, 'x'));
            old.close();
            QCOMPARE(::chmod(QFile::encodeName(old.fileName()).constData(), 0644), 0);
        }
        // Both link rows make the export path a symlink to the target. For the dangling link, the
        // target was never created.
        if (before.endsWith(QLatin1String("link")))
            QVERIFY(QFile::link(elsewhere, path));

        // After a successful write, the path must be a plain file, not a link. It must hold
        // exactly the given bytes, with nothing left over from the 4096 it replaced.
        QVERIFY(HistoryExport::write(path, "# Quillet History\n"));
        QVERIFY(!QFileInfo(path).isSymLink());
        QFile written(path);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), QByteArray("# Quillet History\n"));
        struct stat info
        {
        };
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
        // The written file's permission bits are 0600, whatever mode the file it replaced had.
        QCOMPARE(info.st_mode & 0777, mode_t(0600));
        // What the link pointed at is as it was: there, untouched, or still not there.
        if (before == QLatin1String("link"))
            QCOMPARE(QFileInfo(elsewhere).size(), qint64(4096));
        // The target exists only in the row that created it. A dangling link's target is not
        // created by the export.
        QCOMPARE(QFileInfo::exists(elsewhere), before == QLatin1String("link"));
        // Hidden entries are listed too, so the check also shows that the export leaves no
        // temporary or backup files in the directory.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList({QStringLiteral("elsewhere"), HistoryExport::defaultFileName()}));

        // Writing into a folder that does not exist returns false. The export does not create
        // missing folders.
        QVERIFY(!HistoryExport::write(dir.filePath(QStringLiteral("missing/folder/x.md")), "x"));
    }

    // The first line of a row at shrinking widths: which texts keep their width, which shorten and
    // which are left out, and that nothing reaches under the buttons or past the row's padding.
    // Widths are the texts' own (a chip adds 7 on each side); the shortest text allowed is 16.
    void rowFirstLine_data()
    {
        QTest::addColumn<int>("rowWidth");
        QTest::addColumn<bool>("hasAudio");
        QTest::addColumn<int>("app");
        QTest::addColumn<int>("date");
        QTest::addColumn<int>("topic");        // -1: no topic
        QTest::addColumn<QList<int>>("shown"); // app, date and topic as given room; 0: left out
        // Per the rows below, the app and topic texts share 326 at width 600. When both are long
        // they get half each, 163. When one needs only 60, the other gets 326 − 60 = 266.
        QTest::newRow("all fit") << 600 << true << 60 << 100 << 50 << QList<int>{60, 100, 50};
        QTest::newRow("long topic takes what the application leaves")
            << 600 << true << 60 << 100 << 400 << QList<int>{60, 100, 266};
        QTest::newRow("long application takes what the topic leaves")
            << 600 << true << 400 << 100 << 60 << QList<int>{266, 100, 60};
        QTest::newRow("two long chips share halves") << 600 << true << 300 << 100 << 300 << QList<int>{163, 100, 163};
        // With no topic chip, the app text gets 347, which is 21 more than the 326 the two chips
        // shared.
        QTest::newRow("long application, no topic") << 600 << true << 500 << 100 << -1 << QList<int>{347, 100, 0};
        // At width 300 the topic is left out, and the app text shrinks to 47, still above the
        // minimum of 16. Without the play button, the freed room lets both texts stay.
        QTest::newRow("no room for the topic") << 300 << true << 60 << 100 << 50 << QList<int>{47, 100, 0};
        QTest::newRow("without a play button the topic fits")
            << 300 << false << 60 << 100 << 50 << QList<int>{22, 100, 23};
        // At width 220 the app text is already down to the minimum of 16, so the date shortens to
        // 51.
        QTest::newRow("the date shortens") << 220 << true << 60 << 100 << -1 << QList<int>{16, 51, 0};
        // An app text narrower than the minimum keeps its own width of 8 and is not raised to 16.
        // A 60-wide app at the same row width drops the date instead.
        QTest::newRow("a short name keeps its width") << 180 << true << 8 << 100 << -1 << QList<int>{8, 19, 0};
        QTest::newRow("the date gives way") << 180 << true << 60 << 100 << -1 << QList<int>{34, 0, 0};
        QTest::newRow("only the icon") << 140 << true << 60 << 100 << 50 << QList<int>{0, 0, 0};
        QTest::newRow("nothing") << 100 << true << 60 << 100 << 50 << QList<int>{0, 0, 0};
        // A zero-width row gives three empty texts rather than negative widths.
        QTest::newRow("no width at all") << 0 << false << 60 << 100 << 50 << QList<int>{0, 0, 0};
    }

    void rowFirstLine()
    {
        QFETCH(int, rowWidth);
        QFETCH(bool, hasAudio);
        QFETCH(int, app);
        QFETCH(int, date);
        QFETCH(int, topic);
        QFETCH(QList<int>, shown);
        namespace G = HistoryRowGeometry;
        // The row is offset from the origin, so every check below has to account for the row's
        // left and top edges.
        const QRect row(40, 300, rowWidth, 104);
        G::FirstLineTexts texts;
        texts.app = app;
        texts.date = date;
        texts.topic = topic < 0 ? std::nullopt : std::optional<int>(topic);
        texts.minimum = 16;
        texts.chipHeight = 18;
        const G::FirstLine line = G::firstLine(row, texts, hasAudio);
        // An expected width of 0 means the text's rectangle is empty. The chip checks that follow
        // tie each chip's presence to its text's.
        QCOMPARE((QList<int>{line.appText.width(), line.date.width(), line.topicText.width()}), shown);
        QCOMPARE(line.appChip.isEmpty(), shown[0] == 0);
        QCOMPARE(line.topicChip.isEmpty(), shown[2] == 0);

        QList<QRect> buttons;
        // The play slot is empty when the session has no audio. That leaves three buttons instead
        // of four.
        for (G::Button b : {G::Button::play, G::Button::star, G::Button::copy, G::Button::remove}) {
            const QRect slot = G::button(row, b, hasAudio);
            if (!slot.isEmpty())
                buttons.append(slot);
        }
        QCOMPARE(buttons.size(), hasAudio ? 4 : 3);
        // Left to right, a gap apart, inside the padding and clear of the buttons.
        int right = row.left() + G::pad - G::gap;
        // The icon, app chip, date and topic chip that are present must run left to right with at
        // least a gap between them. They must end a gap before the first button and stay within
        // the first line's band below the padding.
        for (const QRect &part : {line.icon, line.appChip, line.date, line.topicChip}) {
            if (part.isEmpty())
                continue;
            QVERIFY2(part.left() >= right + G::gap, qPrintable(QString::number(part.left())));
            right = part.left() + part.width();
            QVERIFY(right <= buttons.first().left() - G::gap);
            QVERIFY(part.top() >= row.top() + G::pad);
            QVERIFY(part.top() + part.height() <= row.top() + G::pad + G::firstLineHeight);
        }
        // Each chip must contain its text wherever both are shown.
        QVERIFY(line.appChip.isEmpty() || line.appChip.contains(line.appText));
        QVERIFY(line.topicChip.isEmpty() || line.topicChip.contains(line.topicText));
    }

    void rowMeasures_data()
    {
        QTest::addColumn<int>("rowWidth");
        QTest::addColumn<QList<int>>("shown");
        // At width 190 the third item shortens from 40 to 30. At 170 it would get only 10, below
        // the minimum of 16, so it is left out. Items drop from the end, and only the last item
        // shown is shortened.
        const QList<int> whole{50, 20, 40, 90};
        QTest::newRow("all") << 600 << whole;
        QTest::newRow("the last left out") << 200 << QList<int>{50, 20, 40};
        QTest::newRow("the last one shortened") << 190 << QList<int>{50, 20, 30};
        QTest::newRow("too little for a shortened one") << 170 << QList<int>{50, 20};
        QTest::newRow("none") << 30 << QList<int>{};
    }

    void rowMeasures()
    {
        QFETCH(int, rowWidth);
        QFETCH(QList<int>, shown);
        namespace G = HistoryRowGeometry;
        // The row starts at x = 0, so rowWidth − pad is the right limit that every text must stay
        // within.
        const QRect row(0, 0, rowWidth, 104);
        const QList<G::Measure> places = G::measures(row, 80, 14, {50, 20, 40, 90}, 16);
        QList<int> widths;
        for (const G::Measure &m : places) {
            widths.append(m.text.width());
            // Each measure's symbol starts inside the padding and ends before its text begins.
            QVERIFY(m.symbol.left() >= G::pad);
            QVERIFY(m.symbol.right() < m.text.left());
            QVERIFY(m.text.left() + m.text.width() <= rowWidth - G::pad);
        }
        QCOMPARE(widths, shown);
    }

    void waveformGeometry()
    {
        // 110 samples across 385 give 3.5 per slot. The checks below expect each bar to be 2.275
        // wide, with a gap of 1.225 to the next.
        QList<float> samples(110, 0.0f);
        samples[1] = 1.0f;
        const QList<QRectF> bars = WaveformGeometry::bars(samples, QSizeF(385, 44));
        QCOMPARE(bars.size(), 110);
        QVERIFY(qFuzzyCompare(bars[0].width(), 2.275));
        QVERIFY(qFuzzyCompare(bars[1].left() - bars[0].right(), 1.225));
        // A silent sample still draws a bar 3 high. A full sample draws 40 of the 44, and bars are
        // centred on the middle line at 22.
        QCOMPARE(bars[0].height(), 3.0);
        QCOMPARE(bars[1].height(), 40.0);
        QCOMPARE(bars[1].center().y(), 22.0);

        // A zero width or an empty sample list gives no bars.
        QVERIFY(WaveformGeometry::bars(samples, QSizeF(0, 44)).isEmpty());
        QVERIFY(WaveformGeometry::bars({}, QSizeF(385, 44)).isEmpty());
        // The seek fraction is clamped to 0..1: 192.5 of 385 gives 0.5. A zero width gives 0
        // rather than dividing by zero.
        QCOMPARE(WaveformGeometry::seekFraction(-20, 385), 0.0);
        QCOMPARE(WaveformGeometry::seekFraction(500, 385), 1.0);
        QCOMPARE(WaveformGeometry::seekFraction(192.5, 385), 0.5);
        QCOMPARE(WaveformGeometry::seekFraction(10, 0), 0.0);
        QVERIFY(WaveformGeometry::lit(0, 110, 0));
        // Bar 55 of 110 starts at 0.5, which is past a progress of 0.49, so it is not lit. A NaN
        // progress lights not even the first bar.
        QVERIFY(!WaveformGeometry::lit(55, 110, 0.49));
        QVERIFY(WaveformGeometry::lit(109, 110, 1.0));
        QVERIFY(!WaveformGeometry::lit(0, 110, std::nan("")));
    }

    void trendPoints()
    {
        // There are 30 daily buckets starting 17 February, and lastDays keeps the final 14,
        // indexes 16 to 29. The two sessions on index 10 therefore fall outside.
        QList<ActivityBucket> buckets;
        const QDateTime first(QDate(2026, 2, 17), QTime(0, 0), Qt::UTC);
        for (int d = 0; d < 30; ++d)
            buckets.append({first.addDays(d), 0, 0, 0, 0, 0, 0, 0});
        buckets[10].sessions = 2; // dropped: before the last 14 days
        buckets[29].sessions = 1; // today, 3 fillers in 200 words
        buckets[29].fillerCount = 3;
        buckets[29].rawWords = 200;
        buckets[25].sessions = 1; // empty raw texts
        const QList<ActivityBucket> last = FillerTrend::lastDays(buckets);
        QCOMPARE(last.size(), 14);
        QCOMPARE(last.first().date, first.addDays(16));
        // A point appears only for a day with sessions. Day 25 has no raw words and gives 0
        // instead of a division by zero. Day 29 gives 3 fillers per 200 words, 1.5 per hundred
        // words.
        const QList<FillerTrend::Point> points = FillerTrend::points(last);
        QCOMPARE(points, (QList<FillerTrend::Point>{{first.addDays(25), 0}, {first.addDays(29), 1.5}}));
    }
};

// The test runs without a GUI application. All the geometry here is plain rectangle arithmetic
// with no widgets.
QTEST_GUILESS_MAIN(TestHistoryLogic)
#include "tst_history_logic.moc"
