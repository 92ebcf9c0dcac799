#include "Main/Window/WindowPlacement.h"

#include <algorithm>

namespace WindowPlacement {

namespace {

// The room the window itself has once its frame is inside the area.
QSize roomFor(const QRect &available, const QMargins &frame)
{
    return QSize(std::max(1, available.width() - frame.left() - frame.right()),
                 std::max(1, available.height() - frame.top() - frame.bottom()));
}

} // namespace

QSize minimumIn(const QRect &available, const QMargins &frame)
{
    return minimumSize.boundedTo(roomFor(available, frame));
}

QRect centred(const QRect &available, const QMargins &frame)
{
    QRect window(QPoint(0, 0), defaultSize.boundedTo(roomFor(available, frame)));
    // Centre the frame, not only the window, so the title bar's height is shared out evenly.
    QRect outer = window.marginsAdded(frame);
    outer.moveCenter(available.center());
    window.moveTopLeft(outer.topLeft() + QPoint(frame.left(), frame.top()));
    return fitted(window, available, frame);
}

QRect fitted(const QRect &window, const QRect &available, const QMargins &frame)
{
    const QSize room = roomFor(available, frame);
    const QSize size = window.size().boundedTo(room).expandedTo(minimumIn(available, frame));
    const int left = available.left() + frame.left();
    const int top = available.top() + frame.top();
    const int x = std::clamp(window.x(), left, left + room.width() - size.width());
    const int y = std::clamp(window.y(), top, top + room.height() - size.height());
    return QRect(QPoint(x, y), size);
}

} // namespace WindowPlacement
