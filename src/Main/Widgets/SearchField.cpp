/*
 * Draws a search box: a row of a magnifying-glass symbol and a stretching, frameless line edit,
 * over a rounded outlined panel that the widget paints itself in the card colours, resolved
 * against its palette on every paint.
 */
#include "Main/Widgets/SearchField.h"

#include "App/Style/Theme.h"
#include "App/Style/Typography.h"
#include "Main/Widgets/SymbolLabel.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>

namespace {
constexpr qreal radius = 10;
}

SearchField::SearchField(const QString &placeholder, QWidget *parent)
    : QWidget(parent)
{
    // Fixed height from the row's hint, any width the parent gives.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(this);
    // The 9-pixel margins keep the symbol and the text clear of the outline and its rounded
    // corners.
    row->setContentsMargins(9, 9, 9, 9);
    row->setSpacing(8);
    row->addWidget(new SymbolLabel(QStringLiteral("magnifyingglass"), 13, Typography::secondaryText(), this));
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("search"));
    m_edit->setFrame(false);
    m_edit->setPlaceholderText(placeholder);
    // The field has no visible label, so the placeholder also names it for accessibility.
    m_edit->setAccessibleName(placeholder);
    m_edit->setFont(Typography::font(TextStyle::body));
    // Turns off the macOS focus ring, which would draw around the frameless edit inside the panel.
    m_edit->setAttribute(Qt::WA_MacShowFocusRect, false);
    // The panel behind shows through the field.
    QPalette clear = m_edit->palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    m_edit->setPalette(clear);
    Typography::setTextColor(m_edit, Typography::primaryText());
    row->addWidget(m_edit, 1);
}

void SearchField::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Theme::cardStroke().resolve(palette()), 1));
    painter.setBrush(Theme::cardFill().resolve(palette()));
    // The half-pixel inset keeps the 1-pixel pen wholly inside the widget: for a width of 200 the
    // stroke runs along 0.5 and 199.5.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}
