#include "Main/Dashboard/TextButton.h"

#include "App/Style/Symbols.h"

#include <QEvent>

TextButton::TextButton(const QString &text, const DynamicColor &color, QWidget *parent)
    : QToolButton(parent)
    , m_color(color)
{
    setText(text);
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    applyColor();
}

void TextButton::setTrailingSymbol(const QString &symbol)
{
    m_symbol = symbol;
    setLayoutDirection(Qt::RightToLeft); // the symbol after the text
    setIconSize(QSize(10, 10));
    applyColor();
}

void TextButton::changeEvent(QEvent *event)
{
    QToolButton::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyColor();
}

void TextButton::applyColor()
{
    const QColor wanted = m_color.resolve(palette());
    if (!m_symbol.isEmpty())
        setIcon(Symbols::icon(m_symbol, wanted));
    QPalette colours = palette();
    if (colours.color(QPalette::ButtonText) == wanted)
        return; // also ends the change event this causes
    colours.setColor(QPalette::ButtonText, wanted);
    colours.setColor(QPalette::WindowText, wanted);
    setPalette(colours);
}
