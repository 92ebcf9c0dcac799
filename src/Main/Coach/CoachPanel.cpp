/*
 * Builds each coach card as one vertical column: a heading row (a symbol in a lime chip, then the
 * title and an optional subtitle) above a spacer that takes the spare height. setBody puts content
 * between the heading and the spacer and moves the stretch between the two. setTrailing adds
 * controls to the end of the heading row. paintEvent draws the shared card panel behind
 * everything.
 */
#include "Main/Coach/CoachPanel.h"

#include "Main/Coach/CoachStyle.h"
#include "Main/Widgets/Card.h"
#include "Main/Widgets/RoundedPanel.h"
#include "Main/Widgets/SymbolLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSpacerItem>
#include <QVBoxLayout>

CoachPanel::CoachPanel(const QString &symbol, const QString &title, const QString &subtitle, QWidget *parent)
    : QFrame(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(18, 18, 18, 18);
    m_column->setSpacing(14);

    m_heading = new QHBoxLayout;
    m_heading->setSpacing(10);
    auto *chip = new RoundedPanel(this);
    chip->setFill(CoachStyle::lime(), 0.12);
    chip->setRadius(8);
    chip->setFixedSize(26, 26);
    auto *chipLayout = new QHBoxLayout(chip);
    chipLayout->setContentsMargins(0, 0, 0, 0);
    chipLayout->addWidget(new SymbolLabel(symbol, 14, CoachStyle::limeText(), chip), 0, Qt::AlignCenter);
    // The chip keeps its fixed 26 by 26 size at the top of the row, so a subtitle that wraps onto
    // several lines grows the titles column and not the chip.
    m_heading->addWidget(chip, 0, Qt::AlignTop);

    auto *titles = new QVBoxLayout;
    titles->setSpacing(1);
    m_title = CoachStyle::namedLabel(QStringLiteral("cardTitle"), title, Typography::font(TextStyle::headline),
                                     Typography::primaryText(), this);
    titles->addWidget(m_title);
    if (!subtitle.isEmpty())
        titles->addWidget(CoachStyle::namedLabel(QStringLiteral("cardSubtitle"), subtitle,
                                                 Typography::font(TextStyle::caption), Typography::secondaryText(),
                                                 this, true));
    m_heading->addLayout(titles, 1);
    m_column->addLayout(m_heading);
    m_rest = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding);
    m_column->addSpacerItem(m_rest);
    // The spacer is the last item, and a stretch of 1 lets it take the spare height, so the
    // heading stays at the top even when the card takes its row's full height.
    m_column->setStretch(m_column->count() - 1, 1);
}

void CoachPanel::setTrailing(QWidget *control)
{
    control->setParent(this);
    // The titles column has a stretch of 1, so a control added after it sits at the right end;
    // each call adds one more control.
    m_heading->addWidget(control, 0, Qt::AlignTop);
}

void CoachPanel::setBody(QWidget *body, bool fills)
{
    // Deleted at once, so nothing of the old content can still be found or drawn.
    delete m_body;
    m_body = body;
    body->setParent(this);
    // Above the spacer that keeps a natural-height body at the top; a body that fills takes the
    // spacer's share instead.
    m_column->insertWidget(m_column->count() - 1, body, fills ? 1 : 0);
    // The spacer stays last after the insert, so count() - 1 still finds it: it keeps the stretch
    // for a natural-height body and gives it up to a body that fills.
    m_column->setStretch(m_column->count() - 1, fills ? 0 : 1);
    body->show();
}

QWidget *CoachPanel::emptyState(const QString &message, QWidget *parent)
{
    return CoachStyle::namedLabel(QStringLiteral("emptyState"), message, Typography::font(TextStyle::callout),
                                  Typography::secondaryText(), parent, true);
}

void CoachPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Replaces QFrame's own drawing with the shared card panel across the whole widget rectangle.
    Card::paintPanel(painter, rect(), palette());
}
