#pragma once

#include <memory>

class AudioHardware;
class DictationController;
class PermissionChecks;
class Refiner;

/// The dictation road on the real desktop, for the composition root.
namespace DesktopDictation {

/// A controller over the real parts: the microphone recorder on `hardware`, the on-device speech
/// engine, `modelRefiner` (the on-device model's cleanup), the hot-key monitor on the installed key
/// source, and the desktop around them (indicator, media, chimes, clipboard, insertion,
/// onboarding). Call on the GUI thread after the platform backends and the speech platform are
/// installed; `checks` must outlive the controller.
std::unique_ptr<DictationController> makeController(std::shared_ptr<const AudioHardware> hardware,
                                                    PermissionChecks &checks,
                                                    std::shared_ptr<Refiner> modelRefiner);

} // namespace DesktopDictation
