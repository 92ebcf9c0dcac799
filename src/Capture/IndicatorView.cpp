/*
 * Draws a small always-on-top status capsule that never takes focus or mouse input: a coloured dot
 * pulsing beside a one-line label. setContent swaps the colour and text and restarts the pulse.
 * The animation writes each frame's scale into m_scale and repaints, and paintEvent draws from
 * that scale.
 */
#include "Capture/IndicatorView.h"

#include <QPainter>
#include <QPainterPath>

IndicatorView::IndicatorView()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus
                           | Qt::WindowTransparentForInput)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(panelWidth, panelHeight);
    setWindowTitle(QStringLiteral("Quillet"));

    // Between resting size and full size, eased both ways, for ever.
    m_pulse.setStartValue(restingScale);
    m_pulse.setEndValue(1.0);
    m_pulse.setDuration(pulseMs);
    m_pulse.setEasingCurve(QEasingCurve::InOutSine);
    m_pulse.setLoopCount(-1);
    // A looping animation jumps back to its start value at each new loop; flipping direction at
    // each loop boundary turns that jump into a smooth swing back.
    connect(&m_pulse, &QVariantAnimation::currentLoopChanged, this, [this] {
        m_pulse.setDirection(m_pulse.direction() == QAbstractAnimation::Forward ? QAbstractAnimation::Backward
                                                                                 : QAbstractAnimation::Forward);
    });
    connect(&m_pulse, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_scale = value.toReal();
        update();
    });
}

void IndicatorView::setContent(const QString &label, const QColor &color)
{
    m_label = label;
    m_color = color;
    // The pulse is stopped and reset to forward from rest, so every new content starts the same
    // way, whatever phase the old pulse was in.
    m_pulse.stop();
    m_pulse.setDirection(QAbstractAnimation::Forward);
    m_scale = restingScale;
    m_pulse.start();
    update();
}

void IndicatorView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // 6 px around the capsule for its shadow's sake; the capsule is 158 × 32.
    const QRectF capsule = QRectF(rect()).adjusted(6, 6, -6, -6);
    const qreal radius = capsule.height() / 2;
    QPainterPath path;
    path.addRoundedRect(capsule, radius, radius);
    // A thin translucent surface (there is no blur behind windows here).
    QColor surface = palette().color(QPalette::Window);
    surface.setAlphaF(0.82f);
    p.fillPath(path, surface);
    // Border stroked inside the capsule's edge.
    QColor border = m_color;
    border.setAlphaF(0.55f);
    const qreal line = 1.5;
    p.setPen(QPen(border, line));
    // The rectangle is inset by half the pen width, with the radius shrunk to match, so the whole
    // 1.5 px stroke lies inside the filled path.
    p.drawRoundedRect(capsule.adjusted(line / 2, line / 2, -line / 2, -line / 2), radius - line / 2, radius - line / 2);

    p.setClipPath(path);
    const qreal dot = 11 * m_scale;
    // At full scale the 11 px dot spans 18 to 29 px from the capsule's left edge; the text starts
    // 9 px after it, at 38.
    const QPointF dotCentre(capsule.left() + 18 + 5.5, capsule.center().y());
    p.setPen(Qt::NoPen);
    p.setBrush(m_color);
    p.drawEllipse(dotCentre, dot / 2, dot / 2);

    QFont font = this->font();
    font.setPixelSize(12);
    font.setWeight(QFont::DemiBold);
    p.setFont(font);
    p.setPen(palette().color(QPalette::WindowText));
    const QRectF text(capsule.left() + 18 + 11 + 9, capsule.top(), capsule.width(), capsule.height());
    p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, m_label);
}
