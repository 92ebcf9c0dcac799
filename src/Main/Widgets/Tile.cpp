/*
 * Builds a stat tile from a caption row (symbol and caption) over a value row (value and trend
 * chip) in a column with 13-pixel margins, plus a sparkline kept outside the layout; the setters
 * only forward to these children, paintEvent draws the card panel behind them all, and resizeEvent
 * pins the sparkline to the bottom edge.
 */
#include "Main/Widgets/Tile.h"

#include "App/Style/Typography.h"
#include "Main/Charts/Sparkline.h"
#include "Main/Widgets/Card.h"
#include "Main/Widgets/SymbolLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {
constexpr int inset = 13;
constexpr int sparkHeight = 22;
constexpr int sparkSideInset = 6;
constexpr int sparkBottomInset = 4;
} // namespace

Tile::Tile(const QString &symbol, const QString &label, QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("tile"));
    // Fixed vertically, so the tile's height is its layout's size hint; the sparkline adds nothing
    // to it because it is not in the layout.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    // Made first, so it lies behind the texts.
    m_spark = new Sparkline(this);
    // The sparkline takes the caption as its accessible name.
    m_spark->setAccessibleName(label);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(inset, inset, inset, inset);
    column->setSpacing(4);

    auto *captionRow = new QHBoxLayout;
    captionRow->setSpacing(6);
    m_symbol = new SymbolLabel(symbol, 11, Typography::secondaryText(), this);
    captionRow->addWidget(m_symbol, 0, Qt::AlignVCenter);
    m_caption = new QLabel(label, this);
    m_caption->setObjectName(QStringLiteral("tileCaption"));
    m_caption->setFont(Typography::font(TextStyle::caption, QFont::Medium));
    Typography::setTextColor(m_caption, Typography::secondaryText());
    captionRow->addWidget(m_caption, 1, Qt::AlignVCenter);
    column->addLayout(captionRow);

    auto *valueRow = new QHBoxLayout;
    m_value = new QLabel(this);
    m_value->setObjectName(QStringLiteral("tileValue"));
    m_value->setFont(Typography::font(26, QFont::Bold));
    valueRow->addWidget(m_value, 0, Qt::AlignBaseline);
    valueRow->addStretch(1);
    m_chip = new TrendChip(this);
    valueRow->addWidget(m_chip, 0, Qt::AlignVCenter);
    column->addLayout(valueRow);
}

void Tile::setValue(const QString &value)
{
    m_value->setText(value);
}

void Tile::setTrend(const std::optional<Trend> &trend)
{
    m_chip->setTrend(trend);
}

void Tile::setSpark(const QList<double> &values)
{
    m_spark->setValues(values);
}

void Tile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    Card::paintPanel(painter, rect(), palette());
}

void Tile::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    // Example: a 200×100 tile puts the sparkline at x 6, y 100−4−22 = 74, 188 wide and 22 high, so
    // it spans the bottom edge whatever the layout does.
    m_spark->setGeometry(sparkSideInset, height() - sparkBottomInset - sparkHeight, width() - 2 * sparkSideInset,
                         sparkHeight);
}
