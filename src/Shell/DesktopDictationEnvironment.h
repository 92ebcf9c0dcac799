#pragma once

#include "Capture/Dictation/DictationEnvironment.h"

class AppServices;

/// The dictation controller's surroundings on the real desktop: the permission checks, the front
/// application, media players, chimes, the recording indicator, the clipboard, text insertion and
/// the onboarding window.
class DesktopDictationEnvironment : public DictationEnvironment
{
public:
    /// Acts through the services `services` owns; they must outlive the environment.
    explicit DesktopDictationEnvironment(AppServices &services);

    MicrophoneAuthorization microphoneAuthorization() override;
    bool accessibilityTrusted() override;
    void showOnboarding() override;
    std::optional<FrontContext> captureFrontContext() override;
    void stopRecordingPlayback() override;
    QFuture<void> pauseMedia() override;
    void resumeMedia() override;
    void playStartChime() override;
    void playStopChime() override;
    void showIndicator(const QString &text, IndicatorTone tone) override;
    void hideIndicator() override;
    bool insertText(const QString &text) override;
    void copyToClipboard(const QString &text) override;

private:
    AppServices &m_services;
};
