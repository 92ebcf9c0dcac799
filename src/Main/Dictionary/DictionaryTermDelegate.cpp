/*
 * Paints each dictionary entry as a rounded card and turns clicks on its trash icon into
 * deleteRequested. The entry's data comes from DictionaryTermModel roles: the kind picks the badge
 * symbol and colour, the chip text and whether an arrow and the replacement follow the term.
 * Layout runs from both ends: the badge at the left, the trash and kind chip from the right, and
 * two lines of text fill what is left. trashRect serves both paint and editorEvent, so the drawn
 * icon and the hit area match.
 */
#include "Main/Dictionary/DictionaryTermDelegate.h"

#include "App/Style/Symbols.h"
#include "App/Style/Theme.h"
#include "App/Style/Typography.h"
#include "Main/Dictionary/DictionaryTermModel.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int radius = 13;
constexpr int trashSize = 22;
constexpr int gap = 10;

QString kindText(bool replacement)
{
    return replacement ? QStringLiteral("Replacement") : QStringLiteral("Spelling");
}

} // namespace

DictionaryTermDelegate::DictionaryTermDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

QRect DictionaryTermDelegate::trashRect(const QRect &row)
{
    // QRect::right() is the last pixel, hence +1: on a row from 0 with width 300 the trash box
    // starts at 300 - padding - 22 and ends padding pixels from the edge.
    return {row.right() - padding - trashSize + 1, row.center().y() - trashSize / 2, trashSize, trashSize};
}

QSize DictionaryTermDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    const QFontMetrics term(Typography::font(TextStyle::callout, QFont::DemiBold));
    const QFontMetrics usage(Typography::font(TextStyle::caption2));
    // Height fits the badge or the two text lines with their 2 px gap, whichever is taller, plus
    // padding above and below; the width is nominal.
    return {200, 2 * padding + std::max(badgeSize, term.height() + 2 + usage.height())};
}

void DictionaryTermDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                   const QModelIndex &index) const
{
    // The view widget's palette is preferred, so light or dark follows the window the list sits
    // in.
    const QPalette &palette = option.widget ? option.widget->palette() : option.palette;
    const bool dark = Theme::isDark(palette);
    const bool replacement = index.data(DictionaryTermModel::isReplacementRole).toBool();
    const bool selected = index.data(DictionaryTermModel::selectedRole).toBool();
    const QRect row = option.rect;
    // Pixmaps are made at the device's pixel ratio so symbols stay sharp on high-density screens.
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;

    // Each pen, brush and font change below is undone by the restore at the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    if (selected) {
        const qreal half = 0.75;
        // The selected border is 1.5 px, so the shape is inset by half of it to keep the stroke
        // inside the row; the plain 1 px border is inset by 0.5.
        shape.addRoundedRect(QRectF(row).adjusted(half, half, -half, -half), radius, radius);
        painter->fillPath(shape, Theme::chipFill().resolve(dark));
        QColor border = Theme::lime();
        border.setAlphaF(0.8f);
        painter->setPen(QPen(border, 1.5));
    } else {
        shape.addRoundedRect(QRectF(row).adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
        painter->fillPath(shape, Theme::cardFill().resolve(dark));
        painter->setPen(QPen(Theme::cardStroke().resolve(dark), 1));
    }
    painter->drawPath(shape);

    // The badge.
    const QRect badge(row.left() + padding, row.center().y() - badgeSize / 2, badgeSize, badgeSize);
    QColor badgeFill = (replacement ? Theme::chartPurple() : Theme::chartLime()).resolve(dark);
    // Scales whatever alpha the chart colour has down to 35% of it.
    badgeFill.setAlphaF(badgeFill.alphaF() * 0.35f);
    painter->setPen(Qt::NoPen);
    painter->setBrush(badgeFill);
    painter->drawEllipse(badge);
    const QColor primary = Typography::primaryText().resolve(dark);
    const QColor secondary = Typography::secondaryText().resolve(dark);
    const QString badgeSymbol =
        replacement ? QStringLiteral("arrow.left.arrow.right") : QStringLiteral("textformat.abc");
    const QPixmap badgeIcon = Symbols::pixmap(badgeSymbol, 11, primary, ratio);
    // An 11 px icon placed at the centre minus 5 puts its middle pixel on the badge's centre.
    painter->drawPixmap(QRect(badge.center() - QPoint(5, 5), QSize(11, 11)), badgeIcon);

    // The trash button and the kind chip, from the right.
    const QRect trash = trashRect(row);
    painter->drawPixmap(QRect(trash.center() - QPoint(5, 5), QSize(11, 11)),
                        Symbols::pixmap(QStringLiteral("trash"), 11, secondary, ratio));
    const QFont chipFont = Typography::font(TextStyle::caption2, QFont::Medium);
    const QFontMetrics chipMetrics(chipFont);
    const QString kind = kindText(replacement);
    // 7 px of chip on each side of the text and 3 above and below, with a half-height radius for
    // round ends.
    const int chipWidth = chipMetrics.horizontalAdvance(kind) + 14;
    const int chipHeight = chipMetrics.height() + 6;
    const QRect chip(trash.left() - gap - chipWidth, row.center().y() - chipHeight / 2, chipWidth, chipHeight);
    QPainterPath capsule;
    capsule.addRoundedRect(QRectF(chip), chipHeight / 2.0, chipHeight / 2.0);
    painter->fillPath(capsule, Theme::chipFill().resolve(dark));
    painter->setFont(chipFont);
    painter->setPen(secondary);
    painter->drawText(chip, Qt::AlignCenter, kind);

    // The texts between badge and chip.
    const int left = badge.right() + 1 + gap;
    const int right = chip.left() - gap;
    const QFont termFont = Typography::font(TextStyle::callout, QFont::DemiBold);
    const QFont usageFont = Typography::font(TextStyle::caption2);
    const QFontMetrics termMetrics(termFont);
    const QFontMetrics usageMetrics(usageFont);
    // Centres the two-line block of term and usage on the row.
    const int top = row.center().y() - (termMetrics.height() + 2 + usageMetrics.height()) / 2;
    int x = left;
    const QString term = termMetrics.elidedText(index.data(DictionaryTermModel::termRole).toString(), Qt::ElideRight,
                                                std::max(0, right - x));
    painter->setFont(termFont);
    painter->setPen(primary);
    painter->drawText(QRect(x, top, right - x, termMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter, term);
    // Moves past the drawn, possibly elided, term plus a 6 px gap.
    x += termMetrics.horizontalAdvance(term) + 6;
    // The arrow and replacement appear only if more than 10 px remain; x then moves past the 10 px
    // arrow and a 6 px gap.
    if (replacement && x + 10 < right) {
        painter->drawPixmap(QRect(x, top + (termMetrics.height() - 10) / 2, 10, 10),
                            Symbols::pixmap(QStringLiteral("arrow.right"), 10, secondary, ratio));
        x += 16;
        const QFont replacementFont = Typography::font(TextStyle::callout);
        const QFontMetrics replacementMetrics(replacementFont);
        painter->setFont(replacementFont);
        painter->setPen(secondary);
        painter->drawText(QRect(x, top, std::max(0, right - x), termMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                          replacementMetrics.elidedText(index.data(DictionaryTermModel::replacementRole).toString(),
                                                        Qt::ElideRight, std::max(0, right - x)));
    }
    painter->setFont(usageFont);
    painter->setPen(secondary);
    // The usage line spans the whole text column under the term.
    painter->drawText(QRect(left, top + termMetrics.height() + 2, std::max(0, right - left), usageMetrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter,
                      usageMetrics.elidedText(index.data(DictionaryTermModel::usageRole).toString(), Qt::ElideRight,
                                              std::max(0, right - left)));
    painter->restore();
}

bool DictionaryTermDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                         const QModelIndex &index)
{
    if (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::MouseButtonPress
        || event->type() == QEvent::MouseButtonDblClick) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // Press and double-click on the trash are consumed too, so the view neither selects nor
        // activates the row; only the release asks for deletion.
        if (mouse->button() == Qt::LeftButton && trashRect(option.rect).contains(mouse->position().toPoint())) {
            if (event->type() == QEvent::MouseButtonRelease)
                Q_EMIT deleteRequested(index);
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}
