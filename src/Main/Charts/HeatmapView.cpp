/*
 * Shows a HeatmapLayout grid as rounded cells. setGrid walks each column from top to bottom, asks
 * the callback for each day inside the window, and stores a blank cell for the rest. Cell index i
 * therefore sits at column i / 7 and row i % 7. cellRect turns an index into its square, and
 * toolTipAt and paintEvent both rely on it.
 */
#include "Main/Charts/HeatmapView.h"

#include "App/Style/Theme.h"
#include "Main/Charts/ChartToolTip.h"

#include <QPainter>

HeatmapView::HeatmapView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("heatmap"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void HeatmapView::setGrid(const HeatmapLayout::Grid &grid, const std::function<Cell(const QDate &)> &cell)
{
    m_cells.clear();
    for (int column = 0; column < grid.weekStarts.size(); ++column) {
        for (int row = 0; row < 7; ++row) {
            const QDate day = grid.day(column, row);
            if (grid.drawn(day)) {
                Cell drawn = cell(day);
                // Day and drawn are set after the callback, so they match the grid whatever the
                // callback returned.
                drawn.day = day;
                drawn.drawn = true;
                m_cells.append(drawn);
            } else {
                m_cells.append(Cell{day, false, 0, QString()});
            }
        }
    }
    // The number of columns, and so the size hint, can change with the grid.
    updateGeometry();
    update();
}

QSize HeatmapView::sizeHint() const
{
    const int count = columns();
    // The size is one cell per column and row plus a gap between neighbours: 18 columns give 18
    // cells and 17 gaps across.
    return {count > 0 ? count * cellSize + (count - 1) * gap : 0, 7 * cellSize + 6 * gap};
}

QRectF HeatmapView::cellRect(int index) const
{
    const int column = index / 7;
    const int row = index % 7;
    return QRectF(column * (cellSize + gap), row * (cellSize + gap), cellSize, cellSize);
}

QString HeatmapView::toolTipAt(const QPoint &position) const
{
    // Gaps match no cell, and blank cells carry empty tooltips, so both hide the tooltip.
    for (int i = 0; i < m_cells.size(); ++i) {
        if (cellRect(i).contains(position))
            return m_cells[i].toolTip;
    }
    return {};
}

bool HeatmapView::event(QEvent *event)
{
    if (ChartToolTip::handle(event, this, [this](const QPoint &position) { return toolTipAt(position); }))
        return true;
    return QWidget::event(event);
}

void HeatmapView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QColor empty = Theme::chipFill().resolve(palette());
    const QColor lime = Theme::chartLime().resolve(palette());
    for (int i = 0; i < m_cells.size(); ++i) {
        const Cell &cell = m_cells[i];
        if (!cell.drawn)
            continue;
        QColor fill = lime;
        // Zero or negative opacity shows the empty chip fill instead of lime.
        if (cell.opacity > 0)
            fill.setAlphaF(float(cell.opacity));
        else
            fill = empty;
        painter.setBrush(fill);
        painter.drawRoundedRect(cellRect(i), 2.5, 2.5);
    }
}
