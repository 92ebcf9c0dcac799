#pragma once

#include "Platform/Clipboard.h"

#include <QObject>
#include <QTimer>

#include <optional>

class KeySynthesizer;
class Settings;

/// Puts the finished text of a dictation at the cursor of the focused application, by paste (the
/// default: text on the clipboard, the paste chord, the user's clipboard put back 0.8 s later) or by
/// typing, following the `insertionMode` setting. GUI thread only.
class TextInserter : public QObject
{
    Q_OBJECT
public:
    enum class Mode { paste, type };

    static constexpr int restoreDelayMs = 800;

    /// `keys` and `clipboard` may be null (no such facility here); inserting then gives false.
    TextInserter(KeySynthesizer *keys, Clipboard *clipboard, Settings *settings = nullptr, QObject *parent = nullptr);

    /// The application's live instance (owned by its composition root); fatal when none is alive.
    static TextInserter &shared();

    /// "type" types; "paste", any other value and no value paste.
    Mode mode() const;
    /// Types or pastes `text`; true when the key events could be made and posted (whether the
    /// application took the text cannot be known).
    bool insert(const QString &text);

    /// Whether a clipboard restore is still due.
    bool restorePending() const { return m_restoreTimer.isActive(); }

    /// What should stay on the clipboard once the process has ended, if it is ours to give: while
    /// a restore is still due, the user's contents from before the paste (the restore would have
    /// put them back), otherwise whatever this process has on the clipboard. Empty when another
    /// program owns the clipboard or it is empty.
    ClipboardSnapshot clipboardToKeep() const;

private:
    bool insertByPaste(const QString &text);
    bool insertByTyping(const QString &text);
    void restore();

    KeySynthesizer *m_keys;
    Clipboard *m_clipboard;
    Settings *m_settings;
    QTimer m_restoreTimer;
    // The user's clipboard from before the first of a run of pastes, and what we last put there.
    std::optional<ClipboardSnapshot> m_saved;
    QString m_placed;
};

QString toString(TextInserter::Mode mode);
