/*
 * Places a widget's items in a grid of equal-width columns and wraps them onto further lines.
 * columnsAt picks how many columns fit from the widest minimum width. arrange walks the items line
 * by line and either only measures them or also places them. heightForWidth, sizeHint and
 * setGeometry all go through arrange, so the measured height and the placed layout agree. Items in
 * the base class's m_items that report empty take no cell.
 */
#include "Main/Coach/ColumnsLayout.h"

#include <QWidget>

#include <algorithm>

ColumnsLayout::ColumnsLayout(QWidget *parent, int horizontalSpacing, int verticalSpacing)
    : ItemListLayout(parent, horizontalSpacing, verticalSpacing)
{
}

QList<QLayoutItem *> ColumnsLayout::visibleItems() const
{
    // Qt reports a hidden widget's item as empty, so it takes no column and does not count towards
    // the widest minimum.
    QList<QLayoutItem *> items;
    for (QLayoutItem *item : m_items) {
        if (!item->isEmpty())
            items.append(item);
    }
    return items;
}

int ColumnsLayout::widestMinimum() const
{
    int widest = 0;
    for (const QLayoutItem *item : visibleItems())
        widest = std::max(widest, item->minimumSize().width());
    return widest;
}

int ColumnsLayout::columnsAt(int width) const
{
    const QMargins m = contentsMargins();
    const int inner = width - m.left() - m.right();
    const int minimum = widestMinimum();
    // With no visible items the count is held at 1, so the result is 1 and the divisions below
    // never divide by zero.
    const int count = std::max(1, int(visibleItems().size()));
    int fitting = count;
    // Removes one column at a time until that many cells at the widest minimum, plus the gaps
    // between them, fit the inner width. One column always stays, even when it is narrower than
    // the minimum.
    while (fitting > 1 && inner - (fitting - 1) * m_horizontal < fitting * minimum)
        --fitting;
    // The lines that wrapping needs, filled evenly: four cells that do not fit as one line make
    // two lines of two, not three and one.
    const int lines = (count + fitting - 1) / fitting;
    // For example, five cells of which three fit make two lines and three columns, so the second
    // line holds two cells in the first two columns.
    return (count + lines - 1) / lines;
}

int ColumnsLayout::arrange(const QRect &rect, bool apply) const
{
    const QList<QLayoutItem *> items = visibleItems();
    if (items.isEmpty())
        return 0;
    const QMargins m = contentsMargins();
    // columnsAt takes an outer width and removes the margins itself, so they are added back to
    // this inner rect first.
    const int columns = columnsAt(rect.width() + m.left() + m.right());
    const int shared = rect.width() - (columns - 1) * m_horizontal;
    // Column c spans [left(c), left(c + 1) - spacing): the odd pixels spread over the columns.
    const auto left = [&](int c) { return rect.left() + c * m_horizontal + shared * c / columns; };
    int top = rect.top();
    for (qsizetype first = 0; first < items.size(); first += columns) {
        const qsizetype last = std::min(items.size(), first + columns);
        int lineHeight = 0;
        for (qsizetype i = first; i < last; ++i) {
            const int c = int(i - first);
            // A cell's width is the difference between neighbouring left edges minus the gap. For
            // example, 301 shared pixels over 3 columns give widths 100, 100 and 101.
            const int w = left(c + 1) - m_horizontal - left(c);
            const QLayoutItem *item = items.at(i);
            const int h = item->hasHeightForWidth() ? item->heightForWidth(w) : item->sizeHint().height();
            // The line takes the tallest cell's height at its column width, and never less than
            // any cell's minimum height.
            lineHeight = std::max({lineHeight, h, item->minimumSize().height()});
        }
        if (apply) {
            for (qsizetype i = first; i < last; ++i) {
                const int c = int(i - first);
                items.at(i)->setGeometry(QRect(left(c), top, left(c + 1) - m_horizontal - left(c), lineHeight));
            }
        }
        // Spacing is added only between lines, so the height returned ends at the bottom of the
        // last line.
        top += lineHeight + (last < items.size() ? m_vertical : 0);
    }
    return top - rect.top();
}

int ColumnsLayout::heightForWidth(int width) const
{
    const QMargins m = contentsMargins();
    // Measures only, with apply false, over the inner width. The margins are then added back to
    // the height.
    return arrange(QRect(0, 0, width - m.left() - m.right(), 0), false) + m.top() + m.bottom();
}

QSize ColumnsLayout::minimumSize() const
{
    // The height follows the width; the one at the preferred width stands for it here, since the
    // height at the narrowest width would hold the whole page that tall.
    const QMargins m = contentsMargins();
    return {widestMinimum() + m.left() + m.right(), sizeHint().height()};
}

QSize ColumnsLayout::sizeHint() const
{
    const QList<QLayoutItem *> items = visibleItems();
    int widest = 0;
    for (const QLayoutItem *item : items)
        widest = std::max(widest, item->sizeHint().width());
    const QMargins m = contentsMargins();
    const int n = int(items.size());
    // The preferred width puts every visible cell on one line at the widest preferred width. With
    // no items it is just the margins.
    const int width = n * widest + std::max(0, n - 1) * m_horizontal + m.left() + m.right();
    return {width, heightForWidth(width)};
}

void ColumnsLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    // arrange expects the inner rect, so the margins are removed here rather than inside arrange.
    arrange(rect.marginsRemoved(contentsMargins()), true);
}
