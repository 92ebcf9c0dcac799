#pragma once

#include <QString>

#include <optional>

/// The one quiet line shown after an insertion that says what cleanup did.
class CleanupFeedback
{
public:
    /// The `showCleanupFeedback` setting, read on every call (true when never set).
    static bool isEnabled();

    /// "2 fillers cut, 3 words tighter", or for a style rewrite "Styled to <name>, 48 to 31 words";
    /// nothing when there is nothing worth saying.
    static std::optional<QString> summary(const QString &raw, const QString &cleaned, bool styled,
                                          const QString &styleName);

    /// Pieces between whitespace characters (line breaks and Unicode spaces included), empty ones dropped.
    static int wordCount(const QString &text);

    CleanupFeedback() = delete;
};
