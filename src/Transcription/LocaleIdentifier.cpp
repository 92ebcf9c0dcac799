/*
 * Parses trimmed identifiers with ICU's canonicalizing constructor, then reads either the full
 * language tag or only the language subtag.
 */
#include "Transcription/LocaleIdentifier.h"

#include <unicode/locid.h>

namespace {

icu::Locale parse(const QString &identifier)
{
    return icu::Locale::createCanonical(identifier.trimmed().toUtf8().constData());
}

} // namespace

namespace LocaleIdentifier {

QString bcp47(const QString &identifier)
{
    const icu::Locale locale = parse(identifier);
    // An identifier that parses but has no language subtag gives empty rather than a tag.
    if (locale.isBogus() || !*locale.getLanguage())
        return {};
    UErrorCode status = U_ZERO_ERROR;
    const std::string tag = locale.toLanguageTag<std::string>(status);
    // A failed conversion also yields empty.
    return U_SUCCESS(status) ? QString::fromStdString(tag) : QString();
}

QString languageCode(const QString &identifier)
{
    const icu::Locale locale = parse(identifier);
    if (locale.isBogus())
        return {};
    return QString::fromLatin1(locale.getLanguage());
}

} // namespace LocaleIdentifier
