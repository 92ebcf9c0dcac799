#pragma once

#include <QWidget>

/// The key under a heatmap: "less", four lime squares from faint to full, "more".
class HeatmapLegend : public QWidget
{
    Q_OBJECT
public:
    explicit HeatmapLegend(QWidget *parent = nullptr);

    /// The opacities of the squares, faint to full.
    static const QList<double> &steps();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};
