#include "Main/Widgets/ElidedLabel.h"

#include <QEvent>

#include <algorithm>

namespace {

const QString ellipsis = QStringLiteral("…");

/// The text laid out in `width`, wrapping when `lines` is more than one.
QRect laidOut(const QFontMetrics &metrics, int width, int lines, const QString &text)
{
    if (lines == 1)
        return {0, 0, metrics.horizontalAdvance(text), metrics.height()};
    return metrics.boundingRect(QRect(0, 0, std::max(1, width), 1 << 20), Qt::TextWordWrap, text);
}

/// `text` shortened, with "…", until it stands in `lines` lines of `width`.
QString elided(const QFontMetrics &metrics, int width, int lines, const QString &text)
{
    if (lines == 1)
        return metrics.elidedText(text, Qt::ElideRight, width);
    // A word longer than the line does not wrap: its width counts too. A wrapped line may stand
    // a pixel taller than the font's line spacing: lines are counted as laid out.
    const int height = lines * metrics.boundingRect(QRect(0, 0, 1 << 20, 1 << 20), 0, ellipsis).height();
    const auto fits = [&](const QString &candidate) {
        const QRect box = laidOut(metrics, width, lines, candidate);
        return box.width() <= width && box.height() <= height;
    };
    if (fits(text))
        return text;
    qsizetype keep = 0;
    qsizetype low = 0;
    qsizetype high = text.size() - 1;
    while (low <= high) {
        const qsizetype middle = (low + high) / 2;
        if (fits(text.left(middle).trimmed() + ellipsis)) {
            keep = middle;
            low = middle + 1;
        } else {
            high = middle - 1;
        }
    }
    return text.left(keep).trimmed() + ellipsis;
}

} // namespace

ElidedLabel::ElidedLabel(const QString &text, QWidget *parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setFullText(text);
}

void ElidedLabel::setFullText(const QString &text)
{
    m_fullText = text;
    setAccessibleName(text);
    updateGeometry();
    elide();
}

void ElidedLabel::setMaximumLines(int lines)
{
    m_maximumLines = std::max(1, lines);
    setWordWrap(m_maximumLines > 1);
    updateGeometry();
    elide();
}

int ElidedLabel::textWidth(int width) const
{
    return std::max(0, width - frameWidth());
}

int ElidedLabel::frameWidth() const
{
    const QMargins m = contentsMargins();
    return m.left() + m.right() + 2 * margin();
}

int ElidedLabel::frameHeight() const
{
    const QMargins m = contentsMargins();
    return m.top() + m.bottom() + 2 * margin();
}

QSize ElidedLabel::sizeHint() const
{
    const QFontMetrics metrics(font());
    // Whole on one line when there is room; a wrapping text asks for a reading width at most.
    int wanted = metrics.horizontalAdvance(m_fullText);
    if (m_maximumLines > 1)
        wanted = std::min(wanted, 60 * metrics.averageCharWidth());
    const int hintWidth = wanted + frameWidth();
    return {hintWidth, m_maximumLines > 1 ? heightForWidth(hintWidth) : metrics.height() + frameHeight()};
}

QSize ElidedLabel::minimumSizeHint() const
{
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(ellipsis) + frameWidth(), metrics.height() + frameHeight()};
}

int ElidedLabel::heightForWidth(int width) const
{
    if (m_maximumLines == 1)
        return QLabel::heightForWidth(width);
    const QFontMetrics metrics(font());
    const int room = textWidth(width);
    return laidOut(metrics, room, m_maximumLines, elided(metrics, room, m_maximumLines, m_fullText)).height()
           + frameHeight();
}

void ElidedLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    elide();
}

void ElidedLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        updateGeometry();
        elide();
    }
}

void ElidedLabel::elide()
{
    const QString shown = elided(fontMetrics(), textWidth(width()), m_maximumLines, m_fullText);
    if (shown != text())
        QLabel::setText(shown);
    setToolTip(shown == m_fullText ? QString() : m_fullText);
}
