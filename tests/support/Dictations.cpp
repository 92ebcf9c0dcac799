/*
 * Builds dictation sessions for tests. make fills one session with fixed defaults and derives its
 * word count from the cleaned text. history spreads reproducible sessions over recent days,
 * drawing from fixed tables of apps and spoken lines. richHistory reworks some of those sessions
 * with long, right-to-left or emoji app names and topics, and with hesitant speech. seedHistory
 * saves the plain history into a SessionStore. Each generator seeds its own QRandomGenerator with
 * a constant, so the result depends only on the arguments.
 */
#include "support/Dictations.h"

#include "Data/Records/RecordId.h"
#include "Data/Store/SessionStore.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringList>
#include <QTimeZone>

#include <algorithm>
#include <array>

namespace Dictations {

// An invalid createdAt, such as a default-constructed one, falls back to a fixed noon UTC time. An
// empty cleaned text falls back to raw. The word count counts whitespace-separated runs, so "a
// b\n c" counts 3.
DictationSession make(const QString &raw, const QString &cleaned, const QDateTime &createdAt)
{
    DictationSession s;
    s.id = RecordId::make();
    s.createdAt = createdAt.isValid() ? createdAt : QDateTime(QDate(2026, 1, 15), QTime(12, 0), Qt::UTC);
    s.rawText = raw;
    s.cleanedText = cleaned.isEmpty() ? raw : cleaned;
    s.wordCount = s.cleanedText.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts).size();
    s.language = QStringLiteral("en_US");
    s.engine = QStringLiteral("apple");
    return s;
}

// Numbered words counting up from `from`: padding(3, 7) gives "w7 w8 w9". A count of zero gives an
// empty string.
QString padding(int count, int from)
{
    QStringList words;
    for (int i = 0; i < count; ++i)
        words.append(QStringLiteral("w") + QString::number(from + i));
    return words.join(u' ');
}

// Pairs values with dimensions in allCases order. Surplus values are dropped, and a short list
// leaves the later dimensions out of the score.
CommunicationScore scoreWithValues(const QList<int> &values, int overall)
{
    CommunicationScore score;
    const QList<CommDimension> all = CommDimensions::allCases();
    for (qsizetype i = 0; i < values.size() && i < all.size(); ++i)
        score.dimensions.append(DimensionScore{all[i], values[i], std::nullopt, QString()});
    score.overall = overall;
    score.sessions = 1;
    return score;
}

namespace {

struct App
{
    const char *bundleId;
    const char *name;
    const char *window;
};

struct Line
{
    const char *raw;
    const char *topic; // empty: untagged
};

constexpr std::array apps{
    App{"slack", "Slack", "#product-team"},
    App{"org.mozilla.firefox", "Firefox", "Inbox - Mail"},
    App{"code", "Visual Studio Code", "review.md - notes"},
    App{"org.mozilla.Thunderbird", "Thunderbird", "Write: Quarterly update"},
    App{"org.gnome.TextEditor", "Text Editor", "journal.txt"},
    App{"md.obsidian.Obsidian", "Obsidian", "Ideas"},
};

constexpr std::array lines{
    Line{"um so I think we should move the release to Thursday because the migration still needs a review",
         "Release planning"},
    Line{"can you send me the numbers from last week's campaign before the meeting tomorrow", "Marketing"},
    Line{"the login page times out when the session token expires and uh we never refresh it", "Engineering"},
    Line{"thanks for the quick reply I will look at the contract tonight and get back to you", "Clients"},
    Line{"like I said the new onboarding flow is basically much clearer for first time users", "Product design"},
    Line{"remind me to book the dentist and pick up the parcel from the post office", "Personal"},
    Line{"we need to you know decide whether the budget covers the second designer this quarter", "Hiring"},
    Line{"the test suite is green again after the fix to the date parsing in the export", "Engineering"},
    Line{"today I finally finished the first chapter and the ending feels right", "Writing"},
    Line{"please add the customer's feedback to the roadmap document under the search section", "Product design"},
    Line{"so basically the invoice was sent twice and we should refund the second payment", "Clients"},
    Line{"let's meet at ten to go through the hiring plan and the interview questions", "Hiring"},
    Line{"I actually think the chart should start at zero otherwise the growth looks bigger than it is", "Marketing"},
    Line{"note to self try the recipe with less sugar and a bit more lemon", ""},
    Line{"the deployment script needs um a dry run flag before we hand it to the support team", "Engineering"},
    Line{"great work on the demo everyone the client loved the live transcription", "Clients"},
};

QString cleaned(const QString &raw)
{
    static const QRegularExpression fillers(QStringLiteral("\\b(um|uh|you know|basically|like I said|actually) "));
    QString text = raw;
    text.remove(fillers);
    text[0] = text[0].toUpper();
    return text + QLatin1Char('.');
}

} // namespace

