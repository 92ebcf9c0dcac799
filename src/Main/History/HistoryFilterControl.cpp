/*
 * Lays out one segment per filter in `allCases` order inside an exclusive button group, so
 * checking one unchecks the others. It paints its own rounded background. The current filter lives
 * in `m_filter`; segment toggles update it and emit `filterChosen`.
 */
#include "Main/History/HistoryFilterControl.h"

#include "App/Style/Theme.h"
#include "Main/History/HistoryFilterSegment.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPainter>

HistoryFilterControl::HistoryFilterControl(QWidget *parent)
    : QWidget(parent)
    , m_group(new QButtonGroup(this))
{
    setObjectName(QStringLiteral("historyFilter"));
    setFixedWidth(controlWidth);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(2);
    m_group->setExclusive(true);
    for (HistoryFilter filter : HistoryFilters::allCases()) {
        auto *segment = new HistoryFilterSegment(HistoryFilters::label(filter), this);
        segment->setObjectName(QStringLiteral("filter-") + HistoryFilters::rawValue(filter));
        segment->setChecked(filter == m_filter);
        m_group->addButton(segment);
        m_segments.insert(filter, segment);
        row->addWidget(segment);
        connect(segment, &QAbstractButton::toggled, this, [this, filter](bool on) {
            // Ignores the unchecking half of each switch and a re-check of the current segment, so
            // `filterChosen` fires once per actual change.
            if (!on || filter == m_filter)
                return;
            m_filter = filter;
            Q_EMIT filterChosen(filter);
        });
    }
}

void HistoryFilterControl::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::chipFill().resolve(palette()));
    painter.drawRoundedRect(QRectF(rect()), 8, 8);
}
