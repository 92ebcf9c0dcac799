#pragma once

#include <QString>

/// A locale the recogniser supports, in the three forms callers compare and store.
struct SpeechLocale
{
    QString identifier;   ///< platform form, as stored with a dictation: "en_US"
    QString bcp47;        ///< "en-US"
    QString languageCode; ///< "en"

    bool operator==(const SpeechLocale &) const = default;
};
