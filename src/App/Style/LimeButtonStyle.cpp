/*
 * Supplies the lime look's fill, text colour and weight; PillButtonStyle does all the drawing.
 */
#include "App/Style/LimeButtonStyle.h"

#include "App/Style/Theme.h"

#include <QAbstractButton>
#include <QApplication>

void LimeButtonStyle::apply(QAbstractButton *button)
{
    // Built on the first call and parented to qApp, so it goes with the application.
    static LimeButtonStyle *style = [] {
        auto *s = new LimeButtonStyle;
        s->setParent(qApp);
        return s;
    }();
    style->applyTo(button);
}

QColor LimeButtonStyle::fill(const QPalette &) const
{
    // The palette is ignored: the same colours in light and dark.
    return Theme::lime();
}

QColor LimeButtonStyle::textColor(const QPalette &) const
{
    return Theme::ink();
}

int LimeButtonStyle::fontWeight() const
{
    return QFont::DemiBold;
}
