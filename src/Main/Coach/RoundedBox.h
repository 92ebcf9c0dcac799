#pragma once

#include "App/Style/Theme.h"

#include <QFrame>

#include <optional>

/// A rounded, filled area behind a group of the coach page's widgets, with an optional border
/// drawn inside its edge. The colours follow the window between light and dark.
class RoundedBox : public QFrame
{
    Q_OBJECT
public:
    explicit RoundedBox(QWidget *parent = nullptr);

    void setFill(const DynamicColor &fill, qreal opacity = 1.0);
    void setBorder(const DynamicColor &color, qreal width, qreal opacity = 1.0);
    void clearBorder();
    void setRadius(qreal radius);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<DynamicColor> m_fill;
    qreal m_fillOpacity = 1.0;
    std::optional<DynamicColor> m_border;
    qreal m_borderWidth = 1.0;
    qreal m_borderOpacity = 1.0;
    qreal m_radius = 12;
};
