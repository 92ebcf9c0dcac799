#pragma once

#include "App/Style/Theme.h"

#include <QLabel>

/// One of our symbols at a fixed size in a colour that follows the widget's light or dark palette,
/// redrawn whenever the palette or the screen's pixel ratio changes. The symbol's name is also the
/// label's accessible name and its property "symbol", so a test can find it and the page audit
/// measures it. A symbol that carries meaning takes a colour that stands out 3:1 from what is
/// behind it (for the accent, `Theme::accentText()`).
class SymbolLabel : public QLabel
{
    Q_OBJECT
public:
    SymbolLabel(const QString &symbol, int pixelSize, const DynamicColor &color, QWidget *parent = nullptr);

    QString symbol() const { return m_symbol; }
    void setSymbol(const QString &symbol);
    void setColor(const DynamicColor &color);

protected:
    void changeEvent(QEvent *event) override;

private:
    void render();

    QString m_symbol;
    int m_pixelSize;
    DynamicColor m_color;
};
