#pragma once

#include "Main/Widgets/CapsuleLabel.h"

#include <QString>

#include <optional>

/// A change against the previous period as its caller wrote it: the arrow and the number are part
/// of `text`; `up` only chooses the colours.
struct Trend
{
    bool up = false;
    QString text;

    bool operator==(const Trend &) const = default;
};

/// The small capsule that shows a `Trend`: lime text on a faint lime capsule when up, secondary
/// text on the neutral chip fill when not. Without a trend it is hidden and takes no space.
class TrendChip : public CapsuleLabel
{
    Q_OBJECT
public:
    explicit TrendChip(QWidget *parent = nullptr);

    void setTrend(const std::optional<Trend> &trend);
    std::optional<Trend> trend() const { return m_trend; }

private:
    std::optional<Trend> m_trend;
};
