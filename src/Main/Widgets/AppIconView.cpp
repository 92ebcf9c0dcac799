/*
 * Shows an application's icon, or a placeholder symbol. iconFor checks two process-wide tables,
 * found icons and identifiers known to have none, before asking the catalog. render records its
 * choice in m_placeholder, and changeEvent redraws only the placeholder on a palette change, since
 * its colour comes from the palette.
 */
#include "Main/Widgets/AppIconView.h"

#include "App/Style/Symbols.h"
#include "App/Style/Typography.h"
#include "Platform/AppCatalog.h"

#include <QEvent>
#include <QHash>
#include <QIcon>
#include <QSet>

namespace {

// Process-wide and only ever added to: the catalog is asked once per identifier.
QHash<QString, QIcon> &iconCache()
{
    static QHash<QString, QIcon> cache;
    return cache;
}

QSet<QString> &missing()
{
    static QSet<QString> ids;
    return ids;
}

std::optional<QIcon> iconFor(const std::optional<QString> &bundleId, AppCatalog *catalog)
{
    if (!bundleId)
        return std::nullopt;
    const auto found = iconCache().constFind(*bundleId);
    if (found != iconCache().constEnd())
        return *found;
    // A cached icon is returned even without a catalog. With no catalog, the identifier is not
    // added to missing, so a later view that has one still asks.
    if (missing().contains(*bundleId) || !catalog)
        return std::nullopt;
    const AppIdentity app = catalog->application(*bundleId);
    const QIcon icon = app.iconPath.isEmpty() ? QIcon() : QIcon(app.iconPath);
    // An icon that loads but gives no 18 x 18 pixmap is remembered as missing, and the placeholder
    // shows.
    if (icon.isNull() || icon.pixmap(QSize(AppIconView::side, AppIconView::side)).isNull()) {
        missing().insert(*bundleId);
        return std::nullopt;
    }
    iconCache().insert(*bundleId, icon);
    return icon;
}

} // namespace

AppIconView::AppIconView(const std::optional<QString> &bundleId, AppCatalog *catalog, QWidget *parent)
    : QLabel(parent)
    , m_bundleId(bundleId)
    , m_catalog(catalog)
{
    setObjectName(QStringLiteral("appIcon"));
    setFixedSize(side, side);
    setAlignment(Qt::AlignCenter);
    render();
}

void AppIconView::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && m_placeholder)
        render();
}

void AppIconView::render()
{
    const std::optional<QIcon> icon = iconFor(m_bundleId, m_catalog);
    m_placeholder = !icon;
    // An empty string clears the "symbol" property while a real icon is shown.
    setProperty("symbol", m_placeholder ? QStringLiteral("app.dashed") : QString());
    setAccessibleName(m_placeholder ? QStringLiteral("app.dashed") : m_bundleId.value_or(QString()));
    if (icon)
        setPixmap(icon->pixmap(QSize(side, side), devicePixelRatioF()));
    else
        setPixmap(Symbols::pixmap(QStringLiteral("app.dashed"), 12, Typography::secondaryText().resolve(palette()),
                                  devicePixelRatioF()));
}
