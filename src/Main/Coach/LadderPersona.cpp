/*
 * Holds the fixed table of seven ladder personas and the lookups over it. all() builds the list on
 * its first call and returns that same list on every later call. forLevel scans the list for one
 * level, and standing decides, from a user's level and session count, which persona is marked as
 * the user's and which as the next step. title takes a level's name from CoachTexts instead of
 * storing it in the table.
 */
#include "Main/Coach/LadderPersona.h"

#include "Main/Coach/CoachTexts.h"

QString LadderPersona::title() const
{
    // Only the level feeds the name; the persona's own texts play no part in it.
    return CoachTexts::levelName(level);
}

const QList<LadderPersona> &LadderPersona::all()
{
    // A function-local static is built once, on the first call, thread-safely under C++11 rules,
    // and lives until the process ends, which is why a reference to it can be returned. Entries
    // run from level 7 down to 1, the order the leaderboard shows. Each brace group fills level,
    // who, well, mistakes, example and standard in the order the struct declares them.
    static const QList<LadderPersona> personas{
        {7,
         QStringLiteral("Says exactly what they mean in the fewest words that carry it, and people act on it."),
         {QStringLiteral("One idea per sentence"), QStringLiteral("No filler, even under pressure"),
          QStringLiteral("A steady pace that never rushes")},
         {QStringLiteral("Little a listener would notice"), QStringLiteral("Can sound brief where warmth is wanted")},
         QStringLiteral("Here is the decision, the reason, and what I need from you by Friday."),
         QStringLiteral("The standard of a broadcast news anchor on air.")},
        {6,
         QStringLiteral("Holds a room with clear structure and well chosen words, one step from mastery."),
         {QStringLiteral("Strong vocabulary without showing off"), QStringLiteral("Reaches the point early"),
          QStringLiteral("Very little filler")},
         {QStringLiteral("The odd sentence runs long"), QStringLiteral("Pace climbs when excited")},
         QStringLiteral("Let me give you the short version first, then the detail that matters."),
         QStringLiteral("The standard of a seasoned keynote speaker.")},
        {5,
         QStringLiteral("Convincing and confident, the message lands, the delivery still has rough edges."),
         {QStringLiteral("A clear main point"), QStringLiteral("Good energy and rhythm"),
          QStringLiteral("Concrete words")},
         {QStringLiteral("Hedges when challenged, kind of, maybe"), QStringLiteral("Repeats ideas for safety")},
         QStringLiteral("I think we should ship this week, and honestly the data backs it."),
         QStringLiteral("The standard of a good salesperson in full flow.")},
        {4,
         QStringLiteral("Understood on the first pass most of the time. The foundation is in place."),
         {QStringLiteral("Sentences carry one idea"), QStringLiteral("Filler under control on good days")},
         {QStringLiteral("Winds up before the point"), QStringLiteral("Long sentences when tired"),
          QStringLiteral("Pace swings")},
         QStringLiteral("So basically what I wanted to say is that the report is ready."),
         QStringLiteral("The standard of a well run team meeting.")},
        {3,
         QStringLiteral("The ideas are good. The packaging is catching up."),
         {QStringLiteral("Real substance to say"), QStringLiteral("Improving week over week")},
         {QStringLiteral("Fillers surface under pressure, um, like"), QStringLiteral("Buries the point mid paragraph"),
          QStringLiteral("Sentences chain with and, and, and")},
         QStringLiteral("Um, so I was thinking, like, maybe we could, you know, try the other option."),
         QStringLiteral("The standard of everyday workplace chat.")},
        {2,
         QStringLiteral("Plenty of words. The point is in there somewhere, and listeners work to find it."),
         {QStringLiteral("Never short of something to say"), QStringLiteral("Enthusiasm carries some of it")},
         {QStringLiteral("Sentences that never land"), QStringLiteral("The same thought said three ways"),
          QStringLiteral("Filler fills every pause")},
         QStringLiteral("And another thing about that, which reminds me, well anyway, where was I."),
         QStringLiteral("The standard of a wedding toast that got away from the speaker.")},
        {1,
         QStringLiteral("Holds back and speaks in fragments. The ideas rarely get a full sentence."),
         {QStringLiteral("Careful with words"), QStringLiteral("Listens more than talks")},
         {QStringLiteral("Trails off mid sentence"), QStringLiteral("Hedges everything, maybe, sort of, I guess"),
          QStringLiteral("Long pauses filled with um")},
         QStringLiteral("I, um, I guess maybe we could, sort of, I do not know, try something."),
         QStringLiteral("The standard of thinking out loud, unedited.")},
    };
    return personas;
}

std::optional<LadderPersona> LadderPersona::forLevel(int level)
{
    // A linear scan over the seven entries that returns a copy wrapped in optional. A level with
    // no entry, such as 0 or 8, falls through to nullopt.
    for (const LadderPersona &p : all()) {
        if (p.level == level)
            return p;
    }
    return std::nullopt;
}

LadderPersona::Standing LadderPersona::standing(int personaLevel, int userLevel, int sessions)
{
    // Zero or negative sessions mean nothing was dictated, so no card gets a mark whatever
    // userLevel holds.
    if (sessions <= 0)
        return Standing::none;
    // userLevel goes through CoachTexts::clampedLevel first, so both comparisons below use its
    // result and not the raw value passed in.
    const int level = CoachTexts::clampedLevel(userLevel);
    if (personaLevel == level)
        return Standing::current;
    // Only the persona exactly one level above counts as next. When the level used is 7 that would
    // be 8, which no persona has, so the top of the ladder shows a current card and no next one.
    // Example: level 4 marks persona 4 current, persona 5 next and every other persona none.
    if (personaLevel == level + 1)
        return Standing::next;
    return Standing::none;
}
