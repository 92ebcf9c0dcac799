#pragma once

#include "Platform/AudioHardware.h"

/// A sound server whose devices a test lays out by hand.
class FakeAudioHardware : public AudioHardware
{
public:
    AudioHardwareSnapshot state;
    mutable int queries = 0;

    AudioHardwareSnapshot snapshot() const override
    {
        ++queries;
        return state;
    }
};
