#pragma once

#include <QException>
#include <QString>

/// An error that carries the text a user is shown. Everything the speech engine and the platform
/// layer throw derives from it, so a caller can show any failure with one catch clause. Derived from
/// QException so that it travels through QFuture unchanged.
class LocalizedError : public QException
{
public:
    /// The sentence shown to the user.
    virtual QString localizedDescription() const = 0;
};
