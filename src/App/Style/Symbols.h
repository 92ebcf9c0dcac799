#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

/// Our own monochrome symbols, keyed by the names the pages use ("house.fill", "waveform", ...), and
/// the application's artwork "QuilletIcon". Symbols are drawn in the colour asked for.
namespace Symbols {

/// The symbol recoloured to `color`, `pixelSize` square, for the given device pixel ratio.
/// A name we do not ship gives a null pixmap.
QPixmap pixmap(const QString &name, int pixelSize, const QColor &color, qreal devicePixelRatio = 1.0);

/// The symbol as an icon in one colour (for menus and the tray).
QIcon icon(const QString &name, const QColor &color);

/// Full-colour artwork ("QuilletIcon") at `pixelSize`, smoothly scaled.
QPixmap artwork(const QString &name, int pixelSize, qreal devicePixelRatio = 1.0);

/// True when the symbol ships with Quillet.
bool has(const QString &name);

} // namespace Symbols
