/*
 * Defines the shared colours, each built once in a function-local static on its first call, and
 * the rules that decide between light and dark. A DynamicColor keeps one light and one dark value.
 * Its palette overload asks isDark, which reads the lightness of the window colour. fieldFill
 * flattens a translucent chip or card colour over the canvas into one opaque colour.
 * appearanceIsDark turns the user's appearance mode into the same yes-or-no answer, and asks the
 * desktop only for the system mode.
 */
#include "App/Style/Theme.h"

#include "Platform/DesktopAppearance.h"

#include <QPalette>

namespace {

// Components are fractions from 0 to 1 and are narrowed to float for fromRgbF; alpha defaults to
// opaque.
QColor rgb(double r, double g, double b, double a = 1.0)
{
    return QColor::fromRgbF(float(r), float(g), float(b), float(a));
}

QColor rgb255(int r, int g, int b)
{
    return QColor(r, g, b);
}

QColor white(double alpha)
{
    return rgb(1, 1, 1, alpha);
}

QColor black(double alpha)
{
    return rgb(0, 0, 0, alpha);
}

} // namespace

QColor DynamicColor::resolve(const QPalette &palette) const
{
    return resolve(Theme::isDark(palette));
}

namespace Theme {

const QColor &lime()
{
    static const QColor c = rgb(0.78, 0.95, 0.2);
    return c;
}

const QColor &purple()
{
    static const QColor c = rgb(0.8, 0.72, 0.97);
    return c;
}

const QColor &ink()
{
    static const QColor c = rgb(0.1, 0.1, 0.11);
    return c;
}

const QList<QColor> &topicPalette()
{
    // Entries 0 and 1 are also the dark values of chartPurple and chartLime, so reordering this
    // list recolours those charts too.
    static const QList<QColor> colours{rgb255(132, 104, 224), rgb255(126, 156, 18), rgb255(192, 91, 140),
                                       rgb255(46, 143, 209),  rgb255(181, 101, 47), rgb255(46, 158, 143)};
    return colours;
}

const DynamicColor &canvas()
{
    static const DynamicColor c{rgb(0.945, 0.95, 0.96), rgb(0.075, 0.08, 0.095)};
    return c;
}

const DynamicColor &sidebarFill()
{
    static const DynamicColor c{rgb(0.9, 0.91, 0.93), rgb(0.055, 0.06, 0.072)};
    return c;
}

const DynamicColor &cardFill()
{
    static const DynamicColor c{white(1), white(0.045)};
    return c;
}

const DynamicColor &cardStroke()
{
    static const DynamicColor c{black(0.09), white(0.06)};
    return c;
}

const DynamicColor &chipFill()
{
    static const DynamicColor c{black(0.06), white(0.08)};
    return c;
}

const DynamicColor &subtleFill()
{
    static const DynamicColor c{black(0.045), white(0.05)};
    return c;
}

const DynamicColor &gridLine()
{
    static const DynamicColor c{black(0.1), white(0.08)};
    return c;
}

const DynamicColor &waveIdle()
{
    static const DynamicColor c{black(0.22), white(0.22)};
    return c;
}

const DynamicColor &chartLime()
{
    static const DynamicColor c{rgb255(110, 139, 0), topicPalette().at(1)};
    return c;
}

const DynamicColor &chartPurple()
{
    static const DynamicColor c{rgb255(124, 92, 214), topicPalette().at(0)};
    return c;
}

const DynamicColor &accentText()
{
    static const DynamicColor c{rgb255(88, 112, 0), lime()};
    return c;
}

const DynamicColor &switchOffTrack()
{
    static const DynamicColor c{black(0.45), white(0.08)};
    return c;
}

bool isDark(const QPalette &palette)
{
    // QColor lightness runs from 0 to 255, so a window at exactly 128 counts as light.
    return palette.color(QPalette::Window).lightness() < 128;
}

QColor fieldFill(bool isDark)
{
    const QColor canvasColor = canvas().resolve(isDark);
    // In light the card colour is opaque white (alpha 1), so the blend below gives plain white; in
    // dark the chip is white at alpha 0.08 over the dark canvas.
    const QColor chip = isDark ? chipFill().dark : cardFill().light;
    const float a = chip.alphaF();
    // Source-over blend with an opaque result: each channel is canvas × (1 − a) + chip × a. Dark
    // red, for example: 0.075 × 0.92 + 1 × 0.08 = 0.149.
    return QColor::fromRgbF(canvasColor.redF() * (1 - a) + chip.redF() * a,
                            canvasColor.greenF() * (1 - a) + chip.greenF() * a,
                            canvasColor.blueF() * (1 - a) + chip.blueF() * a);
}

} // namespace Theme

bool appearanceIsDark(AppearanceMode mode, const DesktopAppearance *desktop)
{
    switch (mode) {
    case AppearanceMode::light: return false;
    case AppearanceMode::dark: return true;
    // A null desktop, or one that does not prefer dark, makes the system mode draw light.
    case AppearanceMode::system: return desktop && desktop->prefersDark();
    }
    // Reached only for a value outside the three listed modes, which then draws dark.
    return true;
}
