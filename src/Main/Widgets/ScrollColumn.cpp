/*
 * Sets up a scroll area that scrolls vertically only, over a transparent body widget whose column
 * layout has the caller's margins and spacing.
 */
#include "Main/Widgets/ScrollColumn.h"

#include <QVBoxLayout>

ScrollColumn::ScrollColumn(const QMargins &margins, int spacing, QWidget *parent)
    : QScrollArea(parent)
{
    // The body is resized to the viewport's width, so with the horizontal bar off the content fits
    // that width.
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The page's canvas shows through.
    viewport()->setAutoFillBackground(false);
    m_body = new QWidget(this);
    m_body->setAutoFillBackground(false);
    m_column = new QVBoxLayout(m_body);
    m_column->setContentsMargins(margins);
    m_column->setSpacing(spacing);
    setWidget(m_body);
}
