/*
 * Paints the rows of the history list and turns pointer events on them into tooltips and actions,
 * all from the static layout(), which reads the row's model roles and asks HistoryRowGeometry
 * where each part goes. paint, helpEvent and editorEvent each rebuild the layout or the button
 * slots from the row's rectangle, so what is drawn, what shows a tooltip and what a click hits
 * come from the same arithmetic. Each Text keeps the elided string it draws beside the full one,
 * and a tooltip appears only where the two differ. A left-button release becomes the triggered
 * signal, carrying the button under the pointer or select. The only state is the icon source set
 * through setIconSource.
 */
#include "Main/History/HistoryRowDelegate.h"

#include "App/Style/Symbols.h"
#include "App/Style/Theme.h"
#include "App/Style/Typography.h"
#include "Main/History/HistoryListModel.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QToolTip>

#include <cmath>

namespace {

using Role = HistoryListModel::Role;
namespace Geometry = HistoryRowGeometry;

// Vertical space below the first line and again below the two body lines.
constexpr int lineGap = 7;
constexpr int measuresHeight = 14;
// Corner radius of the row's panel.
constexpr qreal radius = 13;

QVariant value(const QModelIndex &index, Role role)
{
    return index.data(int(role));
}

QFont chipFont()
{
    return Typography::font(TextStyle::caption2, QFont::Medium);
}

QFont smallFont()
{
    return Typography::font(TextStyle::caption2);
}

// A name or date on one line: line breaks and runs of blanks read as one space.
QString oneLine(const QString &text)
{
    return text.simplified();
}

// The narrowest a shortened text may be: a letter and the ellipsis.
int shortestText(const QFontMetrics &metrics)
{
    // Passed on as the minimum, so a shortened text never gets less room than a wide letter and
    // its ellipsis.
    return metrics.horizontalAdvance(QStringLiteral("W…"));
}

// A text with no room keeps its full string but gets an empty shown string and rectangle, so it is
// neither drawn nor hovered; otherwise it is elided on the right to the rectangle's width.
HistoryRowDelegate::Text fitted(const QString &full, const QRect &rect, const QFontMetrics &metrics)
{
    if (rect.isEmpty())
        return {QString(), full, QRect()};
    return {metrics.elidedText(full, Qt::ElideRight, rect.width()), full, rect};
}

// `text` in at most two lines of `width`, the second ending in an ellipsis when text is left over.
QStringList twoLines(const QString &text, const QFont &font, int width)
{
    QString flat = text;
    // QTextLayout breaks lines at the Unicode line separator, so the text's own line breaks start
    // a new line.
    flat.replace(QChar(u'\n'), QChar(QChar::LineSeparator));
    QTextLayout layout(flat, font);
    QTextOption option;
    // A word wider than the line is broken inside the word instead of running past the right edge.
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
        // When text remains after the second line, that line is replaced by everything from its
        // start, flattened and elided, so the ellipsis shows what was cut.
        if (i == 1 && line.textStart() + line.textLength() < flat.size())
            lines.last() =
                QFontMetrics(font).elidedText(flat.mid(line.textStart()).simplified(), Qt::ElideRight, width);
    }
    layout.endLayout();
    // Spaces left at the wrap points are dropped so lines start flush at the left edge.
    for (QString &l : lines)
        l = l.trimmed();
    return lines;
}

