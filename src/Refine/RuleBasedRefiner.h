#pragma once

#include "Refine/Refiner.h"

/// Cleanup by fixed text rules alone: fillers from its own list go, spacing is tidied, the first letter
/// is capitalised and a closing full stop added. Fast, never fails, ignores the language.
class RuleBasedRefiner : public Refiner
{
public:
    /// The rule cleanup itself, synchronous.
    static RefineResult clean(const QString &text);

    /// A finished future holding `clean(text)`; the locale is not used.
    QFuture<RefineResult> refine(const QString &text, const QString &localeIdentifier) override;
    void prewarm() override {}
    /// Ignores the instruction and gives the rule cleanup.
    QFuture<RefineResult> applyStyle(const QString &text, const QString &instruction,
                                     const QString &localeIdentifier) override;
};
