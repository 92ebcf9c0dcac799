#pragma once

#include "Data/Insights/CommunicationScore.h"
#include "Main/Coach/CoachPanel.h"

class RadarChart;

/// "Your communication profile": the six dimensions as a radar beside the level's profile title,
/// the overall read and, while few dictations back it, a note that the read is preliminary.
class ProfileCard : public CoachPanel
{
    Q_OBJECT
public:
    explicit ProfileCard(QWidget *parent = nullptr);

    void setScore(const CommunicationScore &score);
    /// The radar while there is one.
    RadarChart *radar() const { return m_radar; }

private:
    RadarChart *m_radar = nullptr;
};
