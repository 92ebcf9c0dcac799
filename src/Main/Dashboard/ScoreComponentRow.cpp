/*
 * A widget for one part of the score: its name, a caption with the kept and total amounts and the
 * weight, a capsule bar of kept over total, and a one-line detail below. setScore stores the full
 * detail text, and elideDetail cuts it to the row's width, both when a score is set and on every
 * resize.
 */
#include "Main/Dashboard/ScoreComponentRow.h"

#include "App/Style/Typography.h"
#include "Main/Dashboard/CapsuleBar.h"
#include "Main/Dashboard/DashboardFigures.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

ScoreComponentRow::ScoreComponentRow(const QString &name, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("scoreRow"));
    setAccessibleName(name);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);

    auto *top = new QHBoxLayout;
    m_name = new QLabel(name, this);
    m_name->setFont(Typography::font(TextStyle::caption, QFont::DemiBold));
    top->addWidget(m_name);
    top->addStretch(1);
    m_caption = new QLabel(this);
    m_caption->setObjectName(QStringLiteral("scoreRowCaption"));
    m_caption->setFont(Typography::font(TextStyle::caption2));
    Typography::setTextColor(m_caption, Typography::secondaryText());
    top->addWidget(m_caption);
    column->addLayout(top);

    m_bar = new CapsuleBar(Theme::chartLime(), 5, 6, this);
    m_bar->setTrack(Theme::chipFill());
    column->addWidget(m_bar);

    m_detail = new QLabel(this);
    m_detail->setObjectName(QStringLiteral("scoreRowDetail"));
    m_detail->setFont(Typography::font(TextStyle::caption2));
    // A minimum width of 1 lets the layout shrink the row below the detail's text width;
    // elideDetail then cuts the text to fit.
    m_detail->setMinimumWidth(1);
    Typography::setTextColor(m_detail, Typography::secondaryText());
    column->addWidget(m_detail);
}

void ScoreComponentRow::setScore(double kept, double of, double weight, const QString &detail)
{
    m_caption->setText(DashboardFigures::scoreRowCaption(kept, of, weight));
    m_bar->setProportion(kept, of);
    // The uncut text is kept so each resize elides from the full detail, not from an already
    // shortened one; the tooltip also shows it whole.
    m_detailText = detail;
    m_detail->setToolTip(detail);
    elideDetail();
}

void ScoreComponentRow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Run after the base handler so the elision uses the new width.
    elideDetail();
}

void ScoreComponentRow::elideDetail()
{
    // One line at most: the evidence is cut with an ellipsis where the cell ends.
    m_detail->setText(m_detail->fontMetrics().elidedText(m_detailText, Qt::ElideRight, std::max(width(), 1)));
}
