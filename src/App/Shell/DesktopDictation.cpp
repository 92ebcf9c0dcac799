/*
 * Assembles a DictationController from its desktop parts, gathered in one Parts value and moved
 * into the controller; the refiner stays shared with the caller.
 */
#include "App/Shell/DesktopDictation.h"

#include "App/Base/Settings.h"
#include "Capture/Audio/AudioRecorderAdapter.h"
#include "App/Shell/DesktopDictationEnvironment.h"
#include "Capture/Dictation/DictationController.h"
#include "Capture/Hotkey/HotkeyMonitor.h"
#include "Capture/Dictation/SpeechEngineAdapter.h"
#include "Platform/PlatformServices.h"
#include "Refine/Refiner.h"

namespace DesktopDictation {

std::unique_ptr<DictationController> makeController(std::shared_ptr<const AudioHardware> hardware,
                                                    PermissionChecks &checks,
                                                    std::shared_ptr<Refiner> modelRefiner)
{
    DictationController::Parts parts;
    parts.hotkey = std::make_unique<HotkeyMonitor>(PlatformServices::installed().globalKeys);
    // The recorder reads its choices from the shared settings.
    parts.recorder = std::make_unique<AudioRecorderAdapter>(std::move(hardware), Settings::shared());
    parts.engine = std::make_unique<SpeechEngineAdapter>();
    parts.refiner = std::move(modelRefiner);
    // The environment keeps a reference to `checks`, which is why they must outlive the
    // controller.
    parts.environment = std::make_unique<DesktopDictationEnvironment>(checks);
    return std::make_unique<DictationController>(std::move(parts));
}

} // namespace DesktopDictation
