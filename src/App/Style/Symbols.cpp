/*
 * Turns named SVG symbols from the resources into pixmaps and icons. `render` draws the artwork at
 * device pixels, `pixmap` paints a colour through its shape, `icon` gathers several sizes, and
 * `artwork` keeps the artwork's own colours.
 */
#include "App/Style/Symbols.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

// The symbols live in a static library: name their resource once so the linker keeps it.
static void initSymbolResources()
{
    // A function-local static is initialised once, even with several threads calling.
    static const bool once = [] {
        Q_INIT_RESOURCE(symbols);
        return true;
    }();
    Q_UNUSED(once);
}

namespace {

QString resourceFor(const QString &name)
{
    // The name "check" gives ":/symbols/check.svg".
    return QStringLiteral(":/symbols/") + name + QStringLiteral(".svg");
}

QPixmap render(const QString &name, int pixelSize, qreal dpr)
{
    initSymbolResources();
    QSvgRenderer renderer(resourceFor(name));
    // A missing or unreadable symbol, or a size of zero or less, gives a null pixmap.
    if (!renderer.isValid() || pixelSize <= 0)
        return {};
    // Device pixels: 24 at ratio 1.5 gives a 36 px side, and never less than 1.
    const int side = qMax(1, qRound(pixelSize * dpr));
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    renderer.render(&painter, QRectF(0, 0, side, side));
    painter.end();
    // With the ratio set, the pixmap draws at its logical size, 24 in the example above.
    pixmap.setDevicePixelRatio(dpr);
    return pixmap;
}

} // namespace

namespace Symbols {

bool has(const QString &name)
{
    initSymbolResources();
    // An empty name is never a symbol.
    return !name.isEmpty() && QFile::exists(resourceFor(name));
}

QPixmap pixmap(const QString &name, int pixelSize, const QColor &color, qreal devicePixelRatio)
{
    QPixmap shape = render(name, pixelSize, devicePixelRatio);
    if (shape.isNull())
        return shape;
    // The artwork is drawn black; keep its coverage and paint the colour through it.
    QPainter painter(&shape);
    // SourceIn keeps the artwork's alpha and replaces its colour.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    // The painter works in logical units once the ratio is set, hence the device-independent size.
    painter.fillRect(QRectF(QPointF(0, 0), shape.deviceIndependentSize()), color);
    painter.end();
    return shape;
}

QIcon icon(const QString &name, const QColor &color)
{
    QIcon result;
    // Several sizes let QIcon pick the closest one for each place it is drawn.
    for (const int size : {16, 22, 24, 32, 48, 64})
        result.addPixmap(pixmap(name, size, color));
    return result;
}

QPixmap artwork(const QString &name, int pixelSize, qreal devicePixelRatio)
{
    // Unlike `pixmap`, no colour is painted over the artwork.
    return render(name, pixelSize, devicePixelRatio);
}

} // namespace Symbols
