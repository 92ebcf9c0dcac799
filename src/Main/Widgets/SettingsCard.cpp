/*
 * Builds a settings card: a header of a fixed-size chip holding the symbol beside a bold title and
 * a wrapping subtitle, then an empty content column for the group's rows. `paintEvent` draws the
 * panel and the chip's translucent tinted square into a cached pixmap. It redraws that pixmap only
 * when a key of size, pixel ratio, both colours and chip position changes; otherwise each repaint
 * only copies it to the widget.
 */
#include "Main/Widgets/SettingsCard.h"

#include "App/Style/Typography.h"
#include "Main/Widgets/Card.h"
#include "Main/Widgets/SymbolLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

SettingsCard::SettingsCard(const QString &symbol, const DynamicColor &tint, const QString &title,
                           const QString &subtitle, QWidget *parent)
    : QFrame(parent)
    , m_tint(tint)
{
    setObjectName(QStringLiteral("settingsCard"));
    setAccessibleName(title);
    // Maximum vertically: the card never grows taller than its layout asks for, so spare height
    // stays below it.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(inset, inset, inset, inset);
    column->setSpacing(spacing);

    auto *header = new QHBoxLayout;
    header->setSpacing(10);
    // The chip's rounded fill is painted by the card; the widget only reserves its place.
    m_chip = new QWidget(this);
    m_chip->setFixedSize(chipSize, chipSize);
    auto *chipLayout = new QHBoxLayout(m_chip);
    chipLayout->setContentsMargins(0, 0, 0, 0);
    // The symbol takes the tint at full strength; the chip behind it shows the same tint at a
    // quarter alpha.
    m_symbol = new SymbolLabel(symbol, 16, tint, m_chip);
    chipLayout->addWidget(m_symbol, 0, Qt::AlignCenter);
    header->addWidget(m_chip, 0, Qt::AlignVCenter);

    auto *titles = new QVBoxLayout;
    titles->setSpacing(1);
    m_title = new QLabel(title, this);
    m_title->setObjectName(QStringLiteral("settingsCardTitle"));
    m_title->setFont(Typography::font(TextStyle::callout, QFont::Bold));
    Typography::setTextColor(m_title, Typography::primaryText());
    titles->addWidget(m_title);
    m_subtitle = new QLabel(subtitle, this);
    m_subtitle->setObjectName(QStringLiteral("settingsCardSubtitle"));
    m_subtitle->setFont(Typography::font(TextStyle::caption2));
    m_subtitle->setWordWrap(true);
    Typography::setTextColor(m_subtitle, Typography::secondaryText());
    titles->addWidget(m_subtitle);
    // Stretch 1 gives the texts the width the chip leaves.
    header->addLayout(titles, 1);
    column->addLayout(header);

    // No margins of its own: the rows line up with the header at the card's inset.
    m_content = new QVBoxLayout;
    m_content->setContentsMargins(0, 0, 0, 0);
    m_content->setSpacing(4);
    column->addLayout(m_content);
}

void SettingsCard::paintEvent(QPaintEvent *)
{
    const qreal ratio = devicePixelRatioF();
    const QColor fill = Theme::cardFill().resolve(palette());
    QColor chip = m_tint.resolve(palette());
    // A fixed quarter alpha replaces whatever alpha the tint had.
    chip.setAlphaF(0.25f);
    // The colours are in the key, so a switch between light and dark redraws the pixmap. The chip
    // position is packed as x × 10000 + y: a chip at (16, 20) gives 160020.
    const QString key = QStringLiteral("%1x%2@%3 %4 %5 %6")
                            .arg(width())
                            .arg(height())
                            .arg(ratio)
                            .arg(fill.name(QColor::HexArgb), chip.name(QColor::HexArgb))
                            .arg(m_chip->x() * 10000 + m_chip->y());
    if (key != m_panelKey) {
        m_panelKey = key;
        // Sized in device pixels and marked with the ratio, so a 300 × 100 card at ratio 2 gets a
        // 600 × 200 pixmap that draws at 300 × 100.
        m_panel = QPixmap(size() * ratio);
        m_panel.setDevicePixelRatio(ratio);
        // Starts transparent, so whatever the panel leaves unpainted shows what lies behind the
        // card.
        m_panel.fill(Qt::transparent);
        QPainter painter(&m_panel);
        // The panel goes down first so the chip's square is painted over it.
        Card::paintPanel(painter, rect(), palette());
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // The chip is a direct child of the card, so its geometry is already in the card's
        // coordinates.
        shape.addRoundedRect(QRectF(m_chip->geometry()), 9, 9);
        painter.fillPath(shape, chip);
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_panel);
}
