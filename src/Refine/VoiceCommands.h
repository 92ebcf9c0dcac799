#pragma once

#include <QString>

/// Spoken editing commands carried out on a transcript: "scratch that" / "delete that" remove the
/// sentence just spoken, "cap that" capitalises the word before it, "new bullet (point)", "new
/// paragraph" and "new line" start a list item, a paragraph or a line.
class VoiceCommands
{
public:
    /// The `voiceCommands` setting, read on every call (true when never set).
    static bool isEnabled();

    /// Carries out every command in the text and tidies the spacing. Never fails; does not look at
    /// `isEnabled()`.
    static QString process(const QString &text);

    VoiceCommands() = delete;

private:
    static QString applyDeletes(const QString &text);
    static QString applyCaps(const QString &text);
    static QString applyLineCommands(const QString &text);
    static QString tidy(const QString &text);
};
