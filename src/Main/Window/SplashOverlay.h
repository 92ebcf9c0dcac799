#pragma once

#include <QWidget>

class QGraphicsOpacityEffect;

/// Covers the main window for the first moments after it first opens: the artwork, the name and the
/// motto on the canvas, light or dark as its window's palette. It swallows every click while shown,
/// then fades out once and is gone.
class SplashOverlay : public QWidget
{
    Q_OBJECT
public:
    explicit SplashOverlay(QWidget *parent);

    /// Starts the fade after `delayMs`; the overlay hides itself when the fade ends.
    void dismissAfter(int delayMs, int fadeMs);

Q_SIGNALS:
    void dismissed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    QGraphicsOpacityEffect *m_opacity = nullptr;
    bool m_dismissing = false;
};
