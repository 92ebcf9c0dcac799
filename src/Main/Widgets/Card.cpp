#include "Main/Widgets/Card.h"

#include "App/Style/Theme.h"
#include "App/Style/Typography.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

// The grey note of a card's title row: secondary text on a chip-filled capsule.
class NoteChip : public QLabel
{
public:
    explicit NoteChip(QWidget *parent)
        : QLabel(parent)
    {
        setObjectName(QStringLiteral("cardChip"));
        setFont(Typography::font(TextStyle::caption2));
        setContentsMargins(7, 3, 7, 3);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        Typography::setTextColor(this, Typography::secondaryText());
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        {
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            QPainterPath capsule;
            const QRectF box(rect());
            capsule.addRoundedRect(box, box.height() / 2, box.height() / 2);
            painter.fillPath(capsule, Theme::chipFill().resolve(palette()));
        }
        QLabel::paintEvent(event);
    }
};

} // namespace

Card::Card(const QString &title, QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("card"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(inset, inset, inset, inset);
    m_column->setSpacing(spacing);

    m_heading = new QHBoxLayout;
    m_heading->setSpacing(8);
    m_title = new QLabel(title, this);
    m_title->setObjectName(QStringLiteral("cardTitle"));
    m_title->setFont(Typography::font(TextStyle::callout, QFont::DemiBold));
    m_heading->addWidget(m_title);
    m_heading->addStretch(1);
    m_chip = new NoteChip(this);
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
    if (fill)
        m_column->addStretch(1);
    else if (QLayoutItem *stretch = m_column->takeAt(m_column->count() - 1))
        delete stretch;
    setSizePolicy(QSizePolicy::Expanding, fill ? QSizePolicy::Expanding : QSizePolicy::Preferred);
}

void Card::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The 1-pixel border lies inside the card's edge.
    const QRectF edge = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(edge, radius - 0.5, radius - 0.5);
    painter.fillPath(shape, Theme::cardFill().resolve(palette()));
    painter.setPen(QPen(Theme::cardStroke().resolve(palette()), 1));
    painter.drawPath(shape);
}
