#pragma once

#include "Capture/Practice/PracticeExercise.h"
#include "Data/Insights/CommunicationScore.h"
#include "Main/Coach/CoachPanel.h"

/// "Your practice plan": two to four drills side by side, each with a button that opens its
/// practice sheet.
class PracticePlanCard : public CoachPanel
{
    Q_OBJECT
public:
    explicit PracticePlanCard(QWidget *parent = nullptr);

    void setScore(const CommunicationScore &score);
    QList<PracticeExercise> plan() const { return m_plan; }

Q_SIGNALS:
    /// "Practise now" was clicked on a drill.
    void practise(const PracticeExercise &exercise);

private:
    QWidget *practiceCell(const PracticeExercise &exercise, QWidget *parent);

    QList<PracticeExercise> m_plan;
};
