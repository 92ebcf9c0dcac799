#include "App/Style/LayoutRows.h"

#include <QLayout>
#include <QThread>
#include <QWidget>

namespace {

void discard(QWidget *widget)
{
    widget->hide();
    // Before the first event loop runs, a deferred delete would wait for ever: delete now. With a
    // loop running, the row may be the one whose click is being handled; let the loop delete it.
    if (QThread::currentThread()->loopLevel() == 0)
        delete widget;
    else
        widget->deleteLater();
}

} // namespace

namespace LayoutRows {

void clear(QLayout *layout)
{
    if (!layout)
        return;
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            discard(widget);
        } else if (QLayout *inner = item->layout()) {
            clear(inner);
            // The item is the nested layout itself.
            delete inner;
            continue;
        }
        delete item;
    }
}

void remove(QLayout *layout, QWidget *widget)
{
    if (!widget)
        return;
    if (layout)
        layout->removeWidget(widget);
    discard(widget);
}

} // namespace LayoutRows
