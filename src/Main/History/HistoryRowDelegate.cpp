#include "Main/History/HistoryRowDelegate.h"

#include "App/Style/Symbols.h"
#include "App/Style/Theme.h"
#include "App/Style/Typography.h"
#include "Main/History/HistoryListModel.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

namespace {

using Role = HistoryListModel::Role;

constexpr int pad = 12;
constexpr int lineGap = 7;
constexpr int firstLineHeight = 20;
constexpr int iconSize = 18;
constexpr int buttonSlot = 19;
constexpr int metricsHeight = 14;
constexpr qreal radius = 13;

QVariant value(const QModelIndex &index, Role role)
{
    return index.data(int(role));
}

// Draws a capsule chip with `text` at `left`, centred on `centreY`; returns its width.
int drawChip(QPainter *p, const QString &text, int left, int centreY, const QColor &fill, const QColor &textColor)
{
    const QFont font = Typography::font(TextStyle::caption2, QFont::Medium);
    const QFontMetrics fm(font);
    const int w = fm.horizontalAdvance(text) + 14, h = fm.height() + 6;
    const QRectF box(left, centreY - h / 2.0, w, h);
    p->setPen(Qt::NoPen);
    p->setBrush(fill);
    p->drawRoundedRect(box, h / 2.0, h / 2.0);
    p->setFont(font);
    p->setPen(textColor);
    p->drawText(box, Qt::AlignCenter, text);
    return w;
}

// `text` in at most two lines of `width`, the second ending in an ellipsis when text is left over.
QStringList twoLines(const QString &text, const QFont &font, int width)
{
    QString flat = text;
    flat.replace(QChar(u'\n'), QChar(QChar::LineSeparator));
    QTextLayout layout(flat, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (int i = 0; i < 2; ++i) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        lines << flat.mid(line.textStart(), line.textLength());
        if (i == 1 && line.textStart() + line.textLength() < flat.size())
            lines.last() =
                QFontMetrics(font).elidedText(flat.mid(line.textStart()).simplified(), Qt::ElideRight, width);
    }
    layout.endLayout();
    for (QString &l : lines)
        l = l.trimmed();
    return lines;
}

} // namespace

HistoryRowDelegate::HistoryRowDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

void HistoryRowDelegate::setIconSource(std::function<QPixmap(const std::optional<QString> &)> source)
{
    m_iconSource = std::move(source);
}

QSize HistoryRowDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    // The list stretches rows to its width; a wider hint would only add a horizontal scroll bar.
    return {200, rowHeight};
}

QRect HistoryRowDelegate::actionRect(const QRect &rowRect, Action action, bool hasAudio)
{
    // From the right edge: delete, copy, star, play.
    int slotFromRight = 0;
    switch (action) {
    case Action::remove: slotFromRight = 0; break;
    case Action::copy: slotFromRight = 1; break;
    case Action::star: slotFromRight = 2; break;
    case Action::play:
        if (!hasAudio)
            return {};
        slotFromRight = 3;
        break;
    case Action::select: return {};
    }
    const int right = rowRect.right() - pad + 1;
    const int top = rowRect.top() + pad + (firstLineHeight - buttonSlot) / 2;
    return QRect(right - (slotFromRight + 1) * buttonSlot, top, buttonSlot, buttonSlot);
}

HistoryRowDelegate::Action HistoryRowDelegate::actionAt(const QRect &rowRect, const QPoint &point, bool hasAudio)
{
    for (Action action : {Action::play, Action::star, Action::copy, Action::remove}) {
        if (actionRect(rowRect, action, hasAudio).contains(point))
            return action;
    }
    return Action::select;
}

void HistoryRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QPalette &palette = option.widget ? option.widget->palette() : option.palette;
    const bool dark = Theme::isDark(palette);
    const QRect r = option.rect;
    const bool selected = value(index, Role::selected).toBool();
    const bool hasAudio = value(index, Role::hasAudio).toBool();
    const QColor secondary = Typography::secondaryText().resolve(dark);
    const QColor primary = Typography::primaryText().resolve(dark);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);

    // The row's panel; the border lies inside its edge.
    const qreal border = selected ? 1.5 : 1.0;
    const QRectF panel = QRectF(r).adjusted(border / 2, border / 2, -border / 2, -border / 2);
    painter->setBrush(selected ? Theme::chipFill().resolve(dark) : Theme::cardFill().resolve(dark));
    QColor stroke = Theme::cardStroke().resolve(dark);
    if (selected) {
        stroke = Theme::lime();
        stroke.setAlphaF(0.8f);
    }
    painter->setPen(QPen(stroke, border));
    painter->drawRoundedRect(panel, radius, radius);

    // First line: icon, application chip, date, topic chip … buttons.
    const int centreY = r.top() + pad + firstLineHeight / 2;
    int x = r.left() + pad;
    QPixmap icon;
    if (m_iconSource) {
        const QVariant bundle = value(index, Role::appBundleId);
        icon = m_iconSource(bundle.isNull() ? std::nullopt : std::optional<QString>(bundle.toString()));
    }
    if (icon.isNull())
        icon =
            Symbols::pixmap(QStringLiteral("app.dashed"), iconSize, secondary, painter->device()->devicePixelRatioF());
    painter->drawPixmap(QRect(x, centreY - iconSize / 2, iconSize, iconSize), icon);
    x += iconSize + 7;
    x += drawChip(painter, value(index, Role::appText).toString(), x, centreY, Theme::chipFill().resolve(dark), primary)
         + 7;
    const QFont small = Typography::font(TextStyle::caption2);
    painter->setFont(small);
    painter->setPen(secondary);
    const QString date = value(index, Role::dateText).toString();
    const int dateWidth = QFontMetrics(small).horizontalAdvance(date);
    painter->drawText(QRect(x, r.top() + pad, dateWidth + 1, firstLineHeight), Qt::AlignVCenter | Qt::AlignLeft, date);
    x += dateWidth + 7;
    const QVariant topic = value(index, Role::topic);
    const int buttonsLeft = actionRect(r, hasAudio ? Action::play : Action::star, hasAudio).left() - 7;
    if (!topic.isNull() && x < buttonsLeft) {
        QColor tint = Theme::chartPurple().resolve(dark);
        tint.setAlphaF(0.3f);
        painter->setClipRect(QRect(x, r.top(), buttonsLeft - x, r.height()));
        drawChip(painter, topic.toString(), x, centreY, tint, primary);
        painter->setClipping(false);
    }

    const auto drawButton = [&](Action action, const QString &symbol, int size, const QColor &color) {
        const QRect slot = actionRect(r, action, hasAudio);
        if (slot.isEmpty())
            return;
        const QRect target(slot.center().x() - size / 2 + 1, slot.center().y() - size / 2 + 1, size, size);
        painter->drawPixmap(target, Symbols::pixmap(symbol, size, color, painter->device()->devicePixelRatioF()));
    };
    const bool playing = value(index, Role::playing).toBool();
    drawButton(Action::play, playing ? QStringLiteral("stop.circle.fill") : QStringLiteral("play.circle"), 12,
               playing ? Theme::lime() : secondary);
    const bool starred = value(index, Role::starred).toBool();
    drawButton(Action::star, starred ? QStringLiteral("star.fill") : QStringLiteral("star"), 11,
               starred ? Theme::lime() : secondary);
    const bool copied = value(index, Role::copied).toBool();
    drawButton(Action::copy, copied ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("doc.on.doc"), 11,
               copied ? Theme::lime() : secondary);
    drawButton(Action::remove, QStringLiteral("trash"), 11, secondary);

    // The text, at most two lines.
    const QFont callout = Typography::font(TextStyle::callout);
    const QFontMetrics calloutMetrics(callout);
    const int textTop = r.top() + pad + firstLineHeight + lineGap;
    const int textWidth = r.width() - 2 * pad;
    painter->setFont(callout);
    painter->setPen(primary);
    int y = textTop;
    for (const QString &line : twoLines(value(index, Role::cleanedText).toString(), callout, textWidth)) {
        painter->drawText(QRect(r.left() + pad, y, textWidth, calloutMetrics.height()),
                          Qt::AlignLeft | Qt::AlignVCenter, line);
        y += calloutMetrics.lineSpacing();
    }

    // The measures.
    const int metricsTop = textTop + 2 * calloutMetrics.lineSpacing() + lineGap;
    x = r.left() + pad;
    const auto drawMetric = [&](const QString &symbol, const QString &text, const QColor &color) {
        const QRect symbolRect(x, metricsTop + (metricsHeight - 10) / 2, 10, 10);
        painter->drawPixmap(symbolRect, Symbols::pixmap(symbol, 10, color, painter->device()->devicePixelRatioF()));
        x += 10 + 4;
        painter->setFont(small);
        painter->setPen(color);
        const int w = QFontMetrics(small).horizontalAdvance(text) + 1;
        painter->drawText(QRect(x, metricsTop, w, metricsHeight), Qt::AlignLeft | Qt::AlignVCenter, text);
        x += w + 12;
    };
    drawMetric(QStringLiteral("text.word.spacing"), value(index, Role::wordsText).toString(), secondary);
    drawMetric(QStringLiteral("clock"), value(index, Role::durationText).toString(), secondary);
    drawMetric(QStringLiteral("speedometer"), value(index, Role::paceText).toString(), secondary);
    const QString fillers = value(index, Role::fillersText).toString();
    if (!fillers.isEmpty())
        drawMetric(QStringLiteral("sparkles"), fillers, Theme::lime());

    painter->restore();
}

bool HistoryRowDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                     const QModelIndex &index)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton && option.rect.contains(mouse->position().toPoint())) {
            const bool hasAudio = index.data(int(Role::hasAudio)).toBool();
            Q_EMIT triggered(actionAt(option.rect, mouse->position().toPoint(), hasAudio), index);
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}
