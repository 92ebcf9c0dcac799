#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

/// One level of the coach's ladder as a speaker one can picture: what they do well, the mistakes
/// they make, how they sound and the everyday standard they match. Identified by `level`.
struct LadderPersona
{
    /// 1 to 7; 7 is the best.
    int level = 1;
    QString who;
    QStringList well;
    QStringList mistakes;
    QString example;
    QString standard;

    /// Place on the leaderboard: 1 for level 7.
    int rank() const { return 8 - level; }
    /// The score's name for the level.
    QString title() const;

    /// The seven personas, level 7 first.
    static const QList<LadderPersona> &all();
    /// The persona of a level; none outside 1..7.
    static std::optional<LadderPersona> forLevel(int level);

    /// Where the user stands on the ladder: the persona of their level, and the one above it.
    enum class Standing { none, current, next };
    /// With no dictation counted nobody is current or next.
    static Standing standing(int personaLevel, int userLevel, int sessions);
};
