#pragma once

#include "Data/Insights/CommunicationScore.h"
#include "Main/Coach/CoachPanel.h"

class QLabel;

/// "Today's insight": one encouraging sentence about the period, and a footnote at the bottom.
class InsightCard : public CoachPanel
{
    Q_OBJECT
public:
    explicit InsightCard(QWidget *parent = nullptr);

    void setScore(const CommunicationScore &score);
    QLabel *sentence() const { return m_sentence; }

private:
    QLabel *m_sentence = nullptr;
};
