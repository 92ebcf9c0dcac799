/*
 * Builds one checkable button per CoachPeriod in an exclusive group and sends every click through
 * choose. choose keeps m_period, the checked button and the lime or quiet styling in step, and
 * emits periodChanged only when the period actually differs from the one held.
 */
#include "Main/Coach/PeriodPicker.h"

#include "App/Style/LimeButtonStyle.h"
#include "App/Style/QuietButtonStyle.h"
#include "Main/Coach/CoachTexts.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPushButton>

PeriodPicker::PeriodPicker(CoachPeriod period, QWidget *parent)
    : QWidget(parent)
    , m_period(period)
{
    setObjectName(QStringLiteral("periodPicker"));
    setAccessibleName(QStringLiteral("Period"));
    setFixedWidth(320);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    m_group = new QButtonGroup(this);
    m_group->setExclusive(true);
    for (CoachPeriod p : CoachPeriods::allCases()) {
        auto *b = new QPushButton(CoachTexts::periodLabel(p), this);
        b->setObjectName(QStringLiteral("period-") + CoachPeriods::rawValue(p));
        b->setCheckable(true);
        b->setChecked(p == period);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The period's int value is the button id, so idClicked maps straight back to a
        // CoachPeriod and segment can find a button from a period.
        m_group->addButton(b, int(p));
        row->addWidget(b);
    }
    connect(m_group, &QButtonGroup::idClicked, this, [this](int id) { choose(CoachPeriod(id)); });
    restyle();
}

QPushButton *PeriodPicker::segment(CoachPeriod period) const
{
    return qobject_cast<QPushButton *>(m_group->button(int(period)));
}

void PeriodPicker::choose(CoachPeriod period)
{
    // The button is checked before the early return, so a call with the current period still
    // leaves that segment checked and emits nothing.
    if (QPushButton *b = segment(period))
        b->setChecked(true);
    if (period == m_period)
        return;
    m_period = period;
    restyle();
    Q_EMIT periodChanged(period);
}

void PeriodPicker::restyle()
{
    for (CoachPeriod p : CoachPeriods::allCases()) {
        QPushButton *b = segment(p);
        // The chosen segment takes the lime style and every other segment the quiet one, restyled
        // all together after each change.
        if (p == m_period)
            LimeButtonStyle::apply(b);
        else
            QuietButtonStyle::apply(b);
    }
}
