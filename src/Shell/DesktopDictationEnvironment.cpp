/*
 * Carries out each dictation environment hook by forwarding it to the matching service owned by
 * AppServices, so the controller never reaches those services directly. It holds only a reference
 * to the services and keeps no state of its own. The only work it does beyond forwarding is
 * turning an indicator tone into a theme colour and skipping the clipboard copy when the desktop
 * has none.
 */
#include "Shell/DesktopDictationEnvironment.h"

#include "App/Style/Theme.h"
#include "Capture/Audio/SoundPlayer.h"
#include "Capture/Desktop/IndicatorPanel.h"
#include "Capture/Desktop/MediaPauser.h"
#include "Data/Recordings/RecordingPlayer.h"
#include "Insertion/TextInserter.h"
#include "Onboarding/OnboardingWindowController.h"
#include "Platform/Clipboard.h"
#include "Platform/PermissionChecks.h"
#include "Shell/AppServices.h"

#include <QGuiApplication>

DesktopDictationEnvironment::DesktopDictationEnvironment(AppServices &services)
    : m_services(services)
{
}

MicrophoneAuthorization DesktopDictationEnvironment::microphoneAuthorization()
{
    return m_services.permissionChecks().microphoneAuthorization();
}

bool DesktopDictationEnvironment::accessibilityTrusted()
{
    return m_services.permissionChecks().accessibilityTrusted();
}

void DesktopDictationEnvironment::showOnboarding()
{
    // A user who chose the clipboard while nothing can type here is not asked again after every
    // dictation, nor at the next launch.
    m_services.onboarding().showIfNeeded();
}

std::optional<FrontContext> DesktopDictationEnvironment::captureFrontContext()
{
    return FrontContext::capture(m_services.appCatalog());
}

void DesktopDictationEnvironment::stopRecordingPlayback()
{
    m_services.recordingPlayer().stop();
}

QFuture<void> DesktopDictationEnvironment::pauseMedia()
{
    return m_services.mediaPauser().pausePlayingMedia();
}

void DesktopDictationEnvironment::resumeMedia()
{
    m_services.mediaPauser().resume();
}

void DesktopDictationEnvironment::playStartChime()
{
    m_services.sounds().playStart();
}

void DesktopDictationEnvironment::playStopChime()
{
    m_services.sounds().playStop();
}

void DesktopDictationEnvironment::showIndicator(const QString &text, IndicatorTone tone)
{
    QColor color;
    switch (tone) {
    case IndicatorTone::lime: color = Theme::lime(); break;
    case IndicatorTone::purple: color = Theme::purple(); break;
    // The chart purple depends on the palette, so it is resolved against the application palette
    // at the moment of the call; the other two tones are fixed colours.
    case IndicatorTone::chartPurple: color = Theme::chartPurple().resolve(QGuiApplication::palette()); break;
    }
    m_services.indicator().show(text, color);
}

void DesktopDictationEnvironment::hideIndicator()
{
    m_services.indicator().hide();
}

bool DesktopDictationEnvironment::insertText(const QString &text)
{
    return m_services.textInserter().insert(text);
}

void DesktopDictationEnvironment::copyToClipboard(const QString &text)
{
    // The clipboard is optional in the backends; without one the text is dropped and nothing is
    // reported to the caller.
    if (Clipboard *clipboard = m_services.clipboard())
        clipboard->setString(text);
}
