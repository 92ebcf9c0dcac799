/*
 * For tooltip events, shows the callback's text at the pointer or hides the tooltip when that text
 * is empty, consuming the event either way; all other events return false.
 */
#include "Main/Charts/ChartToolTip.h"

#include <QHelpEvent>
#include <QToolTip>

namespace ChartToolTip {

bool handle(QEvent *event, QWidget *chart, const std::function<QString(const QPoint &)> &textAt)
{
    if (event->type() != QEvent::ToolTip)
        return false;
    auto *help = static_cast<QHelpEvent *>(event);
    const QString text = textAt(help->pos());
    if (text.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(help->globalPos(), text, chart);
    return true;
}

} // namespace ChartToolTip
