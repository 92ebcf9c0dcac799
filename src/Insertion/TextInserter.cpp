#include "Insertion/TextInserter.h"

#include "App/Base/Settings.h"
#include "App/Base/SharedSlot.h"
#include "Platform/KeySynthesizer.h"

TextInserter::TextInserter(KeySynthesizer *keys, Clipboard *clipboard, Settings *settings, QObject *parent)
    : QObject(parent)
    , m_keys(keys)
    , m_clipboard(clipboard)
    , m_settings(settings)
{
    m_restoreTimer.setSingleShot(true);
    m_restoreTimer.setInterval(restoreDelayMs);
    connect(&m_restoreTimer, &QTimer::timeout, this, &TextInserter::restore);
}

TextInserter &TextInserter::shared()
{
    return SharedSlot<TextInserter>::require("TextInserter");
}

TextInserter::Mode TextInserter::mode() const
{
    const Settings &settings = m_settings ? *m_settings : Settings::shared();
    return settings.stringValue(Settings::insertionMode) == QLatin1String("type") ? Mode::type : Mode::paste;
}

bool TextInserter::insert(const QString &text)
{
    return mode() == Mode::type ? insertByTyping(text) : insertByPaste(text);
}

bool TextInserter::insertByPaste(const QString &text)
{
    if (!m_clipboard)
        return false;
    // A paste while the previous one's restore is still due would otherwise save our own dictated
    // text as "the user's clipboard" and lose theirs for good: keep the first snapshot, unless the
    // user copied something in between (then that is what they want back).
    if (!m_saved || !m_clipboard->holdsOurString(m_placed))
        m_saved = m_clipboard->snapshot();
    m_clipboard->setString(text);
    m_placed = text;
    const bool posted = m_keys && m_keys->postPasteChord();
    // The restore is due whatever the chord gave; a later paste pushes it back so the target
    // application can still fetch the newer text.
    m_restoreTimer.start();
    return posted;
}

bool TextInserter::insertByTyping(const QString &text)
{
    if (!m_keys)
        return false;
    return m_keys->typeText(text);
}

void TextInserter::restore()
{
    if (!m_saved || !m_clipboard)
        return;
    const ClipboardSnapshot saved = *m_saved;
    m_saved.reset();
    // An empty clipboard before the paste keeps the dictated text. Anything the user copied since
    // the paste is theirs and stays.
    if (saved.isEmpty() || !m_clipboard->holdsOurString(m_placed))
        return;
    m_clipboard->restore(saved);
}

ClipboardSnapshot TextInserter::clipboardToKeep() const
{
    if (!m_clipboard)
        return {};
    // The same test the restore makes: the dictated text still there and something to put back.
    if (restorePending() && m_saved && !m_saved->isEmpty() && m_clipboard->holdsOurString(m_placed))
        return *m_saved;
    return m_clipboard->ownedSnapshot();
}

QString toString(TextInserter::Mode mode)
{
    return mode == TextInserter::Mode::type ? QStringLiteral("type") : QStringLiteral("paste");
}
