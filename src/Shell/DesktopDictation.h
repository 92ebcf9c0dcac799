#pragma once

#include <memory>

class AppServices;
class DictationController;
class Refiner;

/// The dictation road on the real desktop, for the composition root.
namespace DesktopDictation {

/// A controller over the parts `services` owns: the microphone recorder on its audio hardware, the
/// speech engine on its speech platform, `refiner` (the on-device model's cleanup), the hot-key
/// monitor on its key source, and the desktop around them (indicator, media, chimes, clipboard,
/// insertion, onboarding). GUI thread; `services` must outlive the controller.
std::unique_ptr<DictationController> makeController(AppServices &services, std::shared_ptr<Refiner> refiner);

} // namespace DesktopDictation
