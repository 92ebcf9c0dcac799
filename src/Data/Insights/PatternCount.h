#pragma once

#include <QString>

/// A phrase or word and how often it was found. Identified by `text`.
struct PatternCount
{
    QString text;
    int count = 0;
    /// For a crutch phrase, the dictations it occurs in; 0 in the vocabulary list.
    int sessions = 0;

    QString id() const { return text; }
    bool operator==(const PatternCount &) const = default;
};
