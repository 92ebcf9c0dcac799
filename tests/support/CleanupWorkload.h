#pragma once

#include "Refine/DictionaryPass.h"

#include <QList>
#include <QString>

/// Generated dictations and personal dictionaries for the cleanup benchmark and for the tests that
/// hold the fast cleanup paths to the plain ones. The same seed always gives the same workload.
namespace CleanupWorkload {

struct Workload
{
    QString transcript;
    QList<DictionaryPass::Rule> rules;
};

/// A long dictation as the benchmark measures it: `words` words of everyday speech with fillers,
/// words that 250 corrections rewrite, misheard forms of 250 vocabulary words (some of two words) and
/// a few spoken commands. Seed 2000 with 2,000 words is the benchmark's own workload.
Workload dictation(quint32 seed = 2000, int words = 2000);

/// A dictation that crowds the corners: terms with pattern characters, spaces, apostrophes and
/// digits; letters whose case folding changes length (ß, ﬁ, İ) or that fold to ASCII (the Kelvin
/// sign, long s); decomposed accents, format characters, surrogate pairs, line breaks and tabs;
/// overlapping and chained corrections; fillers and commands in any case and next to punctuation.
Workload unusualDictation(quint32 seed, int words);

} // namespace CleanupWorkload
