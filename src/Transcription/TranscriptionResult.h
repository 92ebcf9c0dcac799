#pragma once

#include <QString>

/// A final transcript and the supported locale that produced it.
struct TranscriptionResult
{
    QString text;             ///< trimmed; never empty when the engine returns it
    QString localeIdentifier; ///< the platform form of the resolved locale ("en_US")
};
