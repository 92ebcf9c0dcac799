#include "Shell/RestoreProgress.h"

#include "App/Style/Theme.h"
#include "App/Style/Typography.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

RestoreProgress::RestoreProgress(QWidget *parent)
    : QWidget(parent, Qt::Dialog)
{
    setObjectName(QStringLiteral("restoreProgress"));
    setWindowTitle(QStringLiteral("Quillet"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto *label = new QLabel(text(), this);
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
    adjustSize();
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame = rect();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}
