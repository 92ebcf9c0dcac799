#pragma once

#include "Platform/PermissionChecks.h"

#include <QList>

#include <optional>

/// Permissions as a test sets them; records what was asked of the system.
class FakePermissionChecks : public PermissionChecks
{
public:
    MicrophoneAuthorization microphone = MicrophoneAuthorization::authorized;
    bool trusted = true;
    /// The state the microphone has once the system has answered a request (none: unchanged).
    std::optional<MicrophoneAuthorization> microphoneAfterRequest;
    /// The panes this desktop has a program for.
    QList<SettingsPane> installedPanes{SettingsPane::microphone};
    int microphoneReads = 0;
    int accessibilityReads = 0;
    QList<SettingsPane> openedPanes;

    MicrophoneAuthorization microphoneAuthorization() override
    {
        ++microphoneReads;
        return microphone;
    }
    bool accessibilityTrusted() override
    {
        ++accessibilityReads;
        return trusted;
    }
    void requestMicrophoneAccess(std::function<void()> answered) override
    {
        if (microphoneAfterRequest)
            microphone = *microphoneAfterRequest;
        answered();
    }
    bool canOpenSettingsPane(SettingsPane pane) override { return installedPanes.contains(pane); }
    bool openSettingsPane(SettingsPane pane) override
    {
        if (!installedPanes.contains(pane))
            return false;
        openedPanes << pane;
        return true;
    }
};
