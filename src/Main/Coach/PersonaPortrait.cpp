#include "Main/Coach/PersonaPortrait.h"

#include "App/Style/Symbols.h"
#include "App/Style/Theme.h"
#include "App/Style/Typography.h"
#include "Main/Coach/CoachStyle.h"

#include <QFile>
#include <QHash>
#include <QPainter>
#include <QPainterPath>

// The portraits live in a static library: name their resource once so the linker keeps it.
static void initPortraitResources()
{
    static const bool once = [] {
        Q_INIT_RESOURCE(portraits);
        return true;
    }();
    Q_UNUSED(once);
}

namespace {
/// The badge reaches this far past the square's top left corner.
constexpr int badgeOverhang = 6;
constexpr int badgeSize = 22;
constexpr int silhouetteSize = 40;
} // namespace

PersonaPortrait::PersonaPortrait(int level, LadderPersona::Standing standing, QWidget *parent)
    : QWidget(parent)
    , m_level(level)
    , m_standing(standing)
{
    setFixedSize(side + badgeOverhang, side + badgeOverhang);
    setAccessibleName(QStringLiteral("Rank ") + QString::number(8 - level));
    if (standing == LadderPersona::Standing::current) {
        // Where the silhouette is painted, for the page audit to measure it as any other symbol.
        setProperty("symbol", QStringLiteral("person.fill"));
        setProperty("symbolRect", silhouetteRect());
    }
}

QRect PersonaPortrait::silhouetteRect()
{
    const int at = badgeOverhang + (side - silhouetteSize) / 2;
    return {at, at, silhouetteSize, silhouetteSize};
}

std::optional<QPixmap> PersonaPortrait::portrait(int level)
{
    initPortraitResources();
    static QHash<int, QPixmap> cache;
    if (const auto it = cache.constFind(level); it != cache.constEnd())
        return *it;
    const QString path = QStringLiteral(":/coach/ladder-%1.png").arg(level);
    if (!QFile::exists(path))
        return std::nullopt;
    QPixmap image;
    if (!image.load(path))
        return std::nullopt;
    cache.insert(level, image);
    return image;
}

void PersonaPortrait::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF square(badgeOverhang, badgeOverhang, side, side);
    QPainterPath clip;
    clip.addRoundedRect(square, 14, 14);

    if (m_standing == LadderPersona::Standing::current) {
        QColor fill = Theme::lime();
        fill.setAlphaF(0.22f);
        painter.fillPath(clip, fill);
        // The silhouette stands for the user: it takes the accent's darker shade on the light
        // tile, where lime would hardly show.
        const QColor color = CoachStyle::limeText().resolve(palette());
        const QPixmap person =
            Symbols::pixmap(QStringLiteral("person.fill"), silhouetteSize, color, devicePixelRatioF());
        if (!person.isNull())
            painter.drawPixmap(silhouetteRect().topLeft(), person);
    } else if (const std::optional<QPixmap> image = portrait(m_level)) {
        painter.save();
        painter.setClipPath(clip);
        if (m_standing != LadderPersona::Standing::next)
            painter.setOpacity(0.9);
        // Scaled to fill the square; the overflow is cut off.
        const QSizeF scaled = QSizeF(image->size()).scaled(square.size(), Qt::KeepAspectRatioByExpanding);
        const QRectF target(square.center().x() - scaled.width() / 2, square.center().y() - scaled.height() / 2,
                            scaled.width(), scaled.height());
        painter.drawPixmap(target, *image, QRectF(image->rect()));
        painter.restore();
    }

    const QRectF badge(0, 0, badgeSize, badgeSize);
    const int rank = 8 - m_level;
    painter.setPen(Qt::NoPen);
    QColor plain = CoachStyle::white().resolve(palette());
    plain.setAlphaF(0.85f);
    painter.setBrush(rank == 1 ? Theme::lime() : plain);
    painter.drawEllipse(badge);
    QFont font = Typography::font(12, QFont::Bold);
    painter.setFont(font);
    painter.setPen(Theme::ink());
    painter.drawText(badge, Qt::AlignCenter, QString::number(rank));
}
