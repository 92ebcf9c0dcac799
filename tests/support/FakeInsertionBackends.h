/*
 * Fakes text insertion. `FakeClipboard` models ownership with `ours`: writing or restoring makes
 * the fake the owner, and `userCopies` hands ownership to another program. `ownedSnapshot`
 * therefore gives nothing once someone else has copied. `FakeKeySynthesizer` records pasted chords
 * and typed text, and only the chord can be made to fail.
 */
#pragma once

#include "Platform/Clipboard.h"
#include "Platform/KeySynthesizer.h"

#include <QStringList>

/// A clipboard in memory with the same ownership rule as the desktop's: whoever writes last owns it.
class FakeClipboard : public Clipboard
{
public:
    ClipboardSnapshot snapshot() override { return items; }
    // This is empty once another program has copied, so the other program's clipboard contents are
    // not captured.
    ClipboardSnapshot ownedSnapshot() override { return ours ? items : ClipboardSnapshot(); }
    void setString(const QString &text) override
    {
        items = {ClipboardItem{{QStringLiteral("text/plain"), text.toUtf8()}}};
        ourText = text;
        ours = true;
        ++writes;
    }
    void restore(const ClipboardSnapshot &snapshot) override
    {
        items = snapshot;
        ours = true;
        // After a restore the fake still owns the clipboard, but `holdsOurString` no longer
        // matches the text it wrote earlier.
        ourText.clear();
        ++restores;
    }
    bool holdsOurString(const QString &text) override { return ours && ourText == text; }

    /// Another program copies something.
    void userCopies(const QString &text)
    {
        items = {ClipboardItem{{QStringLiteral("text/plain"), text.toUtf8()}}};
        // `ourText` and `writes` are left as they were. Clearing `ours` alone makes
        // `holdsOurString` false.
        ours = false;
    }
    QString plainText() const
    {
        // Only the first item's `text/plain` entry is read.
        return items.isEmpty() ? QString() : QString::fromUtf8(items.first().value(QStringLiteral("text/plain")));
    }

    ClipboardSnapshot items;
    QString ourText;
    bool ours = false;
    int writes = 0;
    int restores = 0;
};

/// Records what would have been typed or pasted.
class FakeKeySynthesizer : public KeySynthesizer
{
public:
    bool isTrusted() override { return trusted; }
    QString untrustedReason() override { return trusted ? QString() : QStringLiteral("fake"); }
    bool postPasteChord() override
    {
        ++chords;
        return chordSucceeds;
    }
    bool typeText(const QString &text) override
    {
        typed << text;
        // Typing always succeeds; only `postPasteChord` can fail, through `chordSucceeds`.
        return true;
    }

    bool trusted = true;
    bool chordSucceeds = true;
    int chords = 0;
    QStringList typed;
};
