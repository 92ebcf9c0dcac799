#pragma once

#include <QString>

/// The windows that ask the user something or tell them something: file choosers, confirmations
/// and alerts. Pages and windows ask through this interface so that tests answer with preset
/// replies instead of blocking on a modal window.
///
/// GUI thread only. Every chooser and the confirmation wait for the user's answer (they run a
/// modal loop); `inform` returns at once and leaves its window open until the user closes it.
class Dialogs
{
public:
    virtual ~Dialogs() = default;

    /// Asks for one existing file. `folder` is where the chooser starts (empty: the home folder);
    /// `filters` is a Qt name filter list ("Audio (*.wav *.mp3)", ";;" between entries).
    /// Returns the chosen path, or an empty string when the user cancels. Callers ask through
    /// `FileChoosers`, which knows where each chooser starts.
    virtual QString openFile(const QString &title, const QString &folder, const QString &filters) = 0;

    /// Asks where to save. `suggestedPath` is the path the chooser starts with: its folder, and
    /// the name proposed in it (a bare name is proposed in the home folder).
    /// Returns the chosen path, or an empty string when the user cancels.
    virtual QString saveFile(const QString &title, const QString &suggestedPath, const QString &filters) = 0;

    /// Asks the user to confirm an action with a button named `confirmText` beside one named
    /// `cancelText`; `destructive` marks an action that deletes or cannot be undone. `title` is the
    /// question and heads the message itself (many window managers show no title bar), `text`
    /// follows it. The window is wide enough for `title` on a common title bar. True only when the
    /// user pressed the confirming button; the other button, Escape and closing the window all
    /// answer false.
    virtual bool confirm(const QString &title, const QString &text, const QString &confirmText, bool destructive,
                         const QString &cancelText = QStringLiteral("Cancel")) = 0;

    /// Tells the user something, with a single button to close it. `title` heads the message, as
    /// for `confirm`.
    virtual void inform(const QString &title, const QString &text) = 0;
};