// The capsule fills the whole chip, but the text goes into the narrower padded rectangle held by
// the Text; an empty chip draws nothing.
void drawChip(QPainter *p, const HistoryRowDelegate::Text &text, const QRect &chip, const QColor &fill,
              const QColor &textColor)
{
    if (chip.isEmpty())
        return;
    const QRectF box(chip);
    p->setPen(Qt::NoPen);
    p->setBrush(fill);
    p->drawRoundedRect(box, box.height() / 2.0, box.height() / 2.0);
    p->setFont(chipFont());
    p->setPen(textColor);
    p->drawText(text.rect, Qt::AlignCenter, text.shown);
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

// Maps each action onto its geometry button; select has no button and so no rectangle.
QRect HistoryRowDelegate::actionRect(const QRect &rowRect, Action action, bool hasAudio)
{
    switch (action) {
    case Action::play: return Geometry::button(rowRect, Geometry::Button::play, hasAudio);
    case Action::star: return Geometry::button(rowRect, Geometry::Button::star, hasAudio);
    case Action::copy: return Geometry::button(rowRect, Geometry::Button::copy, hasAudio);
    case Action::remove: return Geometry::button(rowRect, Geometry::Button::remove, hasAudio);
    case Action::select: return {};
    }
    // Reached only by a value outside the enumeration.
    return {};
}

// An empty play slot contains no point, so a row without a recording can never report play; a
// point over no button selects the row.
HistoryRowDelegate::Action HistoryRowDelegate::actionAt(const QRect &rowRect, const QPoint &point, bool hasAudio)
{
    for (Action action : {Action::play, Action::star, Action::copy, Action::remove}) {
        if (actionRect(rowRect, action, hasAudio).contains(point))
            return action;
    }
    return Action::select;
}

// Recomputed on every paint, tooltip and click; nothing is cached between calls.
HistoryRowDelegate::Layout HistoryRowDelegate::layout(const QRect &r, const QModelIndex &index)
{
    Layout out;
    const bool hasAudio = value(index, Role::hasAudio).toBool();
    // Only slots that exist are kept, so a row without a recording lists three buttons.
    for (Action action : {Action::play, Action::star, Action::copy, Action::remove}) {
        const QRect slot = actionRect(r, action, hasAudio);
        if (!slot.isEmpty())
            out.buttons.append(slot);
    }

    const QFontMetrics chipMetrics(chipFont());
    const QFontMetrics smallMetrics(smallFont());
    // Room for a whole text is rounded up, so that eliding to it keeps the text whole.
    const auto advance = [](const QFont &font, const QString &text) {
        return int(std::ceil(QFontMetricsF(font).horizontalAdvance(text)));
    };
    const QString app = oneLine(value(index, Role::appText).toString());
    const QString date = oneLine(value(index, Role::dateText).toString());
    const QVariant topicValue = value(index, Role::topic);
    // Only a null topic counts as none; any other value, even an empty string, gets a width and
    // leaves it to the geometry whether its chip fits.
    const QString topic = topicValue.isNull() ? QString() : oneLine(topicValue.toString());
    Geometry::FirstLineTexts widths;
    widths.app = advance(chipFont(), app);
    widths.date = advance(smallFont(), date);
    if (!topicValue.isNull())
        widths.topic = advance(chipFont(), topic);
    widths.minimum = shortestText(chipMetrics);
    // The chip is six pixels taller than its font, but never taller than the first line.
    widths.chipHeight = std::min(chipMetrics.height() + 6, Geometry::firstLineHeight);
    out.firstLine = Geometry::firstLine(r, widths, hasAudio);
    out.app = fitted(app, out.firstLine.appText, chipMetrics);
    out.date = fitted(date, out.firstLine.date, smallMetrics);
    if (!topicValue.isNull())
        out.topic = fitted(topic, out.firstLine.topicText, chipMetrics);

    const QFont callout = Typography::font(TextStyle::callout);
    const QFontMetrics calloutMetrics(callout);
    // The body starts below the padding, the first line and one gap: 12 + 20 + 7 pixels under the
    // row's top.
    const int textTop = r.top() + Geometry::pad + Geometry::firstLineHeight + lineGap;
    // Clamped so a row narrower than its padding yields zero-width lines, not negative ones.
    const int textWidth = std::max(0, r.width() - 2 * Geometry::pad);
    int y = textTop;
    for (const QString &line : twoLines(value(index, Role::cleanedText).toString(), callout, textWidth)) {
        // The shown and full strings are the same, so body lines never ask for a tooltip; each
        // line is one font height tall and lines step by the line spacing.
        out.body.append({line, line, QRect(r.left() + Geometry::pad, y, textWidth, calloutMetrics.height())});
        y += calloutMetrics.lineSpacing();
    }

    // Words, duration and pace are always listed; the fillers count follows only when its text is
    // not empty, and this order has to match the symbols list in paint.
    QStringList measures{value(index, Role::wordsText).toString(), value(index, Role::durationText).toString(),
                         value(index, Role::paceText).toString()};
    const QString fillers = value(index, Role::fillersText).toString();
    if (!fillers.isEmpty())
        measures.append(fillers);
    QList<int> measureWidths;
    for (const QString &m : measures)
        measureWidths.append(advance(smallFont(), m));
    // Placed as if the body had two lines, so the measures sit at the same height in every row
    // whatever the text's length.
    const int measuresTop = textTop + 2 * calloutMetrics.lineSpacing() + lineGap;
    out.measurePlaces = Geometry::measures(r, measuresTop, measuresHeight, measureWidths, shortestText(smallMetrics));
    // The geometry may place fewer measures than asked for on a narrow row; looping over the
    // places keeps measures and measurePlaces the same length, which paint relies on.
    for (int i = 0; i < out.measurePlaces.size(); ++i)
        out.measures.append(fitted(measures.at(i), out.measurePlaces.at(i).text, smallMetrics));
    return out;
}

void HistoryRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The view's own palette is preferred so the row follows the widget's light or dark look.
    const QPalette &palette = option.widget ? option.widget->palette() : option.palette;
    const bool dark = Theme::isDark(palette);
    const QRect r = option.rect;
    const bool selected = value(index, Role::selected).toBool();
    const QColor secondary = Typography::secondaryText().resolve(dark);
    // Lime marks and text cannot be seen on a light row: there they take the accent's text shade.
    const QColor accent = Theme::accentText().resolve(dark);
    const QColor primary = Typography::primaryText().resolve(dark);
    // Symbols are rendered at the device's pixel ratio so they stay sharp on high-density screens.
    const qreal ratio = painter->device()->devicePixelRatioF();
    // The same layout that helpEvent and editorEvent use, so drawing and hit testing agree.
    const Layout parts = layout(r, index);

    // Paired with the restore at the end, so the pens, brushes, fonts and render hints set here do
    // not leak into other rows.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);

    // The row's panel; the border lies inside its edge.
    const qreal border = selected ? 1.5 : 1.0;
    // A stroke is centred on its path, so insetting by half the pen width keeps it inside the row;
    // a 1.5 pixel border insets by 0.75.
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
    if (!parts.firstLine.icon.isEmpty()) {
        QPixmap icon;
        // With no icon source set, or when it returns a null pixmap, the dashed placeholder symbol
        // is drawn instead.
        if (m_iconSource) {
            const QVariant bundle = value(index, Role::appBundleId);
            // A null bundle role reaches the source as nullopt rather than as an empty string.
            icon = m_iconSource(bundle.isNull() ? std::nullopt : std::optional<QString>(bundle.toString()));
        }
        if (icon.isNull())
            icon = Symbols::pixmap(QStringLiteral("app.dashed"), Geometry::iconSize, secondary, ratio);
        painter->drawPixmap(parts.firstLine.icon, icon);
    }
    drawChip(painter, parts.app, parts.firstLine.appChip, Theme::chipFill().resolve(dark), primary);
    if (!parts.date.rect.isEmpty()) {
        painter->setFont(smallFont());
        painter->setPen(secondary);
        painter->drawText(parts.date.rect, Qt::AlignVCenter | Qt::AlignLeft, parts.date.shown);
    }
    // The topic chip is tinted purple at 30% opacity.
    QColor topicTint = Theme::chartPurple().resolve(dark);
    topicTint.setAlphaF(0.3f);
    drawChip(painter, parts.topic, parts.firstLine.topicChip, topicTint, primary);

    const bool hasAudio = value(index, Role::hasAudio).toBool();
    const auto drawButton = [&](Action action, const QString &symbol, int size, const QColor &color) {
        const QRect slot = actionRect(r, action, hasAudio);
        if (slot.isEmpty())
            return;
        // A square of `size` is centred in the button slot by integer halves and nudged one pixel
        // right and down.
        const QRect target(slot.center().x() - size / 2 + 1, slot.center().y() - size / 2 + 1, size, size);
        painter->drawPixmap(target, Symbols::pixmap(symbol, size, color, ratio));
    };
    const bool playing = value(index, Role::playing).toBool();
    // While the recording plays, the play button becomes a stop button in the accent colour.
    drawButton(Action::play, playing ? QStringLiteral("stop.circle.fill") : QStringLiteral("play.circle"), 12,
               playing ? accent : secondary);
    const bool starred = value(index, Role::starred).toBool();
    drawButton(Action::star, starred ? QStringLiteral("star.fill") : QStringLiteral("star"), 11,
               starred ? accent : secondary);
    const bool copied = value(index, Role::copied).toBool();
    drawButton(Action::copy, copied ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("doc.on.doc"), 11,
               copied ? accent : secondary);
    drawButton(Action::remove, QStringLiteral("trash"), 11, secondary);

    // The text, at most two lines.
    painter->setFont(Typography::font(TextStyle::callout));
    painter->setPen(primary);
    for (const Text &line : parts.body)
        painter->drawText(line.rect, Qt::AlignLeft | Qt::AlignVCenter, line.shown);

    // The measures; the count of removed fillers, when there is one, comes last and in the accent.
    const bool withFillers = !value(index, Role::fillersText).toString().isEmpty();
    // Indexed by measure position: words, duration, pace and, when present, fillers.
    static const QStringList symbols{QStringLiteral("text.word.spacing"), QStringLiteral("clock"),
                                     QStringLiteral("speedometer"), QStringLiteral("sparkles")};
    painter->setFont(smallFont());
    for (int i = 0; i < parts.measures.size(); ++i) {
        // Only the fourth measure, the fillers count, takes the accent, and only when that count
        // is shown.
        const QColor color = withFillers && i == 3 ? accent : secondary;
        painter->drawPixmap(parts.measurePlaces.at(i).symbol,
                            Symbols::pixmap(symbols.at(i), Geometry::measureSymbol, color, ratio));
        painter->setPen(color);
        painter->drawText(parts.measures.at(i).rect, Qt::AlignLeft | Qt::AlignVCenter, parts.measures.at(i).shown);
    }

    painter->restore();
}

