/*
 * A fixed-height, horizontally stretching drop target that draws a dashed rounded border around a
 * centred symbol and the current file's name. Dragging anything that carries URLs over it switches
 * it to the targeted look, which tints the symbol and the border with the accent. Leaving or
 * dropping switches it back. On a drop only the first URL counts, and fileDropped carries its
 * local path when it is a local file.
 */
#include "Main/FileTranscribe/FileDropZone.h"

#include "App/Style/Symbols.h"
#include "App/Style/Theme.h"

#include <QDragEnterEvent>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

FileDropZone::FileDropZone(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("dropZone"));
    setAcceptDrops(true);
    setFixedHeight(120);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *column = new QVBoxLayout(this);
    column->setSpacing(6);
    column->addStretch(1);
    m_symbol = new QLabel(this);
    m_symbol->setProperty("symbol", QStringLiteral("waveform.and.mic"));
    column->addWidget(m_symbol, 0, Qt::AlignHCenter);
    m_name = new QLabel(this);
    m_name->setObjectName(QStringLiteral("dropZoneName"));
    QFont callout = m_name->font();
    callout.setPixelSize(12);
    m_name->setFont(callout);
    column->addWidget(m_name, 0, Qt::AlignHCenter);
    column->addStretch(1);
    // Both setters run once so that the label reads the placeholder and the symbol has its pixmap
    // before the first show.
    setFileName({});
    setTargeted(false);
}

void FileDropZone::setFileName(const QString &fileName)
{
    m_name->setText(fileName.isEmpty() ? QStringLiteral("Drop a file here") : fileName);
}

void FileDropZone::setTargeted(bool targeted)
{
    m_targeted = targeted;
    const QColor secondary = palette().color(QPalette::WindowText);
    // The accent as a symbol and a thin line: lime on white would vanish in light.
    const QColor accent = Theme::accentText().resolve(palette());
    m_symbol->setPixmap(
        Symbols::pixmap(QStringLiteral("waveform.and.mic"), 26, targeted ? accent : secondary, devicePixelRatioF()));
    update();
}

void FileDropZone::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor border = palette().color(QPalette::WindowText);
    border.setAlphaF(0.5f);
    QPen pen(m_targeted ? Theme::accentText().resolve(palette()) : border, 2);
    // With the pen width of 2 this gives 7 px of dash and 6 px of gap.
    pen.setDashPattern({7.0 / 2, 6.0 / 2}); // in pen widths
    painter.setPen(pen);
    QPainterPath path;
    // The path is inset by 1 because the 2-px pen is centred on it, so the outer half of the
    // stroke stays inside the widget instead of being clipped.
    path.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 14, 14);
    painter.drawPath(path);
}

void FileDropZone::dragEnterEvent(QDragEnterEvent *event)
{
    // A drag without URLs is not accepted, so the zone stays untargeted and no drop follows.
    if (event->mimeData()->hasUrls()) {
        event->acceptProposedAction();
        setTargeted(true);
    }
}

void FileDropZone::dragLeaveEvent(QDragLeaveEvent *)
{
    setTargeted(false);
}

void FileDropZone::dropEvent(QDropEvent *event)
{
    // The look is reset first, so it also clears when the drop carries no URLs.
    setTargeted(false);
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty())
        return;
    event->acceptProposedAction();
    // Only the first item counts; something that is not a local file does nothing.
    if (urls.constFirst().isLocalFile())
        Q_EMIT fileDropped(urls.constFirst().toLocalFile());
}
