/*
 * A word-wrapped, mouse-selectable plain-text label that paints a faint rounded panel beneath its
 * text before the label draws the text itself, with a lime border at 40% opacity when built
 * outlined.
 */
#include "Main/History/HistoryTextBox.h"

#include "App/Style/Typography.h"
#include "Main/Widgets/RoundedPanel.h"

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
    // Margins keep the text off the panel's rounded edges.
    setContentsMargins(10, 10, 10, 10);
    setFont(Typography::font(TextStyle::callout));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    Typography::setTextColor(this, Typography::primaryText());
}

void HistoryTextBox::paintEvent(QPaintEvent *event)
{
    {
        QPainter painter(this);
        RoundedPanel::Look look;
        look.fill = Theme::subtleFill();
        look.radius = radius;
        if (m_outlined) {
            look.border = DynamicColor{Theme::lime(), Theme::lime()};
            look.borderOpacity = 0.4;
        }
        RoundedPanel::paint(painter, rect(), look, palette());
    }
    QLabel::paintEvent(event);
}
