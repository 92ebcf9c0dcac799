#pragma once

#include "App/Style/Theme.h"

#include <QLabel>

/// A short text on a filled capsule: the note chip of a card's title row and the trend chip of a
/// tile. The fill follows the widget's light or dark palette.
class CapsuleLabel : public QLabel
{
    Q_OBJECT
public:
    explicit CapsuleLabel(QWidget *parent = nullptr);

    /// The capsule's fill, drawn at `opacity`.
    void setFill(const DynamicColor &fill, qreal opacity = 1.0);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    DynamicColor m_fill;
    qreal m_opacity = 1.0;
};
