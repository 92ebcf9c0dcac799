#pragma once

#include <QString>

/// The dictation whose cleanup cut the most words: its trimmed raw and cleaned texts and their words.
struct SignatureExample
{
    QString raw;
    QString cleaned;
    int rawWords = 0;
    int cleanedWords = 0;

    bool operator==(const SignatureExample &) const = default;
};
