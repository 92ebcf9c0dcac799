#pragma once

#include "App/Base/AppearanceMode.h"

#include <QColor>
#include <QList>

class DesktopAppearance;
class QPalette;

/// A colour with one value for light surroundings and one for dark, chosen each time it is drawn.
struct DynamicColor
{
    QColor light;
    QColor dark;

    QColor resolve(bool isDark) const { return isDark ? dark : light; }
    /// The value for a widget drawn with `palette` (dark when its window colour is dark).
    QColor resolve(const QPalette &palette) const;
};

/// The shared colour vocabulary: a lime accent, a purple second accent, near-black ink on lime and
/// surface colours that follow light or dark. Built once on first use; safe to read from any thread.
namespace Theme {

const QColor &lime();
const QColor &purple();
const QColor &ink();
/// Six colours for topics; the topic at position i takes entry i modulo 6.
const QList<QColor> &topicPalette();

const DynamicColor &canvas();
const DynamicColor &sidebarFill();
const DynamicColor &cardFill();
const DynamicColor &cardStroke();
const DynamicColor &chipFill();
const DynamicColor &subtleFill();
const DynamicColor &gridLine();
const DynamicColor &waveIdle();
const DynamicColor &chartLime();
const DynamicColor &chartPurple();

/// The opaque face of buttons and pickers on the canvas: the chip colour (dark) or card colour
/// (light) laid over the canvas, as the style draws those controls without transparency.
QColor fieldFill(bool isDark);

/// The accent as text, as a symbol that carries meaning or as a thin line on the page's light
/// surfaces: lime itself in dark; in light a deep olive of the same hue, as lime on white cannot be
/// read (about 1.3:1) and vanishes on the faint lime tiles (about 1.1:1). Fills stay lime.
const DynamicColor &accentText();

/// The track of a switch that is off: in light dark enough that the white knob stands out
/// from it (3:1) and it stands out from the card.
const DynamicColor &switchOffTrack();

/// Whether a palette is a dark one: its window colour is darker than middle grey. Anything that is
/// not clearly dark draws with the light values.
bool isDark(const QPalette &palette);

} // namespace Theme

/// Whether windows draw dark under `mode`; "system" asks the desktop (no answer reads as light).
bool appearanceIsDark(AppearanceMode mode, const DesktopAppearance *desktop);
