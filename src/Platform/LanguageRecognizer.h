#pragma once

#include <QList>
#include <QString>

/// Judges which language a text is written in.
class LanguageRecognizer
{
public:
    struct Hypothesis
    {
        QString languageCode; ///< ISO 639 code, with a script where the recogniser names one ("zh-Hans")
        double probability = 0;
    };

    virtual ~LanguageRecognizer() = default;

    /// At most `maximum` hypotheses, most likely first. Thread-safe.
    virtual QList<Hypothesis> hypotheses(const QString &text, int maximum) const = 0;
};
