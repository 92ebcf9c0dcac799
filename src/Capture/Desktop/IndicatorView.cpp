#include "Capture/Desktop/IndicatorView.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

IndicatorView::IndicatorView()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus
                           | Qt::WindowTransparentForInput)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(panelWidth, panelHeight);
    // Its own title, so window searches for the main window never find the indicator.
    setWindowTitle(QStringLiteral("Quillet Indicator"));

    // One cycle is 700 ms out to full size and 700 ms back, eased in and out both ways (a sine
    // ease each half), repeated for ever.
    m_pulse.setStartValue(0.0);
    m_pulse.setEndValue(1.0);
    m_pulse.setDuration(2 * pulseMs);
    m_pulse.setLoopCount(-1);
    connect(&m_pulse, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        const qreal phase = value.toReal();
        m_scale = restingScale + (1.0 - restingScale) * (1.0 - std::cos(2 * M_PI * phase)) / 2;
        update();
    });
}

void IndicatorView::setContent(const QString &label, const QColor &color)
{
    m_label = label;
    m_color = color;
    m_pulse.stop();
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
    p.drawRoundedRect(capsule.adjusted(line / 2, line / 2, -line / 2, -line / 2), radius - line / 2, radius - line / 2);

    p.setClipPath(path);
    const qreal dot = 11 * m_scale;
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
