#pragma once

#include "Platform/LoginItem.h"

/// Start at login through an XDG autostart entry: `$XDG_CONFIG_HOME/autostart/<fileName>` (by
/// default `~/.config/autostart/quillet.desktop`) that runs `executable`.
///
/// The status is read back from the file: enabled while the entry exists, runs this executable and
/// is not switched off (`Hidden=true` or `X-GNOME-Autostart-enabled=false`). The file is written
/// to a temporary file and renamed over the old one, so a crash never leaves half an entry.
class XdgAutostartLoginItem : public LoginItem
{
public:
    /// `executable` is the program the entry starts (absolute path).
    explicit XdgAutostartLoginItem(QString executable, QString fileName = QStringLiteral("quillet.desktop"));

    bool isEnabled() const override;
    bool setEnabled(bool enabled) override;
    QString lastError() const override { return m_lastError; }

    /// Where the entry is, from `XDG_CONFIG_HOME` at the time of the call.
    QString entryPath() const;
    /// The whole entry for `executable`: the application menu's entry plus the autostart keys.
    static QString entryText(const QString &executable);

private:
    QString m_executable;
    QString m_fileName;
    QString m_lastError;
};
