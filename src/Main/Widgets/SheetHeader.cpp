/*
 * Stacks a sheet's title label over a wrapping intro label in a margin-free column, 2 pixels
 * apart.
 */
#include "Main/Widgets/SheetHeader.h"

#include "App/Style/Typography.h"

#include <QLabel>
#include <QVBoxLayout>

SheetHeader::SheetHeader(const QString &title, const QString &intro, QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    m_title = new QLabel(title, this);
    m_title->setFont(Typography::font(TextStyle::headline));
    Typography::setTextColor(m_title, Typography::primaryText());
    column->addWidget(m_title);
    m_intro = new QLabel(intro, this);
    m_intro->setFont(Typography::font(TextStyle::caption));
    // Wrapping lets a long intro grow taller within the sheet's width instead of widening it.
    m_intro->setWordWrap(true);
    Typography::setTextColor(m_intro, Typography::secondaryText());
    column->addWidget(m_intro);
}
