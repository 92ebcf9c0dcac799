#pragma once

#include "Platform/LocalizedError.h"

#include <QByteArray>

/// A failure reported by a platform facility (recogniser, media reader, converter), with its own
/// wording. Callers pass it on unchanged.
class PlatformError : public LocalizedError
{
public:
    explicit PlatformError(QString message);

    QString localizedDescription() const override { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }
    void raise() const override { throw *this; }
    PlatformError *clone() const override { return new PlatformError(*this); }

private:
    QString m_message;
    QByteArray m_utf8;
};
