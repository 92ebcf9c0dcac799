#pragma once

/// Creates the Linux backend of every platform facility and installs them (`PlatformServices`).
/// Called once by the composition root on the GUI thread, after the QApplication exists and
/// before any `shared()` service is used. The backends live until the process ends.
namespace LinuxPlatform {

void install();

} // namespace LinuxPlatform
