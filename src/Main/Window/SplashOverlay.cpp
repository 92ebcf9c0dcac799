/*
 * Paints a cover in the palette's canvas colour, with the artwork, name and motto stacked in the
 * centre, and swallows mouse and wheel input while it is visible. dismissAfter arms a single-shot
 * timer. When the timer fires, it installs an opacity effect and animates it from 1 to 0. When the
 * animation finishes, the overlay hides itself and emits dismissed.
 */
#include "Main/Window/SplashOverlay.h"

#include "App/Style/Symbols.h"
#include "App/Style/Theme.h"
#include "App/Style/Typography.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QTimer>
#include <QVBoxLayout>

SplashOverlay::SplashOverlay(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("splash"));
    auto *column = new QVBoxLayout(this);
    column->setSpacing(14);
    column->addStretch(1);
    auto *art = new QLabel(this);
    art->setPixmap(Symbols::artwork(QStringLiteral("QuilletIcon"), 112, devicePixelRatioF()));
    art->setFixedSize(112, 112);
    column->addWidget(art, 0, Qt::AlignHCenter);
    auto *name = new QLabel(QStringLiteral("Quillet"), this);
    name->setFont(Typography::font(TextStyle::title, QFont::Bold));
    Typography::setTextColor(name, Typography::primaryText());
    column->addWidget(name, 0, Qt::AlignHCenter);
    auto *motto = new QLabel(QStringLiteral("Capture. Understand. Improve."), this);
    motto->setFont(Typography::font(TextStyle::callout));
    Typography::setTextColor(motto, Typography::secondaryText());
    column->addWidget(motto, 0, Qt::AlignHCenter);
    column->addStretch(1);
}

void SplashOverlay::dismissAfter(int delayMs, int fadeMs)
{
    // The flag is never cleared, so later calls do nothing and only one timer and one fade ever
    // run.
    if (m_dismissing)
        return;
    m_dismissing = true;
    // With this as the context object, the lambda never runs if the overlay is destroyed before
    // the delay ends.
    QTimer::singleShot(delayMs, this, [this, fadeMs] {
        m_opacity = new QGraphicsOpacityEffect(this);
        m_opacity->setOpacity(1.0);
        setGraphicsEffect(m_opacity);
        auto *fade = new QPropertyAnimation(m_opacity, "opacity", this);
        fade->setDuration(fadeMs);
        fade->setStartValue(1.0);
        fade->setEndValue(0.0);
        fade->setEasingCurve(QEasingCurve::OutQuad);
        connect(fade, &QPropertyAnimation::finished, this, [this] {
            hide();
            Q_EMIT dismissed();
        });
        // DeleteWhenStopped frees the animation once it ends; the effect stays, owned by the
        // widget through setGraphicsEffect.
        fade->start(QAbstractAnimation::DeleteWhenStopped);
    });
}

void SplashOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::canvas().resolve(palette()));
}

// Clicks on the splash select nothing beneath it.
void SplashOverlay::mousePressEvent(QMouseEvent *event)
{
    event->accept();
}

void SplashOverlay::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
}

void SplashOverlay::mouseDoubleClickEvent(QMouseEvent *event)
{
    event->accept();
}

void SplashOverlay::wheelEvent(QWheelEvent *event)
{
    event->accept();
}
