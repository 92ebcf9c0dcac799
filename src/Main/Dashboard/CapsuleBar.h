#pragma once

#include "App/Style/Theme.h"

#include <QWidget>

#include <optional>

/// A thin proportional bar: a capsule from the left whose width is `value` ÷ `whole` of the
/// widget, never narrower than a minimum, optionally over a full-width track.
class CapsuleBar : public QWidget
{
    Q_OBJECT
public:
    CapsuleBar(const DynamicColor &fill, double minimumWidth, int height, QWidget *parent = nullptr);

    void setTrack(const DynamicColor &track);
    void setProportion(double value, double whole);
    /// The capsule's width at the current size.
    double barWidth() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    DynamicColor m_fill;
    std::optional<DynamicColor> m_track;
    double m_minimum;
    double m_value = 0;
    double m_whole = 0;
};
