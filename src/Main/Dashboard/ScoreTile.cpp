/*
 * Shows the period's overall score, its change as a TrendChip and a chevron, and paints its own
 * card: a rounded fill, a faint lime area of the score series along the bottom and a lime border.
 * setData copies the series into m_times and m_series and schedules a repaint; paintEvent draws
 * only from those copies. A left click released inside the tile, or Space, Return or Enter, calls
 * click(), which only emits clicked. The chevron changes only when the owner calls setOpen, so the
 * owner keeps the two in step.
 */
#include "Main/Dashboard/ScoreTile.h"

#include "App/Style/Typography.h"
#include "Main/Charts/ChartGeometry.h"
#include "Main/Dashboard/DashboardFigures.h"
#include "Main/Widgets/Card.h"
#include "Main/Widgets/SymbolLabel.h"
#include "Main/Widgets/TrendChip.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

namespace {
constexpr int inset = 13;
// Height of the band along the tile's bottom in which the score area is drawn.
constexpr int areaHeight = 34;
} // namespace

const QString ScoreTile::helpText = QStringLiteral(
    "A transparent score from three measured things, less filler, a pace near 150 words per minute, and a steady "
    "pace across dictations. No hidden magic.");

ScoreTile::ScoreTile(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("scoreTile"));
    setAccessibleName(QStringLiteral("Quill Score"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleDescription(QStringLiteral("Opens or closes the score card"));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(inset, inset, inset, inset);
    column->setSpacing(4);

    auto *captionRow = new QHBoxLayout;
    captionRow->setSpacing(6);
    // Lime would hardly show on the light tile: the symbol takes the accent's darker shade there.
    captionRow->addWidget(new SymbolLabel(QStringLiteral("sparkles"), 12, Theme::accentText(), this), 0,
                          Qt::AlignVCenter);
    auto *caption = new QLabel(QStringLiteral("Quill Score"), this);
    caption->setFont(Typography::font(TextStyle::caption, QFont::DemiBold));
    Typography::setTextColor(caption, Typography::primaryText());
    captionRow->addWidget(caption, 0, Qt::AlignVCenter);
    m_help = new SymbolLabel(QStringLiteral("info.circle"), 10, Typography::secondaryText(), this);
    m_help->setObjectName(QStringLiteral("scoreHelp"));
    m_help->setToolTip(helpText);
    captionRow->addWidget(m_help, 0, Qt::AlignVCenter);
    captionRow->addStretch(1);
    m_chevron = new SymbolLabel(QStringLiteral("chevron.up"), 9, Typography::secondaryText(), this);
    m_chevron->setObjectName(QStringLiteral("scoreChevron"));
    captionRow->addWidget(m_chevron, 0, Qt::AlignVCenter);
    column->addLayout(captionRow);

    auto *valueRow = new QHBoxLayout;
    // An en dash stands for no score until setData reports sessions.
    m_value = new QLabel(QStringLiteral("\u2013"), this);
    m_value->setObjectName(QStringLiteral("scoreValue"));
    m_value->setFont(Typography::font(30, QFont::Bold));
    Typography::setTextColor(m_value, Typography::primaryText());
    valueRow->addWidget(m_value, 0, Qt::AlignBaseline);
    valueRow->addStretch(1);
    m_chip = new TrendChip(this);
    valueRow->addWidget(m_chip, 0, Qt::AlignVCenter);
    column->addLayout(valueRow);
}

void ScoreTile::setData(const DashboardData &data)
{
    const CommunicationScore &score = data.commScore;
    // A session count of 0 shows the dash rather than the overall value.
    m_value->setText(score.sessions == 0 ? QStringLiteral("\u2013") : QString::number(score.overall));
    const std::optional<DashboardFigures::Change> change =
        DashboardFigures::scoreTrend(score.overall, score.previousOverall);
    // When scoreTrend gives no change, the chip is cleared.
    m_chip->setTrend(change ? std::optional<Trend>(Trend{change->up, change->text}) : std::nullopt);

    m_times.clear();
    m_series.clear();
    for (const DashboardData::ScorePoint &point : data.scoreSeries) {
        // Dates as milliseconds since the epoch, the x values paintEvent scales into the band.
        m_times.append(double(point.date.toMSecsSinceEpoch()));
        m_series.append(point.score);
    }
    update();
}

void ScoreTile::setOpen(bool open)
{
    m_chevron->setSymbol(open ? QStringLiteral("chevron.up") : QStringLiteral("chevron.down"));
}

void ScoreTile::click()
{
    Q_EMIT clicked();
}

void ScoreTile::mouseReleaseEvent(QMouseEvent *event)
{
    // Only a release inside the tile counts, so pressing and dragging out cancels; the event still
    // goes on to QFrame.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        click();
    QFrame::mouseReleaseEvent(event);
}

void ScoreTile::keyPressEvent(QKeyEvent *event)
{
    // These keys are taken here and not passed on; any other key goes to QFrame.
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        click();
    else
        QFrame::keyPressEvent(event);
}

void ScoreTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by 0.75, half the 1.5 border pen, so the stroke lies wholly inside the widget; the
    // radius shrinks by the same amount to follow Card's curve.
    const QRectF edge = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    QPainterPath shape;
    shape.addRoundedRect(edge, Card::radius - 0.75, Card::radius - 0.75);
    painter.fillPath(shape, Theme::cardFill().resolve(palette()));

    // showsArea needs two points, so minmax_element below never runs on an empty list.
    if (showsArea()) {
        // rect().bottom() is the last pixel row, so +1 gives the bottom edge: on a tile 100 px
        // tall the band spans 66 to 100.
        const QRectF band(rect().left(), rect().bottom() + 1 - areaHeight, width(), areaHeight);
        const auto [low, high] = std::minmax_element(m_times.cbegin(), m_times.cend());
        const QList<QPointF> points =
            ChartGeometry::linePoints(m_times, m_series, *low, *high, ChartGeometry::percentAxis(), band);
        // The area starts on the band's floor under the first point, follows the line, then drops
        // to the floor under the last point before closing.
        QPainterPath area(QPointF(points.first().x(), band.bottom()));
        for (const QPointF &point : points)
            area.lineTo(point);
        area.lineTo(points.last().x(), band.bottom());
        area.closeSubpath();
        QLinearGradient fade(0, band.top(), 0, band.bottom());
        QColor top = Theme::lime();
        top.setAlphaF(0.25f);
        QColor clear = Theme::lime();
        clear.setAlphaF(0);
        fade.setColorAt(0, top);
        fade.setColorAt(1, clear);
        painter.save();
        // Clipping to the card shape keeps the fill inside the rounded corners; save and restore
        // drop the clip before the border is drawn.
        painter.setClipPath(shape);
        painter.fillPath(area, fade);
        painter.restore();
    }

    // Drawn last so the border sits over the area.
    QColor border = Theme::lime();
    border.setAlphaF(0.7f);
    painter.setPen(QPen(border, 1.5));
    painter.drawPath(shape);
}