// Walks the days oldest first, up to and including the date of `now`. The fixed seed makes the
// same now and days give the same sessions.
QList<DictationSession> history(const QDateTime &now, int days)
{
    QRandomGenerator random(20260115);
    QList<DictationSession> sessions;
    const QDate today = now.date();
    for (int back = days - 1; back >= 0; --back) {
        const QDate day = today.addDays(-back);
        const bool weekend = day.dayOfWeek() >= 6;
        // Weekend days are skipped 45% of the time and weekdays 12%. A weekday gets 2 to 6
        // sessions in hours 8 to 18. A weekend day gets 1 or 2 sessions in hours 10 to 19.
        if (random.bounded(100) < (weekend ? 45 : 12))
            continue; // a day off
        const int count = weekend ? 1 + random.bounded(2) : 2 + random.bounded(5);
        for (int i = 0; i < count; ++i) {
            const int hour = weekend ? 10 + random.bounded(10) : 8 + random.bounded(11);
            QDateTime at(day, QTime(hour, random.bounded(60), random.bounded(60)), now.timeZone());
            // A time after `now` can only occur today. It is pulled back to i + 1 minutes before
            // now, so each clamped session stays in the past at its own time.
            if (at > now)
                at = now.addSecs(-60 * (i + 1));
            const Line &line = lines[random.bounded(int(lines.size()))];
            const App &app = apps[random.bounded(int(apps.size()))];
            DictationSession s = make(QString::fromLatin1(line.raw), cleaned(QString::fromLatin1(line.raw)), at);
            s.appBundleId = QString::fromLatin1(app.bundleId);
            s.appName = QString::fromLatin1(app.name);
            s.windowTitle = QString::fromLatin1(app.window);
            // cleaned always appends a full stop and otherwise only removes or recases, so the
            // cleaned text always differs from the raw one here. Every session therefore counts as
            // cleaned, with a ratio from 0.05 to 0.24.
            s.cleanupApplied = s.cleanedText != s.rawText;
            s.changeRatio = s.cleanupApplied ? 0.05 + random.bounded(20) / 100.0 : 0;
            s.wordsPerMinute = 105 + random.bounded(70);
            // Words times 60000 divided by the rate, where the rate runs from 105 to 174. For
            // example, 18 words at 120 wpm give 9000 ms.
            s.durationMs = qint64(s.wordCount * 60000.0 / s.wordsPerMinute);
            s.language = QStringLiteral("en-US");
            s.insertionSucceeded = random.bounded(100) < 95;
            if (line.topic[0] != '\0')
                s.topic = QString::fromLatin1(line.topic);
            s.starred = random.bounded(100) < 12;
            sessions.append(s);
        }
    }
    // Sorted by time, because hours are drawn at random within a day and clamped sessions come out
    // of order.
    std::sort(sessions.begin(), sessions.end(),
              [](const DictationSession &a, const DictationSession &b) { return a.createdAt < b.createdAt; });
    return sessions;
}

