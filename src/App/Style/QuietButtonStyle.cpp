/*
 * Supplies the quiet look's colours and weight, both derived from the button's palette;
 * PillButtonStyle draws.
 */
#include "App/Style/QuietButtonStyle.h"

#include <QAbstractButton>
#include <QApplication>

void QuietButtonStyle::apply(QAbstractButton *button)
{
    static QuietButtonStyle *style = [] {
        auto *s = new QuietButtonStyle;
        s->setParent(qApp);
        return s;
    }();
    style->applyTo(button);
}

QColor QuietButtonStyle::fill(const QPalette &palette) const
{
    QColor c = palette.color(QPalette::ButtonText);
    // Scales the alpha by 0.06: opaque text, alpha 1.0, gives a fill at alpha 0.06.
    c.setAlphaF(c.alphaF() * 0.1f * 0.6f);
    return c;
}

QColor QuietButtonStyle::textColor(const QPalette &palette) const
{
    // Taken from the palette, so it follows the light or dark appearance.
    return palette.color(QPalette::ButtonText);
}

int QuietButtonStyle::fontWeight() const
{
    return QFont::Medium;
}
