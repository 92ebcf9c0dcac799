#pragma once

#include "Platform/SpeechService.h"
#include "Transcription/LanguageOption.h"

#include <QFuture>
#include <QList>

#include <memory>

/// The languages every picker offers. Each call asks the recogniser again; it is the recogniser
/// that keeps what it found on disk.
namespace SupportedLanguages {

/// "Automatic" first, then one entry per supported locale sorted by label. Never fails; runs on
/// the global thread pool. The one-argument form asks the given service instead of the shared one.
QFuture<QList<LanguageOption>> available();
QFuture<QList<LanguageOption>> available(std::shared_ptr<SpeechService> service);

/// The entries for a list of supported locales, as available() builds them.
QList<LanguageOption> options(const QList<SpeechLocale> &locales);

/// The display name of one identifier in the current locale's language: "Automatic" for "auto",
/// else the locale's name, else the language's name, else the identifier itself.
QString label(const QString &identifier);

} // namespace SupportedLanguages
