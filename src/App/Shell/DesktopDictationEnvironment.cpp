/*
 * Answers the dictation controller's calls about the desktop: each method forwards to one
 * installed service, such as the permission checks, onboarding window, recording player, media
 * pauser, chimes, indicator panel, text inserter or clipboard.
 */
#include "App/Shell/DesktopDictationEnvironment.h"

#include "App/Style/Theme.h"
#include "Capture/Desktop/IndicatorPanel.h"
#include "Capture/Desktop/MediaPauser.h"
#include "Capture/Audio/SoundPlayer.h"
#include "Data/Recordings/RecordingPlayer.h"
#include "Insertion/TextInserter.h"
#include "Platform/Clipboard.h"
#include "Platform/PlatformServices.h"
#include "Settings/OnboardingWindowController.h"

#include <QGuiApplication>

// Only a reference is kept; the permission checks are owned elsewhere.
DesktopDictationEnvironment::DesktopDictationEnvironment(PermissionChecks &checks)
    : m_checks(checks)
{
}

MicrophoneAuthorization DesktopDictationEnvironment::microphoneAuthorization()
{
    return m_checks.microphoneAuthorization();
}

bool DesktopDictationEnvironment::accessibilityTrusted()
{
    return m_checks.accessibilityTrusted();
}

void DesktopDictationEnvironment::showOnboarding()
{
    // Without an installed onboarding controller the call does nothing, and shared() is never
    // reached.
    if (OnboardingWindowController::hasShared())
        OnboardingWindowController::shared().show();
}

std::optional<FrontContext> DesktopDictationEnvironment::captureFrontContext()
{
    return FrontContext::capture();
}

void DesktopDictationEnvironment::stopRecordingPlayback()
{
    RecordingPlayer::shared().stop();
}

// The returned future lets the caller wait until playing media has paused before recording.
QFuture<void> DesktopDictationEnvironment::pauseMedia()
{
    return MediaPauser::shared().pausePlayingMedia();
}

void DesktopDictationEnvironment::resumeMedia()
{
    MediaPauser::shared().resume();
}

void DesktopDictationEnvironment::playStartChime()
{
    SoundPlayer::shared().playStart();
}

void DesktopDictationEnvironment::playStopChime()
{
    SoundPlayer::shared().playStop();
}

void DesktopDictationEnvironment::showIndicator(const QString &text, IndicatorTone tone)
{
    // A tone outside the three cases leaves this a default, invalid QColor.
    QColor color;
    switch (tone) {
    case IndicatorTone::lime:
        color = Theme::lime();
        break;
    case IndicatorTone::purple:
        color = Theme::purple();
        break;
    case IndicatorTone::chartPurple:
        // chartPurple is a dynamic colour: resolving it against the application palette gives its
        // light or dark shade as the appearance stands now.
        color = Theme::chartPurple().resolve(QGuiApplication::palette());
        break;
    }
    IndicatorPanel::shared().show(text, color);
}

void DesktopDictationEnvironment::hideIndicator()
{
    IndicatorPanel::shared().hide();
}

bool DesktopDictationEnvironment::insertText(const QString &text)
{
    // Passes on the inserter's own result.
    return TextInserter::shared().insert(text);
}

void DesktopDictationEnvironment::copyToClipboard(const QString &text)
{
    // With no clipboard backend installed, the copy is silently skipped.
    if (Clipboard *clipboard = PlatformServices::installed().clipboard)
        clipboard->setString(text);
}
