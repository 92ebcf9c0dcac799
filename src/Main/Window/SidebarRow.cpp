/*
 * Draws one sidebar button for a section: an optional lime rounded plate, the section symbol
 * centred in a fixed square, and the title beside it. The current flag switches the title to
 * demi-bold and the colours to ink. Because sizeHint and paintEvent both go through titleFont and
 * the same metrics, the measured and drawn widths agree.
 */
#include "Main/Window/SidebarRow.h"

#include "App/Style/Symbols.h"
#include "App/Style/Theme.h"
#include "App/Style/Typography.h"

#include <QPainter>
#include <QPainterPath>

namespace {
// Pixel metrics shared by sizeHint and paintEvent; changing one moves the text and changes the
// row's width together.
constexpr int insetX = 11;
constexpr int insetY = 8;
constexpr int symbolFrame = 18;
constexpr int symbolSize = 13;
constexpr int spacing = 9;
} // namespace

SidebarRow::SidebarRow(MainSection section, QWidget *parent)
    : QAbstractButton(parent)
    , m_section(section)
{
    setText(MainSections::title(section));
    setAccessibleName(MainSections::title(section));
    setProperty("symbol", MainSections::symbol(section));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SidebarRow::setCurrent(bool current)
{
    // An unchanged flag returns early, with no font change or repaint.
    if (m_current == current)
        return;
    m_current = current;
    setFont(titleFont());
    update();
}

QFont SidebarRow::titleFont() const
{
    return Typography::font(TextStyle::callout, m_current ? QFont::DemiBold : QFont::Normal);
}

QSize SidebarRow::sizeHint() const
{
    const QFontMetrics metrics(titleFont());
    // For example, a 16 px font line gives max(16, 18) + 2 × 8 = 34 px; the width is 22 + 18 + 9
    // plus the title's advance.
    const int height = qMax(metrics.height(), symbolFrame) + 2 * insetY;
    return {insetX * 2 + symbolFrame + spacing + metrics.horizontalAdvance(text()), height};
}

void SidebarRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_current) {
        QPainterPath plate;
        plate.addRoundedRect(QRectF(rect()), 9, 9);
        painter.fillPath(plate, Theme::lime());
    }
    const QColor foreground = m_current ? Theme::ink() : Typography::primaryText().resolve(palette());
    const QRect symbolRect(insetX, (height() - symbolFrame) / 2, symbolFrame, symbolFrame);
    const QPixmap symbol =
        Symbols::pixmap(MainSections::symbol(m_section), symbolSize, foreground, devicePixelRatioF());
    painter.drawPixmap(symbolRect.center() - QPoint(symbolSize / 2, symbolSize / 2), symbol);
    painter.setPen(foreground);
    painter.setFont(titleFont());
    const QRect textRect(symbolRect.right() + 1 + spacing, 0, width() - symbolRect.right() - spacing - insetX,
                         height());
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, text());
}
