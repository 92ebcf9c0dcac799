/*
 * Draws a named symbol as a palette-coloured pixmap; the constructor, both setters and palette or
 * screen changes all go through render(), which rebuilds the pixmap, accessible name and property
 * together.
 */
#include "Main/Widgets/SymbolLabel.h"

#include "App/Style/Symbols.h"

#include <QEvent>

SymbolLabel::SymbolLabel(const QString &symbol, int pixelSize, const DynamicColor &color, QWidget *parent)
    : QLabel(parent)
    , m_symbol(symbol)
    , m_pixelSize(pixelSize)
    , m_color(color)
{
    setFixedSize(pixelSize, pixelSize);
    setAlignment(Qt::AlignCenter);
    render();
}

void SymbolLabel::setSymbol(const QString &symbol)
{
    m_symbol = symbol;
    render();
}

void SymbolLabel::setColor(const DynamicColor &color)
{
    m_color = color;
    render();
}

void SymbolLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    // A screen change can bring another pixel ratio, which render() reads to size the pixmap.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ScreenChangeInternal)
        render();
}

void SymbolLabel::render()
{
    setAccessibleName(m_symbol);
    setProperty("symbol", m_symbol);
    setPixmap(Symbols::pixmap(m_symbol, m_pixelSize, m_color.resolve(palette()), devicePixelRatioF()));
}
