/*
 * Implements the clipboard over QClipboard's CLIPBOARD mode by copying every format of the current
 * item as raw bytes and writing them back later. Each method first looks up the clipboard through
 * clipboard() and does nothing, or returns empty or false, when it gets none.
 */
#include "Platform/Qt/QtClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace {

// Null when there is no application object or it is not a QGuiApplication, because
// QGuiApplication::clipboard() needs one.
QClipboard *clipboard()
{
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
}

} // namespace

ClipboardSnapshot QtClipboard::snapshot()
{
    QClipboard *board = clipboard();
    if (!board)
        return {};
    const QMimeData *data = board->mimeData(QClipboard::Clipboard);
    if (!data)
        return {};
    ClipboardItem item;
    const QStringList formats = data->formats();
    for (const QString &format : formats) {
        const QByteArray bytes = data->data(format);
        // Formats whose data comes back null are skipped; an empty but non-null payload is kept.
        if (!bytes.isNull())
            item.insert(format, bytes);
    }
    // A clipboard with no readable format gives an empty snapshot, which restore() turns into
    // clearing the clipboard.
    if (item.isEmpty())
        return {};
    return {item};
}

ClipboardSnapshot QtClipboard::ownedSnapshot()
{
    QClipboard *board = clipboard();
    // Only what this process itself placed there, as far as Qt knows at this moment.
    if (!board || !board->ownsClipboard())
        return {};
    return snapshot();
}

void QtClipboard::setString(const QString &text)
{
    if (QClipboard *board = clipboard())
        board->setText(text, QClipboard::Clipboard);
}

void QtClipboard::restore(const ClipboardSnapshot &snapshot)
{
    QClipboard *board = clipboard();
    if (!board)
        return;
    if (snapshot.isEmpty()) {
        board->clear(QClipboard::Clipboard);
        return;
    }
    // One item is all the desktop clipboard can hold; a snapshot from elsewhere with more keeps the
    // first.
    auto *data = new QMimeData;
    const ClipboardItem &item = snapshot.first();
    for (auto it = item.constBegin(); it != item.constEnd(); ++it)
        data->setData(it.key(), it.value());
    // QClipboard takes ownership of the QMimeData, so it is not deleted here.
    board->setMimeData(data, QClipboard::Clipboard);
}

bool QtClipboard::holdsOurString(const QString &text)
{
    QClipboard *board = clipboard();
    // Ownership is checked first, so the same text copied by another program does not count.
    if (!board || !board->ownsClipboard())
        return false;
    const QMimeData *data = board->mimeData(QClipboard::Clipboard);
    return data && data->hasText() && data->text() == text;
}
