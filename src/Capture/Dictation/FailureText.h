#pragma once

#include <QString>

#include <exception>

/// What a failed step of a dictation says: its user-facing description and its plain printed form
/// for the log.
struct FailureText
{
    bool emptyResult = false; ///< the recogniser heard nothing
    QString description;
    QString plain;

    /// Reads any error: a transcription error by its case, a localized error by its description,
    /// any other exception by its message, anything else as "unknown error".
    static FailureText describe(std::exception_ptr error);
};
