/*
 * Paints a theme choice by hand. paintEvent clips a rounded thumbnail, paints one or two miniature
 * windows into it from grey levels, then draws the border, the radio mark and the caption.
 * markRect alone works out where the mark goes. describeMark copies that rectangle and the mark's
 * symbol into widget properties. It runs on construction, on a change of selection and on resize,
 * the three things that change or move the mark.
 */
#include "Main/Widgets/AppearanceSwatch.h"

#include "App/Style/Symbols.h"
#include "App/Style/Theme.h"
#include "App/Style/Typography.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace {

// The gap between the thumbnail and the mark-and-caption row below it.
constexpr int columnSpacing = 7;
constexpr int markSize = 10;
constexpr int markSpacing = 5;

struct MiniColors
{
    qreal background;
    qreal card;
    qreal bar;
};
// White levels of the miniature window's parts.
constexpr MiniColors lightLook{0.94, 1.0, 0.75};
constexpr MiniColors darkLook{0.09, 0.16, 0.35};

QColor grey(qreal white)
{
    return QColor::fromRgbF(float(white), float(white), float(white));
}

// The sketch is 38 high: a 4-high bar, a 16-high card at +8 and a 10-high card at +28. It is
// centred vertically, so in a 56-high thumbnail it starts 9 below the top. Widths follow area
// inset by 8 on each side. In the system swatch each 42-wide half leaves a 26-wide column, exactly
// the bar's fixed width.
void paintMiniWindow(QPainter &painter, const QRectF &area, const MiniColors &look)
{
    painter.fillRect(area, grey(look.background));
    const QRectF column = area.adjusted(8, 8, -8, -8);
    const qreal top = area.top() + (area.height() - 38) / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(grey(look.bar));
    painter.drawRoundedRect(QRectF(column.left(), top, 26, 4), 2, 2);
    painter.setBrush(grey(look.card));
    const QRectF card(column.left(), top + 8, column.width(), 16);
    painter.drawRoundedRect(card, 3, 3);
    // A 12 by 3 lime stripe near the left of the upper card, centred on its height.
    painter.setBrush(Theme::lime());
    painter.drawRoundedRect(QRectF(card.left() + 4, card.center().y() - 1.5, 12, 3), 1.5, 1.5);
    painter.setBrush(grey(look.card));
    painter.drawRoundedRect(QRectF(column.left(), top + 28, column.width(), 10), 3, 3);
}

} // namespace

AppearanceSwatch::AppearanceSwatch(AppearanceMode mode, bool selected, QWidget *parent)
    : QAbstractButton(parent)
    , m_mode(mode)
    , m_selected(selected)
{
    setObjectName(QStringLiteral("appearanceSwatch"));
    setText(caption(mode));
    setAccessibleName(caption(mode));
    setFont(Typography::font(TextStyle::caption));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    describeMark();
}

void AppearanceSwatch::setSelected(bool selected)
{
    // An unchanged selection returns early, skipping the property update and the repaint.
    if (selected == m_selected)
        return;
    m_selected = selected;
    describeMark();
    update();
}

QString AppearanceSwatch::caption(AppearanceMode mode)
{
    switch (mode) {
    case AppearanceMode::light: return QStringLiteral("Light");
    case AppearanceMode::dark: return QStringLiteral("Dark");
    case AppearanceMode::system: return QStringLiteral("System");
    }
    return {};
}

QString AppearanceSwatch::markSymbol() const
{
    return m_selected ? QStringLiteral("largecircle.fill.circle") : QStringLiteral("circle");
}

// Width is the larger of the thumbnail and the mark, gap and caption row. Height stacks the
// thumbnail, the gap and the taller of mark and text line.
QSize AppearanceSwatch::sizeHint() const
{
    const QFontMetrics metrics(font());
    const int captionWidth = markSize + markSpacing + metrics.horizontalAdvance(text());
    return {std::max(thumbWidth, captionWidth), thumbHeight + columnSpacing + std::max(markSize, metrics.height())};
}

void AppearanceSwatch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The thumbnail is centred in whatever width the layout gives and sits at the top.
    const QRectF thumb((width() - thumbWidth) / 2.0, 0, thumbWidth, thumbHeight);
    QPainterPath clip;
    clip.addRoundedRect(thumb, 8, 8);
    painter.save();
    painter.setClipPath(clip);
    switch (m_mode) {
    case AppearanceMode::light: paintMiniWindow(painter, thumb, lightLook); break;
    case AppearanceMode::dark: paintMiniWindow(painter, thumb, darkLook); break;
    // The left half is painted light and the right half dark, each thumbWidth / 2 = 42 wide. The
    // clip rounds the outer corners of both.
    case AppearanceMode::system: {
        QRectF left = thumb;
        left.setWidth(thumb.width() / 2);
        QRectF right = left.translated(left.width(), 0);
        paintMiniWindow(painter, left, lightLook);
        paintMiniWindow(painter, right, darkLook);
        break;
    }
    }
    // Restoring drops the clip, so the border drawn next is not cut by it.
    painter.restore();
    // The border lies inside the clip shape.
    const qreal pen = m_selected ? 2 : 1;
    painter.setPen(QPen(m_selected ? Theme::lime() : Theme::cardStroke().resolve(palette()), pen));
    painter.setBrush(Qt::NoBrush);
    // Insetting by half the pen keeps the stroke inside the thumbnail. With the selected pen of 2,
    // the rectangle shrinks by 1 on each side and the radius becomes 7, so the stroke follows the
    // clip's radius of 8.
    painter.drawRoundedRect(thumb.adjusted(pen / 2, pen / 2, -pen / 2, -pen / 2), 8 - pen / 2, 8 - pen / 2);

    // The chosen mark says which look is on: lime in dark, the accent's darker shade on the light
    // card, where lime would hardly show.
    const QRect mark = markRect();
    const QColor markColor = (m_selected ? Theme::accentText() : Typography::secondaryText()).resolve(palette());
    painter.drawPixmap(mark, Symbols::pixmap(markSymbol(), markSize, markColor, devicePixelRatioF()));
    painter.setPen(Typography::primaryText().resolve(palette()));
    const QFontMetrics metrics(font());
    // QRect::right is inclusive, so mark.right() + 1 is the first column past the mark. The
    // caption starts markSpacing after it.
    painter.drawText(QRect(mark.right() + 1 + markSpacing, thumbHeight + columnSpacing,
                           metrics.horizontalAdvance(text()) + 1, std::max(markSize, metrics.height())),
                     Qt::AlignVCenter | Qt::AlignLeft, text());
}

void AppearanceSwatch::resizeEvent(QResizeEvent *event)
{
    QAbstractButton::resizeEvent(event);
    describeMark();
}

QRect AppearanceSwatch::markRect() const
{
    const QFontMetrics metrics(font());
    const int rowWidth = markSize + markSpacing + metrics.horizontalAdvance(text());
    const int rowHeight = std::max(markSize, metrics.height());
    // The mark and caption row is centred horizontally, and the mark is centred in the row's
    // height. For a 16-high text line, the mark's top is at 56 + 7 + 3 = 66.
    return {(width() - rowWidth) / 2, thumbHeight + columnSpacing + (rowHeight - markSize) / 2, markSize, markSize};
}

void AppearanceSwatch::describeMark()
{
    // The mark is painted here, not by a label: say which and where, so the page audit measures it.
    setProperty("symbol", markSymbol());
    setProperty("symbolRect", markRect());
}
