#pragma once

#include <QString>

#include <functional>

class QEvent;
class QPoint;
class QWidget;

namespace ChartToolTip {

/// Answers a tooltip event over `chart` with the text `textAt` gives for the pointer's place,
/// and hides the tooltip where that text is empty (between bars, outside the cells). True when
/// `event` was a tooltip event and has been answered.
bool handle(QEvent *event, QWidget *chart, const std::function<QString(const QPoint &)> &textAt);

} // namespace ChartToolTip
