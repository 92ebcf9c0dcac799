#pragma once

#include "Main/Widgets/CapsuleLabel.h"

/// The player bar's speed chip ("1×", "1.5×", "2×"): a capsule that reports clicks.
class SpeedChip : public CapsuleLabel
{
    Q_OBJECT
public:
    explicit SpeedChip(QWidget *parent = nullptr);

Q_SIGNALS:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};
