#pragma once

#include "Data/Insights/CoachPeriod.h"
#include "Data/Insights/CommunicationScore.h"

#include <QWidget>

class QLabel;
class Tile;

/// The four tiles under the coach page's header: the Quill score, the level, the dictations
/// analysed and the change against the previous period, each with a line that says how far the
/// number can be trusted.
class SummaryTiles : public QWidget
{
    Q_OBJECT
public:
    explicit SummaryTiles(QWidget *parent = nullptr);

    /// Shows `score`; `period` is the one under the picker, which the sessions line names.
    void setScore(const CommunicationScore &score, CoachPeriod period);

    Tile *scoreTile() const { return m_score; }
    Tile *levelTile() const { return m_level; }
    Tile *sessionsTile() const { return m_sessions; }
    Tile *trendTile() const { return m_trend; }

private:
    struct Lines
    {
        QLabel *unit = nullptr;
        QLabel *note = nullptr;
    };
    Lines addLines(Tile *tile);
    static void setLine(QLabel *label, const QString &text);

    Tile *m_score = nullptr;
    Tile *m_level = nullptr;
    Tile *m_sessions = nullptr;
    Tile *m_trend = nullptr;
    Lines m_scoreLines;
    Lines m_levelLines;
    Lines m_sessionsLines;
    Lines m_trendLines;
};
