/*
 * Sizes and paints a tool button's text and an optional trailing symbol itself, in a DynamicColor
 * resolved against the palette at each paint. sizeHint and paintEvent use the same padding, gap
 * and symbol size, so the painted content fits the size asked for; setTrailingSymbol changes that
 * size and so calls updateGeometry.
 */
#include "Main/Dashboard/TextButton.h"

#include "App/Style/Symbols.h"

#include <QPainter>
#include <QStyleOptionFocusRect>

namespace {
// Around the text: enough for a focus frame, little enough to sit in a card's heading row.
constexpr int padX = 3;
constexpr int padY = 2;
} // namespace

TextButton::TextButton(const QString &text, const DynamicColor &color, QWidget *parent)
    : QToolButton(parent)
    , m_color(color)
{
    setText(text);
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
}

void TextButton::setTrailingSymbol(const QString &symbol)
{
    m_symbol = symbol;
    updateGeometry();
    update();
}

QSize TextButton::sizeHint() const
{
    const QFontMetrics metrics = fontMetrics();
    int width = metrics.horizontalAdvance(text());
    if (!m_symbol.isEmpty())
        width += symbolGap + symbolSize;
    // Text 40 px wide with a symbol gives 40 + 4 + 10 + 6 = 60 px; the height fits the taller of a
    // text line and the symbol.
    return {width + 2 * padX, std::max(metrics.height(), symbolSize) + 2 * padY};
}

QSize TextButton::minimumSizeHint() const
{
    // Layouts are given the full size as the minimum too.
    return sizeHint();
}

void TextButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Pressed, the whole button dims a little, as a plain link does.
    if (isDown())
        painter.setOpacity(0.75);
    const QColor color = m_color.resolve(palette());
    const QFontMetrics metrics = fontMetrics();
    const QRect inner = rect().adjusted(padX, padY, -padX, -padY);
    const int textWidth = metrics.horizontalAdvance(text());
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    // The symbol follows the text in reading order.
    QRect textRect(inner.left(), inner.top(), std::min(textWidth, inner.width()), inner.height());
    // Placed after the text for left-to-right; right-to-left moves the text to the right edge and
    // the symbol to its left.
    QRect symbolRect(textRect.right() + 1 + symbolGap, inner.center().y() - symbolSize / 2, symbolSize, symbolSize);
    if (rightToLeft) {
        textRect.moveRight(inner.right());
        symbolRect.moveRight(textRect.left() - 1 - symbolGap);
    }
    painter.setPen(color);
    painter.setFont(font());
    // Text wider than the inner rect is elided, so the symbol keeps its place.
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                     metrics.elidedText(text(), Qt::ElideRight, textRect.width()));
    if (!m_symbol.isEmpty())
        painter.drawPixmap(symbolRect, Symbols::pixmap(m_symbol, symbolSize, color, devicePixelRatioF()));
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        // The focus frame spans the whole button, using the padding around the text.
        focus.rect = rect();
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
}
