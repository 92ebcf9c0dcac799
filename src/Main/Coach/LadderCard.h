#pragma once

#include "App/Style/Theme.h"
#include "Data/Insights/CommunicationScore.h"
#include "Main/Coach/CoachPanel.h"
#include "Main/Coach/LadderPersona.h"

/// "The communication leaderboard": the seven personas best first, the user's own level marked
/// "You are here" and the one above "Next target", and a closing sentence on what to work on.
class LadderCard : public CoachPanel
{
    Q_OBJECT
public:
    explicit LadderCard(QWidget *parent = nullptr);

    void setScore(const CommunicationScore &score);

private:
    QWidget *personaCard(const LadderPersona &persona, LadderPersona::Standing standing, QWidget *parent);
    QWidget *personaList(const QString &title, const QStringList &items, const QString &symbol,
                         const DynamicColor &tint, QWidget *parent);

    std::optional<std::pair<int, int>> m_shown; // level and sessions > 0 of what is drawn
    std::optional<QString> m_footer;
};
