#pragma once

#include "Platform/LocalizedError.h"

#include <QByteArray>

/// The speech engine's own failures, with the sentences callers show.
class TranscriptionError : public LocalizedError
{
public:
    enum class Code { unsupportedLocale, noAudioFormat, emptyResult, noAudioTrack };

    /// `identifier` is kept exactly as the caller passed it.
    static TranscriptionError unsupportedLocale(const QString &identifier);
    static TranscriptionError noAudioFormat();
    static TranscriptionError emptyResult();
    static TranscriptionError noAudioTrack();

    Code code() const { return m_code; }
    /// The requested identifier of unsupportedLocale; empty for the other cases.
    QString identifier() const { return m_identifier; }

    /// The user-facing text; always present.
    QString errorDescription() const;
    QString localizedDescription() const override { return errorDescription(); }

    const char *what() const noexcept override { return m_utf8.constData(); }
    void raise() const override { throw *this; }
    TranscriptionError *clone() const override { return new TranscriptionError(*this); }

    bool operator==(const TranscriptionError &other) const
    {
        return m_code == other.m_code && m_identifier == other.m_identifier;
    }

private:
    TranscriptionError(Code code, QString identifier);

    Code m_code;
    QString m_identifier;
    QByteArray m_utf8;
};
