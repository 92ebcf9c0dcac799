#pragma once

#include "Platform/LanguageRecognizer.h"

/// LanguageRecognizer over CLD2: its (at most three) languages with their percentages of the text as
/// probabilities. CLD2's legacy codes are given in today's form (iw -> he, jw -> jv, no -> nb, and
/// zh -> zh-Hans beside zh-Hant).
class Cld2LanguageRecognizer : public LanguageRecognizer
{
public:
    QList<Hypothesis> hypotheses(const QString &text, int maximum) const override;
};
