#pragma once

#include "Data/Insights/CommunicationScore.h"
#include "Data/Insights/SpeechPatterns.h"
#include "Main/Coach/CoachPanel.h"

/// "What to focus on next": the three weakest dimensions, numbered, each with its advice, how much
/// it matters, and evidence from the user's own speech where there is some.
class FocusCard : public CoachPanel
{
    Q_OBJECT
public:
    explicit FocusCard(QWidget *parent = nullptr);

    void setScore(const CommunicationScore &score, const SpeechPatterns &patterns);

private:
    QWidget *priorityRow(int index, const DimensionScore &dimension, const SpeechPatterns &patterns, QWidget *parent);
};
