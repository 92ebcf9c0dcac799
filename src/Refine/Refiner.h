#pragma once

#include "Refine/RefineResult.h"

#include <QFuture>
#include <QString>

/// Turns a raw transcript into cleaned text. Implementations may be called from any thread; the
/// futures they return finish off the caller's thread or at once.
class Refiner
{
public:
    virtual ~Refiner() = default;

    /// Cleans the text. The future may carry an exception for a refiner that can fail.
    virtual QFuture<RefineResult> refine(const QString &text, const QString &localeIdentifier) = 0;

    /// Prepares the refiner ahead of use; returns at once.
    virtual void prewarm() = 0;

    /// Rewrites the text following a style's instruction. Never fails: the future always holds a result.
    virtual QFuture<RefineResult> applyStyle(const QString &text, const QString &instruction,
                                             const QString &localeIdentifier) = 0;
};
