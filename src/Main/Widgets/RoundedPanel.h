#pragma once

#include "App/Style/Theme.h"

#include <QFrame>

#include <optional>

class QPainter;

/// A rounded, filled area behind a group of widgets, with an optional border drawn inside its
/// edge: the subtle-fill rows and boxes of the pages and sheets, the faint lime chips. Colours are
/// resolved when painting, so the panel follows its window between light and dark.
class RoundedPanel : public QFrame
{
    Q_OBJECT
public:
    struct Look
    {
        std::optional<DynamicColor> fill;
        qreal fillOpacity = 1.0;
        std::optional<DynamicColor> border;
        qreal borderWidth = 1.0;
        qreal borderOpacity = 1.0;
        qreal radius = 12;
    };

    explicit RoundedPanel(QWidget *parent = nullptr);
    /// A panel on `fill` with corners of `radius`.
    RoundedPanel(const DynamicColor &fill, qreal radius, QWidget *parent = nullptr);

    void setFill(const DynamicColor &fill, qreal opacity = 1.0);
    void setBorder(const DynamicColor &color, qreal width, qreal opacity = 1.0);
    void clearBorder();
    void setRadius(qreal radius);
    const Look &look() const { return m_look; }

    /// Paints `look` over `area`; for widgets that draw the panel under content of their own.
    static void paint(QPainter &painter, const QRect &area, const Look &look, const QPalette &palette);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Look m_look;
};