QList<AppName> unusualApps()
{
    // App names that are long, written in right-to-left scripts, or hold an emoji.
    return {
        {QStringLiteral("org.example.RegionalPlanningWorkspace"),
         QStringLiteral("Regional Planning Workspace for the Northern and Southern Offices, Quarterly Budget and "
                        "Roadmap Edition")},
        {QStringLiteral("org.example.arabic-notes"), QStringLiteral("ملاحظات الاجتماعات اليومية")},
        {QStringLiteral("org.example.hebrew-mail"), QStringLiteral("דואר אלקטרוני של הצוות")},
        {QStringLiteral("org.example.sketchpad"), QStringLiteral("Sketchpad 🎨")},
    };
}

QStringList unusualTopics()
{
    return {
        QStringLiteral("Planning the customer onboarding programme for the northern and southern regional offices "
                       "before the spring release"),
        QStringLiteral("خطة إطلاق المنتج الجديد"),
        QStringLiteral("תכנון התקציב השנתי"),
        QStringLiteral("🚀 Launch week"),
    };
}

namespace {

// Hesitant on purpose (fillers, hedges, a wind-up) and long enough to count as sustained speech,
// so the score rests on evidence, fluency and directness are its weakest dimensions, and the coach
// plans four drills.
constexpr std::array namedLines{
    "um so I think maybe I asked Marisol to uh send the contract. the Hollowbrook office wants it before "
    "the review. I guess we can wait until Friday",
    "the thing is the Osterfeld team um wants the numbers. they asked for the Hollowbrook figures too. I "
    "guess uh we should just send both of them today",
    "uh can you just ask Bellamy about the room. Marisol sort of booked one in Osterfeld. um maybe we need "
    "a bigger one for the whole team",
    "I think we should maybe um move the Quorvane launch. Bellamy is back next week. uh then we can kind of "
    "plan the launch with the whole team",
    "um the Hollowbrook figures look kind of uh better this month. the Quorvane ones I think are still a "
    "little low. maybe we just need more time",
};

// Gives `s` another raw text and everything that follows from it.
void retell(DictationSession &s, const QString &raw)
{
    s.rawText = raw;
    s.cleanedText = cleaned(raw);
    s.wordCount = s.cleanedText.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts).size();
    s.cleanupApplied = s.cleanedText != s.rawText;
    s.changeRatio = s.cleanupApplied ? 0.04 : 0;
    // Keeps the session's rate and recomputes the duration from it. The floor of 1 wpm keeps a
    // zero rate from dividing by zero.
    s.durationMs = qint64(s.wordCount * 60000.0 / std::max(1.0, s.wordsPerMinute));
}

} // namespace

// Works on history's output with a second fixed seed. About one session in six gets an unusual
// app, whose name also becomes the window title. One in six gets an unusual topic, and one in
// three gets a hesitant line. Only text fields change, so the order by time holds.
QList<DictationSession> richHistory(const QDateTime &now, int days)
{
    QList<DictationSession> sessions = history(now, days);
    const QList<AppName> apps = unusualApps();
    const QStringList topics = unusualTopics();
    QRandomGenerator random(20260318);
    for (DictationSession &s : sessions) {
        if (random.bounded(6) == 0) {
            const AppName &app = apps.at(random.bounded(int(apps.size())));
            s.appBundleId = app.bundleId;
            s.appName = app.name;
            s.windowTitle = app.name;
        }
        if (random.bounded(6) == 0)
            s.topic = topics.at(random.bounded(int(topics.size())));
        if (random.bounded(3) == 0)
            retell(s, QString::fromUtf8(namedLines[random.bounded(int(namedLines.size()))]));
    }
    return sessions;
}

// Saves the plain history one session at a time in time order and returns how many sessions were
// generated.
int seedHistory(SessionStore &store, const QDateTime &now, int days)
{
    const QList<DictationSession> sessions = history(now, days);
    for (const DictationSession &session : sessions)
        store.save(session);
    return int(sessions.size());
}

} // namespace Dictations
