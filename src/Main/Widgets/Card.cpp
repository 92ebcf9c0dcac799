/*
 * Builds a titled panel from nested layouts: an outer column holding a title row and a content
 * column. The title row holds the title, a stretch and the note chip, and controls added later go
 * before the chip. setFillHeight adds or removes a trailing stretch in the outer column.
 * paintPanel draws the background for the card and for other callers.
 */
#include "Main/Widgets/Card.h"

#include "App/Style/Theme.h"
#include "App/Style/Typography.h"
#include "Main/Widgets/CapsuleLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

Card::Card(const QString &title, QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("card"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(inset, inset, inset, inset);
    m_column->setSpacing(spacing);

    m_heading = new QHBoxLayout;
    m_heading->setSpacing(headingSpacing);
    m_title = new QLabel(title, this);
    m_title->setObjectName(QStringLiteral("cardTitle"));
    m_title->setFont(Typography::font(TextStyle::callout, QFont::DemiBold));
    m_heading->addWidget(m_title);
    // The stretch pushes the trailing controls and the chip to the right edge.
    m_heading->addStretch(1);
    m_chip = new CapsuleLabel(this);
    m_chip->setObjectName(QStringLiteral("cardChip"));
    m_chip->setFont(Typography::font(TextStyle::caption2));
    m_chip->setContentsMargins(7, 3, 7, 3);
    Typography::setTextColor(m_chip, Typography::secondaryText());
    // The chip stays hidden until setTrailingText is given non-empty text.
    m_chip->hide();
    m_heading->addWidget(m_chip, 0, Qt::AlignVCenter);
    m_column->addLayout(m_heading);

    m_content = new QVBoxLayout;
    m_content->setContentsMargins(0, 0, 0, 0);
    m_content->setSpacing(spacing);
    m_column->addLayout(m_content);
}

void Card::setTrailingText(const QString &text)
{
    m_chip->setText(text);
    m_chip->setVisible(!text.isEmpty());
}

void Card::addTrailingWidget(QWidget *control)
{
    control->setParent(this);
    // Controls stand before the chip, in the order added.
    m_heading->insertWidget(m_heading->indexOf(m_chip), control, 0, Qt::AlignVCenter);
}

void Card::setFillHeight(bool fill)
{
    if (fill == m_fillHeight)
        return;
    m_fillHeight = fill;
    // The stretch is appended last. The removal below takes the last item, which is that stretch
    // because nothing else appends to m_column after construction and the early return pairs each
    // removal with an earlier addition.
    if (fill)
        m_column->addStretch(1);
    else if (QLayoutItem *stretch = m_column->takeAt(m_column->count() - 1))
        delete stretch;
    setSizePolicy(QSizePolicy::Expanding, fill ? QSizePolicy::Expanding : QSizePolicy::Preferred);
}

void Card::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintPanel(painter, rect(), palette());
}

void Card::paintPanel(QPainter &painter, const QRect &area, const QPalette &palette)
{
    // Saving and restoring leave the caller's painter state unchanged.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The 1-pixel border lies inside the panel's edge.
    const QRectF edge = QRectF(area).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(edge, radius - 0.5, radius - 0.5);
    painter.fillPath(shape, Theme::cardFill().resolve(palette));
    painter.setPen(QPen(Theme::cardStroke().resolve(palette), 1));
    painter.drawPath(shape);
    painter.restore();
}
