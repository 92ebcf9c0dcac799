#include "App/Style/PillButtonStyle.h"

#include <QAbstractButton>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionButton>

#include <cmath>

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
    // A button that cannot be used must not look like one that can; a control out of use is
    // exempt from the contrast rules, so it may fade this far.
    if (!(button->state & State_Enabled))
        painter->setOpacity(disabledOpacity);
    else if (button->state & (State_Sunken | State_On))
        painter->setOpacity(pressedOpacity);
    // The fade alone marks a disabled button: its colours stay those of an enabled one.
    QPalette colours = button->palette;
    colours.setCurrentColorGroup(QPalette::Active);
    const QRectF r = QRectF(button->rect);
    const qreal radius = r.height() / 2;
    QPainterPath capsule;
    capsule.addRoundedRect(r, radius, radius);
    painter->fillPath(capsule, fill(colours));
    QFont font = widget ? widget->font() : painter->font();
    font.setPixelSize(12);
    font.setWeight(QFont::Weight(fontWeight()));
    painter->setFont(font);

    // Icon and text side by side, centred as one.
    const bool hasIcon = !button->icon.isNull() && button->iconSize.isValid();
    const int textWidth = button->text.isEmpty() ? 0 : QFontMetrics(font).horizontalAdvance(button->text);
    const int iconWidth = hasIcon ? button->iconSize.width() : 0;
    const int gap = hasIcon && textWidth > 0 ? iconSpacing : 0;
    qreal x = r.center().x() - (iconWidth + gap + textWidth) / 2.0;
    if (hasIcon) {
        const qreal dpr = widget ? widget->devicePixelRatioF() : painter->device()->devicePixelRatioF();
        const QPixmap pixmap = button->icon.pixmap(button->iconSize, dpr);
        const QSizeF drawn = QSizeF(pixmap.size()) / pixmap.devicePixelRatio();
        painter->drawPixmap(QPointF(std::round(x), std::round(r.center().y() - drawn.height() / 2)), pixmap);
        x += iconWidth + gap;
    }
    if (textWidth > 0) {
        painter->setPen(textColor(colours));
        painter->drawText(QRectF(x, r.top(), textWidth + 1, r.height()),
                          Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, button->text);
    }
    painter->restore();
}
