#pragma once

#include "Platform/PermissionChecks.h"

#include <QStringList>

#include <optional>

/// Permissions as a test sets them; records what was asked of the system.
class FakePermissionChecks : public PermissionChecks
{
public:
    MicrophoneAuthorization microphone = MicrophoneAuthorization::authorized;
    bool trusted = true;
    /// The state the microphone has once the system has answered a request (none: unchanged).
    std::optional<MicrophoneAuthorization> microphoneAfterRequest;
    int microphoneReads = 0;
    int accessibilityReads = 0;
    int accessibilityPrompts = 0;
    QStringList openedPanes;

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
    void promptAccessibilityTrust() override { ++accessibilityPrompts; }
    void openSettingsPane(const QString &pane) override { openedPanes << pane; }
};