bool HistoryRowDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                   const QModelIndex &index)
{
    // Any event other than a tooltip request, or one on an invalid index, is left to the base
    // class.
    if (event->type() != QEvent::ToolTip || !index.isValid())
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const Layout parts = layout(option.rect, index);
    // A chip answers over its whole capsule, not only over its letters.
    const QList<std::pair<QRect, const Text *>> places{{parts.firstLine.appChip, &parts.app},
                                                       {parts.date.rect, &parts.date},
                                                       {parts.firstLine.topicChip, &parts.topic}};
    for (const auto &[place, text] : places) {
        // Only a text that was shortened shows a tooltip, and a chip counts as hit anywhere on its
        // capsule.
        if (place.contains(event->pos()) && text->shown != text->full) {
            // Passing the place makes the tooltip vanish once the pointer leaves that part.
            QToolTip::showText(event->globalPos(), text->full, view->viewport(), place);
            return true;
        }
    }
    for (const Text &measure : parts.measures) {
        if (measure.rect.contains(event->pos()) && measure.shown != measure.full) {
            QToolTip::showText(event->globalPos(), measure.full, view->viewport(), measure.rect);
            return true;
        }
    }
    // No shortened text under the pointer: any visible tooltip is hidden and true is returned, so
    // the base class does not show the model's tooltip.
    QToolTip::hideText();
    event->ignore();
    return true;
}

bool HistoryRowDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                     const QModelIndex &index)
{
    // Only a left-button release inside the row acts; press, move and other buttons fall through
    // to the base class.
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton && option.rect.contains(mouse->position().toPoint())) {
            const bool hasAudio = index.data(int(Role::hasAudio)).toBool();
            // The action is worked out from the release point, so a click outside every button
            // selects the row, and the event is consumed.
            Q_EMIT triggered(actionAt(option.rect, mouse->position().toPoint(), hasAudio), index);
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}
