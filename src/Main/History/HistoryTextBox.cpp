#include "Main/History/HistoryTextBox.h"

#include "App/Style/Typography.h"

#include <QPainter>

namespace {
constexpr qreal radius = 10;
}

HistoryTextBox::HistoryTextBox(bool outlined, QWidget *parent)
    : QLabel(parent)
    , m_outlined(outlined)
{
    setWordWrap(true);
    setTextFormat(Qt::PlainText);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setContentsMargins(10, 10, 10, 10);
    setFont(Typography::font(TextStyle::callout));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    Typography::setTextColor(this, Typography::primaryText());
}

void HistoryTextBox::paintEvent(QPaintEvent *event)
{
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::subtleFill().resolve(palette()));
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.drawRoundedRect(box, radius, radius);
        if (m_outlined) {
            QColor border = Theme::lime();
            border.setAlphaF(0.4f);
            painter.setPen(QPen(border, 1));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(box, radius, radius);
        }
    }
    QLabel::paintEvent(event);
}
