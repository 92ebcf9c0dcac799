#pragma once

#include "Platform/GlobalKeySource.h"

/// A keyboard the test drives by hand: `flags()` and `combination()` emit what the real source
/// would; the calls made on it are recorded.
class FakeGlobalKeySource : public GlobalKeySource
{
    Q_OBJECT
public:
    using GlobalKeySource::GlobalKeySource;

    bool watchModifiers() override
    {
        watching = true;
        return true;
    }
    int grabCombination(quint16 keyCode, quint64 modifiers) override
    {
        grabbedKey = keyCode;
        grabbedModifiers = modifiers;
        grabbed = grabStatus == 0;
        return grabStatus;
    }
    void stop() override
    {
        watching = false;
        grabbed = false;
        ++stops;
    }
    QString lastError() const override { return {}; }
    std::optional<quint16> keyCodeForNativeKey(quint32) const override { return std::nullopt; }
    quint64 modifierFlagsForNative(quint32) const override { return 0; }

    /// A modifier key event as the real source reports it (only while watching).
    void flags(quint16 keyCode, quint64 flagsAfter)
    {
        if (watching)
            Q_EMIT modifierFlagsChanged(keyCode, flagsAfter);
    }
    void combination(bool pressed)
    {
        if (grabbed)
            Q_EMIT combinationEvent(pressed);
    }

    int grabStatus = 0;
    bool watching = false;
    bool grabbed = false;
    quint16 grabbedKey = 0;
    quint64 grabbedModifiers = 0;
    int stops = 0;
};
