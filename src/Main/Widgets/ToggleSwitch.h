#pragma once

#include <QCheckBox>

/// An on/off switch: a check box drawn as a capsule track with a round knob, lime when on. It is a
/// QCheckBox, so it binds to a boolean setting like one (SettingBinding) and keeps its semantics
/// for accessibility.
class ToggleSwitch : public QCheckBox
{
    Q_OBJECT
public:
    explicit ToggleSwitch(QWidget *parent = nullptr);

    QSize sizeHint() const override { return {trackWidth, trackHeight}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

    static constexpr int trackWidth = 34;
    static constexpr int trackHeight = 20;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override { return rect().contains(pos); }
};
