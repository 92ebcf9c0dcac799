#pragma once

#include "Data/Insights/CommDimension.h"
#include "Data/Insights/DimensionScore.h"
#include "Data/Records/DictationSession.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

struct SessionFigures;

/// The Quill score: six dimension values measured from a group of dictations, a weighted overall
/// value held down when the group holds too little sustained speech, the same for an earlier group,
/// and a level from 1 to 7. A plain value; building it is pure and may run on any thread.
struct CommunicationScore
{
    /// One per dimension in dimension order, or empty for the empty score.
    QList<DimensionScore> dimensions;
    int overall = 0;
    std::optional<int> previousOverall;
    int sessions = 0;
    int substantialSessions = 0;
    qint64 substantialWords = 0;
    bool evidenceCapped = false;

    /// The score of `current` compared with `previous` (pass an empty list for no comparison).
    /// An empty `current` gives the empty score whatever `previous` holds.
    static CommunicationScore build(const QList<DictationSession> &current, const QList<DictationSession> &previous);
    /// The same from dictations already measured (the dashboard measures each dictation once).
    static CommunicationScore build(const QList<SessionFigures> &current, const QList<SessionFigures> &previous);
    /// The same over groups picked out of a larger measured list, without copying them.
    static CommunicationScore build(const QList<const SessionFigures *> &current,
                                    const QList<const SessionFigures *> &previous);

    /// Dimension weights in dimension order: pace 1.0, fluency 1.2, directness 1.1, concision 1.0,
    /// clarity 1.2, vocabulary 0.8.
    static const QMap<CommDimension, double> &weights();
    /// The highest overall value that n substantial dictations of w words in all allow.
    static int evidenceCap(qint64 n, qint64 w);
    /// Weighted mean of the values, rounded half away from zero; 0 for an empty list.
    static int combine(const QList<DimensionScore> &dimensions);

    std::optional<DimensionScore> dimension(CommDimension d) const;
    /// Highest value first; equal values keep dimension order.
    QList<DimensionScore> strongest() const;
    /// Lowest value first; equal values keep dimension order.
    QList<DimensionScore> weakest() const;
    /// 1 to 7.
    int levelIndex() const;

    // Texts (defined in CommunicationScoreTexts.cpp).
    /// Level names, indexed by levelIndex() - 1.
    static const QStringList &levelNames();
    /// Profile titles, indexed by levelIndex() - 1.
    static const QStringList &archetypes();
    QString strengths() const;
    QString areasToImprove() const;
    QString overallRead() const;
    /// Present only when the evidence cap held the score down.
    std::optional<QString> evidenceNote() const;

    bool operator==(const CommunicationScore &) const = default;
};
