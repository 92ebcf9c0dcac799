#pragma once

#include <QString>

/// Sizes of files as the user reads them: decimal units ("Zero KB", "512 bytes", "12 KB",
/// "1.2 MB", "2.15 GB"), in the user's number format.
namespace ByteCountText {

QString fileSize(qint64 bytes);

} // namespace ByteCountText
