#include "Capture/Desktop/IndicatorView.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// Around the capsule for its shadow's sake; inside it the dot and the text.
constexpr int margin = 6;
constexpr int padding = 18;
constexpr int dotSize = 11;
constexpr int dotGap = 9;
constexpr int textLeft = margin + padding + dotSize + dotGap;
constexpr int textRight = padding + margin;

} // namespace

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
    setFixedSize(widthFor(label), panelHeight);
    m_pulse.stop();
    m_scale = restingScale;
    m_pulse.start();
    update();
}

int IndicatorView::widthFor(const QString &label) const
{
    return std::max(panelWidth, textLeft + QFontMetrics(labelFont()).horizontalAdvance(label) + textRight);
}

QFont IndicatorView::labelFont() const
{
    QFont font = this->font();
    font.setPixelSize(12);
    font.setWeight(QFont::DemiBold);
    return font;
}

void IndicatorView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF capsule = QRectF(rect()).adjusted(margin, margin, -margin, -margin);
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
    const qreal dot = dotSize * m_scale;
    const QPointF dotCentre(margin + padding + dotSize / 2.0, capsule.center().y());
    p.setPen(Qt::NoPen);
    p.setBrush(m_color);
    p.drawEllipse(dotCentre, dot / 2, dot / 2);

    const QFont font = labelFont();
    p.setFont(font);
    p.setPen(palette().color(QPalette::WindowText));
    const QRectF text(textLeft, capsule.top(), width() - textLeft - textRight, capsule.height());
    // Whole unless the panel was held narrower than the label (a screen narrower than it).
    const QString shown = QFontMetrics(font).elidedText(m_label, Qt::ElideRight, int(std::ceil(text.width())));
    p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, shown);
}
