/*
 * Holds the process-wide SpeechPlatform behind a mutex. shared() returns a copy taken under the
 * lock, so a caller keeps its shared_ptr facilities even if setShared() replaces them.
 */
#include "Platform/SpeechPlatform.h"

#include <mutex>

namespace {

std::mutex &sharedMutex()
{
    static std::mutex mutex;
    return mutex;
}

SpeechPlatform &sharedPlatform()
{
    static SpeechPlatform platform;
    return platform;
}

} // namespace

SpeechPlatform SpeechPlatform::shared()
{
    std::lock_guard lock(sharedMutex());
    return sharedPlatform();
}

void SpeechPlatform::setShared(SpeechPlatform platform)
{
    std::lock_guard lock(sharedMutex());
    sharedPlatform() = std::move(platform);
}
