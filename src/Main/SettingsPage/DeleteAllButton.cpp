#include "Main/SettingsPage/DeleteAllButton.h"

#include "App/Style/Typography.h"

#include <QPainter>

namespace {
constexpr int horizontalPadding = 12;
constexpr int verticalPadding = 6;
} // namespace

DeleteAllButton::DeleteAllButton(const QString &text, QWidget *parent)
    : QPushButton(text, parent)
{
    setObjectName(QStringLiteral("deleteAllData"));
    setFont(Typography::font(TextStyle::callout, QFont::Medium));
    setCursor(Qt::PointingHandCursor);
    setFlat(true);
}

QSize DeleteAllButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(text()) + 2 * horizontalPadding, metrics.height() + 2 * verticalPadding};
}

void DeleteAllButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor red = Typography::failureText().resolve(palette());
    if (isDown())
        painter.setOpacity(0.75);
    else if (!isEnabled())
        painter.setOpacity(0.5);
    QColor fill = red;
    fill.setAlphaF(0.14f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(rect(), height() / 2.0, height() / 2.0);
    painter.setPen(red);
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, text());
}
