#pragma once

#include "Main/Charts/HeatmapLayout.h"

#include <QMap>
#include <QString>
#include <QWidget>

#include <functional>

/// Days as small squares in week columns, shaded by how much happened on each: a day without
/// anything in the neutral chip fill, the others in lime at the opacity the caller chooses.
/// Hovering a day shows its tooltip; days outside the window are blank space.
class HeatmapView : public QWidget
{
    Q_OBJECT
public:
    struct Cell
    {
        QDate day;
        /// False for the blank space before the window's first day and after its last.
        bool drawn = false;
        /// 0: the neutral fill.
        double opacity = 0;
        QString toolTip;
    };

    explicit HeatmapView(QWidget *parent = nullptr);

    /// Lays out `grid`; `cell` gives each drawn day its opacity and tooltip.
    void setGrid(const HeatmapLayout::Grid &grid, const std::function<Cell(const QDate &)> &cell);
    /// Every cell, column by column, top to bottom.
    QList<Cell> cells() const { return m_cells; }
    int columns() const { return int(m_cells.size() / 7); }
    QString toolTipAt(const QPoint &position) const;

    static constexpr int cellSize = 12;
    static constexpr int gap = 3;

    QSize sizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QRectF cellRect(int index) const;

    QList<Cell> m_cells;
};
