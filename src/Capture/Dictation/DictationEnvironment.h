#pragma once

#include "Capture/Desktop/FrontContext.h"
#include "Platform/PermissionChecks.h"

#include <QFuture>
#include <QString>

#include <optional>

/// The colours the dictation controller gives the recording indicator (the theme's tokens).
enum class IndicatorTone {
    lime,        ///< listening, cleanup feedback
    purple,      ///< working, the accessibility warning
    chartPurple, ///< preparing a language model
};

/// Everything around a dictation that the controller asks of the desktop: permissions, the front
/// application, media players, the chimes, the indicator, the clipboard, typing into the front
/// application and the onboarding window. All calls are made on the GUI thread.
class DictationEnvironment
{
public:
    virtual ~DictationEnvironment() = default;

    virtual MicrophoneAuthorization microphoneAuthorization() = 0;
    /// Whether synthetic key events may be posted (the accessibility trust of the process).
    virtual bool accessibilityTrusted() = 0;
    virtual void showOnboarding() = 0;

    virtual std::optional<FrontContext> captureFrontContext() = 0;
    /// Stops any playing recording of the history.
    virtual void stopRecordingPlayback() = 0;

    /// Pauses playing media and remembers it; the future finishes once done (never fails).
    virtual QFuture<void> pauseMedia() = 0;
    virtual void resumeMedia() = 0;

    virtual void playStartChime() = 0;
    virtual void playStopChime() = 0;

    virtual void showIndicator(const QString &text, IndicatorTone tone) = 0;
    virtual void hideIndicator() = 0;

    /// Pastes or types the text into the front application; false when the key events could not
    /// be posted.
    virtual bool insertText(const QString &text) = 0;
    /// Clears the clipboard and puts the text on it as plain text.
    virtual void copyToClipboard(const QString &text) = 0;
};
