/*
 * Builds the coach's speaking drills: a fixed drill for each dimension, one general drill, and a
 * short plan drawn from a score. Each drill is a PracticeExercise whose first value is the id that
 * plan uses to drop duplicates. The plan combines the drills of the weakest dimensions with two
 * drills that are always offered.
 */
#include "Main/Coach/DrillCatalogue.h"

#include <QSet>

namespace DrillCatalogue {

PracticeExercise drill(CommDimension dimension)
{
    // Each case returns a drill built from the literals inside it. The sixth value is std::nullopt
    // for pace and vocabulary, which have no before-and-after example.
    switch (dimension) {
    case CommDimension::pace:
        return {
            QStringLiteral("pace"),
            QStringLiteral("metronome"),
            QStringLiteral("Find a steady pace"),
            QStringLiteral("2 min"),
            QStringLiteral("Read a short paragraph aloud, one breath per sentence, aiming near 150 words a minute."),
            std::nullopt};
    case CommDimension::fluency:
        return {QStringLiteral("fluency"),
                QStringLiteral("pause.circle"),
                QStringLiteral("Pause instead of um"),
                QStringLiteral("2 min"),
                QStringLiteral("When a filler is coming, close your mouth for one beat. Silence reads as confidence."),
                QStringLiteral("Instead of “Um, so I think we should wait”, say “We should wait.”")};
    case CommDimension::directness:
        return {QStringLiteral("directness"),
                QStringLiteral("arrow.right.to.line"),
                QStringLiteral("State your point first"),
                QStringLiteral("3 min"),
                QStringLiteral("Say your main message in the first sentence, then add the detail after."),
                QStringLiteral("Instead of “So I was just thinking that maybe…”, say “I recommend we move the "
                               "meeting to Friday.”")};
    case CommDimension::concision:
        // This id differs from the dimension's name. plan relies on it when it removes the
        // duplicate that arises when concision is among the weakest dimensions.
        return {QStringLiteral("fewerWords"),
                QStringLiteral("arrow.down.right.and.arrow.up.left"),
                QStringLiteral("Say it again in fewer words"),
                QStringLiteral("3 min"),
                QStringLiteral("Say something naturally, then say the very same thing again using about a third "
                               "fewer words."),
                QStringLiteral("First try 60 words. Then try it in 40. Then in 30.")};
    case CommDimension::clarity:
        return {QStringLiteral("clarity"),
                QStringLiteral("scissors"),
                QStringLiteral("Break long sentences"),
                QStringLiteral("3 min"),
                QStringLiteral("When an and is coming, stop and start a fresh sentence. One idea at a time."),
                QStringLiteral("Turn one long run-on into three short sentences.")};
    case CommDimension::vocabulary:
        return {QStringLiteral("vocabulary"),
                QStringLiteral("textformat"),
                QStringLiteral("Reach for a new word"),
                QStringLiteral("3 min"),
                QStringLiteral("Retell something you read, and try to avoid your most repeated words."),
                std::nullopt};
    }
    // The switch has no default, so every enumerator needs its own case. A value outside the
    // enumerators, such as one read back from stored data, gets the general drill.
    return summary();
}

PracticeExercise summary()
{
    return {QStringLiteral("summary30"),
            QStringLiteral("timer"),
            QStringLiteral("30 second summary"),
            QStringLiteral("5 min"),
            QStringLiteral("Pick a topic and explain it in 30 seconds, using as few unnecessary words as you can."),
            std::nullopt};
}

QList<PracticeExercise> plan(const CommunicationScore &score)
{
    QList<PracticeExercise> candidates;
    // Takes at most the first two dimensions in the order weakest() gives them. An empty list adds
    // nothing here.
    for (const DimensionScore &d : score.weakest()) {
        if (candidates.size() == 2)
            break;
        candidates.append(drill(d.dimension));
    }
    // These two are appended after the weakest dimensions' drills, so those drills keep their
    // place at the front.
    candidates.append(summary());
    candidates.append(drill(CommDimension::concision));

    QList<PracticeExercise> out;
    QSet<QString> seen;
    // Keeps the first occurrence of each id. For example, weakest dimensions concision and fluency
    // give the candidates fewerWords, fluency, summary30 and fewerWords, and the plan fewerWords,
    // fluency, summary30. With no weakest dimensions the plan is summary30 and fewerWords.
    for (const PracticeExercise &e : candidates) {
        if (out.size() == 4)
            break;
        if (seen.contains(e.id))
            continue;
        seen.insert(e.id);
        out.append(e);
    }
    return out;
}

} // namespace DrillCatalogue
