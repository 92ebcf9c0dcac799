#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

/// One item of the clipboard: every type it offers, mapped to its data.
using ClipboardItem = QMap<QString, QByteArray>;
/// The clipboard's items in order (empty when the clipboard held nothing).
using ClipboardSnapshot = QList<ClipboardItem>;

/// The general clipboard. GUI thread only.
class Clipboard
{
public:
    virtual ~Clipboard() = default;

    /// Every item with every type that has data. Types without data are left out.
    virtual ClipboardSnapshot snapshot() = 0;
    /// Like `snapshot()`, but only while this process itself owns the clipboard; empty while another
    /// program does.
    virtual ClipboardSnapshot ownedSnapshot() = 0;
    /// Clears the clipboard and puts `text` on it as plain text.
    virtual void setString(const QString &text) = 0;
    /// Clears the clipboard and writes the snapshot's items back, each with all its types.
    virtual void restore(const ClipboardSnapshot &snapshot) = 0;
    /// True while the clipboard still holds exactly what our last `setString(text)` put there, i.e.
    /// nobody copied anything since.
    virtual bool holdsOurString(const QString &text) = 0;
};
