/*
 * Builds the search box: a magnifying-glass symbol beside a frameless line edit, inside a rounded
 * panel the widget paints itself. The edit's base color is made transparent and its frame and
 * macOS focus ring are turned off, so the painted panel is the only background the field shows.
 */
#include "Main/Dictionary/SearchField.h"

#include "App/Style/Theme.h"
#include "App/Style/Typography.h"
#include "Main/Widgets/SymbolLabel.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>

SearchField::SearchField(const QString &placeholder, QWidget *parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(9, 9, 9, 9);
    row->setSpacing(8);
    row->addWidget(new SymbolLabel(QStringLiteral("magnifyingglass"), 13, Typography::secondaryText(), this));
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("search"));
    m_edit->setPlaceholderText(placeholder);
    m_edit->setAccessibleName(placeholder);
    m_edit->setFrame(false);
    m_edit->setAttribute(Qt::WA_MacShowFocusRect, false);
    QPalette clear = m_edit->palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    m_edit->setPalette(clear);
    row->addWidget(m_edit, 1);
}

void SearchField::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath panel;
    // A 10-pixel radius on both axes rounds the corners, and antialiasing keeps them smooth; the
    // fill comes from the theme's card color resolved against this widget's palette.
    panel.addRoundedRect(QRectF(rect()), 10, 10);
    painter.fillPath(panel, Theme::cardFill().resolve(palette()));
}
