#pragma once

#include <QList>
#include <QWidget>

/// The player bar's waveform: one rounded bar per sample, lit in lime up to the playing position,
/// and the seek strip: a click, or a drag when it is released, asks to seek to that point.
class WaveformStrip : public QWidget
{
    Q_OBJECT
public:
    static constexpr int stripHeight = 44;

    explicit WaveformStrip(QWidget *parent = nullptr);

    void setSamples(const QList<float> &samples);
    QList<float> samples() const { return m_samples; }
    /// Lit bars follow `progress` only while `current`.
    void setProgress(bool current, double progress);
    /// How many bars are lit now.
    int litBars() const;

    QSize sizeHint() const override;

Q_SIGNALS:
    /// The pointer was released at this fraction (0 to 1) of the strip's width.
    void seekRequested(double fraction);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QList<float> m_samples;
    bool m_current = false;
    double m_progress = 0;
};
