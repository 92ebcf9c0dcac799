#include "Shell/ProgressNotice.h"

#include "App/Style/Theme.h"
#include "App/Style/Typography.h"

#include <QDeadlineTimer>
#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

ProgressNotice::ProgressNotice(const QString &text, QWidget *parent)
    : QWidget(parent, Qt::Dialog)
{
    setWindowTitle(QStringLiteral("Quillet"));
    auto *label = new QLabel(text, this);
    label->setObjectName(QStringLiteral("progressText"));
    label->setFont(Typography::font(TextStyle::title3));
    Typography::setTextColor(label, Typography::primaryText());
    label->setAlignment(Qt::AlignCenter);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(48, 28, 48, 28);
    layout->addWidget(label);
    QPalette background = palette();
    background.setColor(QPalette::Window, Theme::canvas().resolve(background));
    setPalette(background);
    setAutoFillBackground(true);
    fit();
}

void ProgressNotice::fit()
{
    adjustSize();
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame = rect();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

void ProgressNotice::setText(const QString &text)
{
    findChild<QLabel *>(QStringLiteral("progressText"))->setText(text);
    fit();
    if (m_drawn) {
        repaint();
        QGuiApplication::sync();
    }
}

void ProgressNotice::showDrawn(int timeoutMs)
{
    show();
    // The window is mapped once the display says so; a paint before that reaches nothing.
    const auto exposed = [this] { return windowHandle() && windowHandle()->isExposed(); };
    if (!exposed()) {
        const QDeadlineTimer deadline(timeoutMs);
        QEventLoop loop;
        QTimer check;
        connect(&check, &QTimer::timeout, &loop, [&] {
            if (exposed() || deadline.hasExpired())
                loop.quit();
        });
        check.start(5);
        loop.exec();
    }
    if (!exposed())
        return;
    // Painted and handed to the display now, not at the next turn of an event loop that the
    // caller is about to keep busy; sync() waits until the display has it.
    repaint();
    QGuiApplication::sync();
    m_drawn = true;
}

void ProgressNotice::closeWhenDrawn(QWidget *successor, int timeoutMs)
{
    if (!successor) {
        deleteLater();
        return;
    }
    m_successor = successor;
    successor->installEventFilter(this);
    QTimer::singleShot(timeoutMs, this, &QObject::deleteLater);
}

bool ProgressNotice::eventFilter(QObject *watched, QEvent *event)
{
    // The successor's paint goes to the display at the end of this round of painting; the notice
    // goes after that, so the two overlap rather than leave a gap.
    if (watched == m_successor && event->type() == QEvent::Paint) {
        m_successor->removeEventFilter(this);
        QTimer::singleShot(0, this, &QObject::deleteLater);
    }
    return QWidget::eventFilter(watched, event);
}
