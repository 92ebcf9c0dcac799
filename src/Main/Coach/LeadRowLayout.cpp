/*
 * Lays out two items, the first as a lead and the second as a body, and decides at each width
 * whether they share a line. sideBySide compares the room left after the lead and the spacing with
 * bodyWidthBeside. heightForWidth, sizeHint and setGeometry all rely on that one test, so the
 * height reported for a width matches how the items are then placed. setGeometry places only the
 * first two items.
 */
#include "Main/Coach/LeadRowLayout.h"

#include <QWidget>

#include <algorithm>
#include <utility>

LeadRowLayout::LeadRowLayout(QWidget *parent, int horizontalSpacing, int verticalSpacing)
    : ItemListLayout(parent, horizontalSpacing, verticalSpacing)
{
}

void LeadRowLayout::setBodyWidthBeside(std::function<int()> width)
{
    m_bodyWidthBeside = std::move(width);
    // Invalidating makes the next layout pass ask the new function instead of reusing sizes worked
    // out with the old one.
    invalidate();
}

int LeadRowLayout::bodyWidthBeside() const
{
    if (m_bodyWidthBeside)
        return m_bodyWidthBeside();
    // Without a callback the body's own preferred width is the threshold; with no body the body
    // needs no width at all.
    return body() ? body()->sizeHint().width() : 0;
}

bool LeadRowLayout::sideBySide(int width) const
{
    const QMargins m = contentsMargins();
    // The width passed in is the outer width, margins included, so callers holding an inner width
    // add the margins back first, as innerHeight does.
    const int inner = width - m.left() - m.right();
    const int leadWidth = lead() ? lead()->sizeHint().width() : 0;
    return inner - leadWidth - m_horizontal >= bodyWidthBeside();
}

int LeadRowLayout::heightAt(const QLayoutItem *item, int width)
{
    if (!item || item->isEmpty())
        return 0;
    // Items that wrap report their height for the given width, others their preferred height;
    // either way the minimum height is the floor.
    const int h = item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height();
    return std::max(h, item->minimumSize().height());
}

int LeadRowLayout::innerHeight(int width) const
{
    const int leadHeight = lead() && !lead()->isEmpty() ? lead()->sizeHint().height() : 0;
    if (!body() || body()->isEmpty())
        return leadHeight;
    const QMargins m = contentsMargins();
    if (sideBySide(width + m.left() + m.right())) {
        const int leadWidth = lead() ? lead()->sizeHint().width() : 0;
        // Side by side, the row is as tall as the taller part, with the body measured at the width
        // left beside the lead. Example: an inner width of 400, a lead of 108 and spacing of 10
        // leave 282 for the body.
        return std::max(leadHeight, heightAt(body(), width - leadWidth - m_horizontal));
    }
    // Stacked: the lead, then the vertical spacing, then the body at the full inner width.
    return leadHeight + m_vertical + heightAt(body(), width);
}

int LeadRowLayout::heightForWidth(int width) const
{
    const QMargins m = contentsMargins();
    return innerHeight(width - m.left() - m.right()) + m.top() + m.bottom();
}

QSize LeadRowLayout::sizeHint() const
{
    const QMargins m = contentsMargins();
    const int leadWidth = lead() ? lead()->sizeHint().width() : 0;
    // The preferred width is just enough to keep both parts on one line, so innerHeight at that
    // width takes the side-by-side branch.
    const int inner = leadWidth + m_horizontal + bodyWidthBeside();
    return {inner + m.left() + m.right(), innerHeight(inner) + m.top() + m.bottom()};
}

QSize LeadRowLayout::minimumSize() const
{
    const QMargins m = contentsMargins();
    const int leadWidth = lead() ? lead()->minimumSize().width() : 0;
    const int bodyWidth = body() ? body()->minimumSize().width() : 0;
    // The height follows the width; the one at the preferred width stands for it here, since the
    // height at the narrowest width would hold the whole page that tall.
    return {std::max(leadWidth, bodyWidth) + m.left() + m.right(), sizeHint().height()};
}

void LeadRowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    const QRect inner = rect.marginsRemoved(contentsMargins());
    // The lead is never wider than the inner rect, but it keeps its preferred height even when the
    // rect is shorter.
    const int leadWidth = lead() ? std::min(lead()->sizeHint().width(), inner.width()) : 0;
    const int leadHeight = lead() ? lead()->sizeHint().height() : 0;
    if (!body() || body()->isEmpty()) {
        if (lead())
            lead()->setGeometry(QRect(inner.left(), inner.top(), leadWidth, leadHeight));
        return;
    }
    if (sideBySide(rect.width())) {
        // Both parts centred on the line.
        const int bodyWidth = inner.width() - leadWidth - m_horizontal;
        // The body height is capped at the rect's height, so centring never pushes it above the
        // top edge.
        const int bodyHeight = std::min(heightAt(body(), bodyWidth), inner.height());
        if (lead())
            lead()->setGeometry(
                QRect(inner.left(), inner.top() + (inner.height() - leadHeight) / 2, leadWidth, leadHeight));
        body()->setGeometry(QRect(inner.left() + leadWidth + m_horizontal,
                                  inner.top() + (inner.height() - bodyHeight) / 2, bodyWidth, bodyHeight));
        return;
    }
    if (lead())
        lead()->setGeometry(QRect(inner.left(), inner.top(), leadWidth, leadHeight));
    const int top = inner.top() + leadHeight + m_vertical;
    // Stacked, the body takes all the height left under the lead. The + 1 is there because
    // QRect::bottom is the last row inside the rect, and max keeps the height from going negative
    // when the rect is too short.
    body()->setGeometry(QRect(inner.left(), top, inner.width(), std::max(0, inner.bottom() + 1 - top)));
}
