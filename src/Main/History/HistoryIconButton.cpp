#include "Main/History/HistoryIconButton.h"

#include "App/Style/Symbols.h"

#include <QPainter>

namespace {
constexpr int margin = 3; // a little room around small symbols, so they are easy to hit
}

HistoryIconButton::HistoryIconButton(const QString &symbol, int pixelSize, const DynamicColor &color, QWidget *parent)
    : QAbstractButton(parent)
    , m_pixelSize(pixelSize)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setFixedSize(sizeHint());
    setSymbol(symbol, color);
}

void HistoryIconButton::setSymbol(const QString &symbol, const DynamicColor &color)
{
    if (symbol == m_symbol && color.light == m_color.light && color.dark == m_color.dark)
        return;
    m_symbol = symbol;
    m_color = color;
    setAccessibleName(symbol);
    // Painted here, not by a label: say which and where, so the page audit measures it.
    setProperty("symbol", symbol);
    setProperty("symbolRect", QRect(margin, margin, m_pixelSize, m_pixelSize));
    update();
}

QSize HistoryIconButton::sizeHint() const
{
    return {m_pixelSize + 2 * margin, m_pixelSize + 2 * margin};
}

void HistoryIconButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (isDown())
        painter.setOpacity(0.75);
    const QPixmap pixmap = Symbols::pixmap(m_symbol, m_pixelSize, m_color.resolve(palette()), devicePixelRatioF());
    const QRect target((width() - m_pixelSize) / 2, (height() - m_pixelSize) / 2, m_pixelSize, m_pixelSize);
    painter.drawPixmap(target, pixmap);
}
