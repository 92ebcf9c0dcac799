#pragma once

#include <QByteArray>
#include <QMutex>
#include <QObject>
#include <QSettings>
#include <QString>
#include <QVariant>

/// The user-defaults domain: one object over QSettings that knows every key and its default, reads
/// at the moment of use and emits `changed(key)` after every write made through it.
///
/// No defaults are ever written: a key that was never set reads as its default. Every boolean key
/// counts as true when never set, except `debugAudioDump` and `clipboardInsteadOfTyping`.
class Settings : public QObject
{
    Q_OBJECT
public:
    // Key names, shared by every reader and writer.
    static constexpr const char *showMenuBar = "showMenuBar";
    static constexpr const char *dictationLanguage = "dictationLanguage";
    static constexpr const char *cleanupEnabled = "cleanupEnabled";
    static constexpr const char *cleanupStyle = "cleanupStyle";
    static constexpr const char *customCleanupStyles = "customCleanupStyles";
    static constexpr const char *insertionMode = "insertionMode";
    static constexpr const char *showCleanupFeedback = "showCleanupFeedback";
    static constexpr const char *voiceCommands = "voiceCommands";
    static constexpr const char *playSounds = "playSounds";
    static constexpr const char *pauseMediaEnabled = "pauseMediaEnabled";
    static constexpr const char *saveTranscripts = "saveTranscripts";
    static constexpr const char *keepAudio = "keepAudio";
    static constexpr const char *inputDeviceUID = "inputDeviceUID";
    static constexpr const char *hotkeyBinding = "hotkeyBinding";
    static constexpr const char *hotkeyChoice = "hotkeyChoice";
    static constexpr const char *appearanceMode = "appearanceMode";
    static constexpr const char *defaultPage = "defaultPage";
    static constexpr const char *quillDetailOpen = "quillDetailOpen";
    static constexpr const char *debugAudioDump = "debugAudioDump";
    /// The database file a newer Quillet wrote that the user was told about (its identity).
    static constexpr const char *newerDatabaseTold = "newerDatabaseTold";
    // Written by Quillet, never shown: the folder each file chooser last chose in (a JSON object
    // from the chooser's name to the folder), and whether the user chose the clipboard while
    // nothing could type into other programs.
    static constexpr const char *chooserFolders = "chooserFolders";
    static constexpr const char *clipboardInsteadOfTyping = "clipboardInsteadOfTyping";
    // Never written by Quillet; read when QUILLET_MODEL_URL / QUILLET_MODEL_NAME are not set.
    static constexpr const char *localModelURL = "localModelURL";
    static constexpr const char *localModelName = "localModelName";

    static Settings &shared();

    /// A store over an explicit file, for tests that want their own domain.
    explicit Settings(const QString &fileName, QObject *parent = nullptr);

    bool boolValue(const char *key) const;
    QString stringValue(const char *key) const;
    QByteArray dataValue(const char *key) const;
    bool contains(const char *key) const;

    void setBool(const char *key, bool value);
    void setString(const char *key, const QString &value);
    void setData(const char *key, const QByteArray &value);
    void remove(const char *key);

    /// The default a key reads as when never set (an invalid QVariant for "none").
    static QVariant defaultValue(const char *key);

Q_SIGNALS:
    void changed(const QString &key);

private:
    Settings();
    void write(const char *key, const QVariant &value);

    mutable QMutex m_mutex; // QSettings is reentrant, not thread-safe; background tasks read too
    mutable QSettings m_settings;
};
