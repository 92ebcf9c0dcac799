/*
 * Keeps one process-wide PlatformServices in a function-local static; install() overwrites it by
 * copy, installed() returns a reference.
 */
#include "Platform/PlatformServices.h"

namespace {

PlatformServices &storage()
{
    static PlatformServices services;
    return services;
}

} // namespace

const PlatformServices &PlatformServices::installed()
{
    return storage();
}

void PlatformServices::install(const PlatformServices &services)
{
    storage() = services;
}
