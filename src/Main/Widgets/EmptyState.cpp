/*
 * Centres a column of symbol, title and message, hiding each part while its text is empty so that
 * it takes no space. After construction only the message can change, through setMessage, which
 * also updates its visibility.
 */
#include "Main/Widgets/EmptyState.h"

#include "App/Style/Typography.h"
#include "Main/Widgets/SymbolLabel.h"

#include <QLabel>
#include <QVBoxLayout>

EmptyState::EmptyState(const QString &symbol, const QString &title, const QString &message, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("emptyState"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 24, 16, 24);
    column->setSpacing(8);
    // Centring keeps the group in the middle when the widget is taller than its contents.
    column->setAlignment(Qt::AlignCenter);
    m_symbol = new SymbolLabel(symbol, 28, Typography::tertiaryText(), this);
    m_symbol->setVisible(!symbol.isEmpty());
    column->addWidget(m_symbol, 0, Qt::AlignHCenter);
    m_title = new QLabel(title, this);
    m_title->setObjectName(QStringLiteral("emptyStateTitle"));
    m_title->setFont(Typography::font(TextStyle::headline));
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setWordWrap(true);
    m_title->setVisible(!title.isEmpty());
    column->addWidget(m_title);
    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("emptyStateMessage"));
    m_message->setFont(Typography::font(TextStyle::callout));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    Typography::setTextColor(m_message, Typography::secondaryText());
    column->addWidget(m_message);
    // The first message goes through setMessage, so it gets the same hide-when-empty rule as later
    // ones.
    setMessage(message);
}

void EmptyState::setMessage(const QString &message)
{
    m_message->setText(message);
    m_message->setVisible(!message.isEmpty());
}
