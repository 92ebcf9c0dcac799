#pragma once

#include <QColor>
#include <QVariantAnimation>
#include <QWidget>

/// The recording indicator's window: a capsule with a pulsing coloured dot and a short text. It
/// never takes the focus, lets clicks through to the window below and stays above other windows.
/// It is 170 × 44 and grows wider for a label that would not fit, so no label is cut; only a label
/// wider than the screen ends in an ellipsis.
class IndicatorView : public QWidget
{
    Q_OBJECT
public:
    /// The narrowest the panel gets.
    static constexpr int panelWidth = 170;
    static constexpr int panelHeight = 44;
    static constexpr qreal restingScale = 0.55;
    static constexpr int pulseMs = 700;

    IndicatorView();

    /// Replaces the content, sizes the panel to the label and restarts the pulse from its resting
    /// size.
    void setContent(const QString &label, const QColor &color);

    /// The width the panel takes for `label`: at least `panelWidth`.
    int widthFor(const QString &label) const;
    /// The label's font: the callout size at semibold weight.
    QFont labelFont() const;

    QString label() const { return m_label; }
    QColor color() const { return m_color; }
    qreal dotScale() const { return m_scale; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_label;
    QColor m_color;
    qreal m_scale = restingScale;
    QVariantAnimation m_pulse;
};
