#pragma once

#include <QStringList>
#include <QWidget>

/// A row of segments on one capsule track, exactly one of them chosen: the dashboard's period
/// picker. Clicking a segment, or the arrow keys, choose; the chosen segment's label is the
/// accessible value.
class SegmentedPicker : public QWidget
{
    Q_OBJECT
public:
    explicit SegmentedPicker(const QStringList &labels, QWidget *parent = nullptr);

    QStringList labels() const { return m_labels; }
    int currentIndex() const { return m_current; }
    /// Chooses a segment; emits `currentIndexChanged` when it differs from the chosen one.
    void setCurrentIndex(int index);
    /// The area of segment `index`, for clicks.
    QRect segmentRect(int index) const;

    QSize sizeHint() const override;

Q_SIGNALS:
    void currentIndexChanged(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QStringList m_labels;
    int m_current = 0;
};
