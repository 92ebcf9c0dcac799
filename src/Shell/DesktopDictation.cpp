/*
 * Builds the desktop's dictation controller from parts that each sit on a facility AppServices
 * exposes; the controller takes ownership of all of them through its Parts.
 */
#include "Shell/DesktopDictation.h"

#include "App/Base/Settings.h"
#include "Capture/Dictation/AudioRecorderAdapter.h"
#include "Capture/Dictation/DictationController.h"
#include "Capture/Dictation/SpeechEngineAdapter.h"
#include "Capture/Hotkey/HotkeyMonitor.h"
#include "Refine/Refiner.h"
#include "Shell/AppServices.h"
#include "Shell/DesktopDictationEnvironment.h"

namespace DesktopDictation {

std::unique_ptr<DictationController> makeController(AppServices &services, std::shared_ptr<Refiner> refiner)
{
    DictationController::Parts parts;
    // The key source is passed as a raw pointer, which is null where the backends carry no global
    // key source.
    parts.hotkey = std::make_unique<HotkeyMonitor>(services.globalKeys());
    parts.recorder = std::make_unique<AudioRecorderAdapter>(services.audioHardware(), Settings::shared());
    parts.engine = std::make_unique<SpeechEngineAdapter>(services.speech());
    parts.refiner = std::move(refiner);
    parts.environment = std::make_unique<DesktopDictationEnvironment>(services);
    return std::make_unique<DictationController>(std::move(parts));
}

} // namespace DesktopDictation
