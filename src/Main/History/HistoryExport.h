#pragma once

#include "Data/Records/DictationSession.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

/// The history as a Markdown file: a title line, then per dictation a heading with its date,
/// application and topic, and its cleaned text exactly as stored. UTF-8 without a byte-order mark,
/// lines separated by a single line feed.
namespace HistoryExport {

/// The name the save dialog suggests.
QString defaultFileName();

/// `text` made safe for a heading line: each line break (CR LF, CR, LF, U+2028, U+2029) becomes
/// one space, so a stored name cannot start a line of its own.
QString headingField(const QString &text);

/// The file's bytes; `dateText` formats each `createdAt`.
QByteArray markdown(const QList<DictationSession> &sessions, const std::function<QString(const QDateTime &)> &dateText);

/// Writes `bytes` to `path` as a whole, readable and writable by the user alone: the finished file
/// replaces any file or symbolic link of that name (AtomicFile), and a failed write leaves it
/// untouched. False on failure.
bool write(const QString &path, const QByteArray &bytes);

} // namespace HistoryExport
