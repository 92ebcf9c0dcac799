#include "App/Style/PillButtonStyle.h"

#include <QAbstractButton>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionButton>

void PillButtonStyle::applyTo(QAbstractButton *button)
{
    button->setStyle(this);
    polish(button);
}

void PillButtonStyle::polish(QWidget *widget)
{
    QProxyStyle::polish(widget);
    QFont font = widget->font();
    font.setPixelSize(12);
    font.setWeight(QFont::Weight(fontWeight()));
    widget->setFont(font);
}

QSize PillButtonStyle::sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                                        const QWidget *widget) const
{
    if (type != CT_PushButton)
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    // `size` is the label's own size.
    return QSize(size.width() + 2 * horizontalPadding, size.height() + 2 * verticalPadding);
}

void PillButtonStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                                  const QWidget *widget) const
{
    if (element != CE_PushButton) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option);
    if (!button)
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (button->state & (State_Sunken | State_On))
        painter->setOpacity(pressedOpacity);
    const QRectF r = QRectF(button->rect);
    const qreal radius = r.height() / 2;
    QPainterPath capsule;
    capsule.addRoundedRect(r, radius, radius);
    painter->fillPath(capsule, fill(button->palette));
    QFont font = widget ? widget->font() : painter->font();
    font.setPixelSize(12);
    font.setWeight(QFont::Weight(fontWeight()));
    painter->setFont(font);
    painter->setPen(textColor(button->palette));
    painter->drawText(r, Qt::AlignCenter | Qt::TextSingleLine, button->text);
    painter->restore();
}
