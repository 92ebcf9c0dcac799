#pragma once

#include "App/Style/Theme.h"

#include <QWidget>

/// A thin capsule track with a coloured fill from the left: value per cent of the width, never
/// narrower than 6 pixels.
class ValueBar : public QWidget
{
    Q_OBJECT
public:
    ValueBar(int value, const DynamicColor &color, QWidget *parent = nullptr);

    int value() const { return m_value; }
    QSize sizeHint() const override { return {60, 5}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_value;
    DynamicColor m_color;
};
