#pragma once

#include "Transcription/TranscriptionResult.h"

#include <QString>

#include <optional>

class LanguageRecognizer;
class SpellChecker;

/// Judges which of several transcripts of the same speech looks most like real text in its own
/// language: half from the language recogniser's confidence, half from the share of words the
/// spell checker accepts. Nothing is cached.
namespace LanguagePick {

/// How plausible `text` is in the language of `localeIdentifier`, from 0 to 1, with the shared
/// platform's recogniser and spell checker.
double score(const QString &text, const QString &localeIdentifier);
/// The same with the given judges; an absent recogniser proposes nothing, an absent spell checker
/// accepts every word.
double score(const QString &text, const QString &localeIdentifier, const LanguageRecognizer *recognizer,
             const SpellChecker *spellChecker);

/// The most plausible result; on equal scores the earlier one. Absent only for an empty list. A
/// single result is returned as it is, unscored. Logs one "autolang: " line per scored result.
std::optional<TranscriptionResult> best(const QList<TranscriptionResult> &results);
std::optional<TranscriptionResult> best(const QList<TranscriptionResult> &results, const LanguageRecognizer *recognizer,
                                        const SpellChecker *spellChecker);

/// The words the spell checker sees: pieces between characters that are neither letters (nor
/// combining marks) nor the straight apostrophe, longer than two characters, the first 60.
QStringList spellingSample(const QString &text);

} // namespace LanguagePick
