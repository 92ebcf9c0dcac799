/*
 * Draws the samples as one rounded bar per sample and lets a click pick a point to seek to. Bar
 * rectangles, which bars count as lit, and the click-to-fraction mapping all come from
 * WaveformGeometry. The setters store state and schedule a repaint, and painting reads that state
 * back. While `m_current` is false no bar is lit, whatever `m_progress` holds. Pressing the left
 * button does nothing by itself; releasing it turns its x position into a fraction and emits
 * `seekRequested`.
 */
#include "Main/History/WaveformStrip.h"

#include "App/Style/Theme.h"
#include "Main/History/WaveformGeometry.h"

#include <QMouseEvent>
#include <QPainter>

WaveformStrip::WaveformStrip(QWidget *parent)
    : QWidget(parent)
{
    // The fixed height matches the height `sizeHint` reports; only the width follows the layout.
    setFixedHeight(stripHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(QStringLiteral("Waveform"));
}

void WaveformStrip::setSamples(const QList<float> &samples)
{
    m_samples = samples;
    update();
}

void WaveformStrip::setProgress(bool current, double progress)
{
    // Exact comparison: a repeated identical update skips the repaint, and any change to either
    // value causes one.
    if (current == m_current && progress == m_progress)
        return;
    m_current = current;
    m_progress = progress;
    update();
}

int WaveformStrip::litBars() const
{
    int lit = 0;
    const int n = int(m_samples.size());
    for (int i = 0; i < n; ++i)
        lit += m_current && WaveformGeometry::lit(i, n, m_progress) ? 1 : 0;
    return lit;
}

QSize WaveformStrip::sizeHint() const
{
    return {300, stripHeight};
}

void WaveformStrip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Resolved against the palette on each paint, so the idle colour follows palette changes
    // without a setter.
    const QColor idle = Theme::waveIdle().resolve(palette());
    const QList<QRectF> bars = WaveformGeometry::bars(m_samples, size());
    const int n = int(bars.size());
    for (int i = 0; i < n; ++i) {
        const bool lit = m_current && WaveformGeometry::lit(i, n, m_progress);
        painter.setBrush(lit ? Theme::lime() : idle);
        // Half the smaller side gives fully rounded ends. For example, a bar 4 wide and 20 high
        // gets radius 2.
        const qreal r = std::min(bars[i].width(), bars[i].height()) / 2;
        painter.drawRoundedRect(bars[i], r, r);
    }
}

// Accepting the press makes this widget receive the matching release, which Qt sends to the widget
// that took the press.
void WaveformStrip::mousePressEvent(QMouseEvent *event)
{
    // Nothing moves while the pointer is held; the release decides.
    event->accept();
}

void WaveformStrip::mouseReleaseEvent(QMouseEvent *event)
{
    // Releases of any other button are ignored and ask for no seek.
    if (event->button() != Qt::LeftButton)
        return;
    Q_EMIT seekRequested(WaveformGeometry::seekFraction(event->position().x(), width()));
}
