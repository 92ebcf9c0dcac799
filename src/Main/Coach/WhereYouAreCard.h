#pragma once

#include "App/Style/Theme.h"
#include "Data/Insights/CommunicationScore.h"
#include "Main/Coach/CoachPanel.h"

/// "Where you are now": one row per dimension with its measured detail, change, band and bar, and
/// beside them the score's strengths, areas to improve and overall read.
class WhereYouAreCard : public CoachPanel
{
    Q_OBJECT
public:
    explicit WhereYouAreCard(QWidget *parent = nullptr);

    void setScore(const CommunicationScore &score);

    /// The rows' order: clarity before concision, unlike the dimensions' own order.
    static const QList<CommDimension> &dimensionOrder();

private:
    QWidget *dimensionRow(const DimensionScore &dimension, QWidget *parent);
    QWidget *qualitativeCard(const QString &symbol, const DynamicColor &tint, const QString &title, const QString &text,
                             QWidget *parent);
};
