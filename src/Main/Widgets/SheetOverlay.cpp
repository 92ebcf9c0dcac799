#include "Main/Widgets/SheetOverlay.h"

#include "App/Style/Theme.h"
#include "Main/Widgets/Card.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int topMargin = 40;
constexpr int sheetInset = 0;
} // namespace

SheetOverlay *SheetOverlay::present(QWidget *sheet, QWidget *anchor)
{
    auto *overlay = new SheetOverlay(sheet, anchor->window());
    overlay->show();
    overlay->raise();
    sheet->setFocus(Qt::OtherFocusReason);
    return overlay;
}

SheetOverlay::SheetOverlay(QWidget *sheet, QWidget *window)
    : QWidget(window)
    , m_sheet(sheet)
{
    setObjectName(QStringLiteral("sheetOverlay"));
    setAttribute(Qt::WA_NoMousePropagation);
    setFocusPolicy(Qt::StrongFocus);
    sheet->setParent(this);
    sheet->setAutoFillBackground(false);
    sheet->show();
    connect(sheet, &QObject::destroyed, this, &QObject::deleteLater);
    window->installEventFilter(this);
    sheet->installEventFilter(this);
    place();
}

void SheetOverlay::dismiss()
{
    hide();
    if (m_sheet)
        m_sheet->hide();
    deleteLater();
}

bool SheetOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest)
        place();
    return QWidget::eventFilter(watched, event);
}

void SheetOverlay::place()
{
    if (!parentWidget() || !m_sheet)
        return;
    setGeometry(parentWidget()->rect());
    const QSize size = m_sheet->sizeHint().expandedTo(m_sheet->minimumSizeHint());
    const int height = std::min(size.height(), std::max(0, this->height() - topMargin - sheetInset));
    m_sheet->setGeometry((width() - size.width()) / 2, std::min(topMargin, std::max(0, (this->height() - height) / 2)),
                         size.width(), height);
}

void SheetOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QColor scrim = Theme::ink();
    scrim.setAlphaF(0.35f);
    painter.fillRect(rect(), scrim);
    if (!m_sheet)
        return;
    // The card colours are see-through in dark; under them goes the window's canvas, so nothing of
    // the page shows through the sheet in either appearance.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath panel;
    panel.addRoundedRect(QRectF(m_sheet->geometry()), Card::radius, Card::radius);
    painter.fillPath(panel, Theme::canvas().resolve(palette()));
    painter.restore();
    Card::paintPanel(painter, m_sheet->geometry(), palette());
}

void SheetOverlay::keyPressEvent(QKeyEvent *event)
{
    // The scrim holds the focus after a click on it: Escape is still the sheet's to answer. A key
    // the sheet passes back up stops here, so none reaches the page below.
    if (event->matches(QKeySequence::Cancel) && m_sheet && !m_passingKey) {
        m_passingKey = true;
        QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->text());
        QCoreApplication::sendEvent(m_sheet, &copy);
        m_passingKey = false;
    }
    event->accept();
}
