/*
 * Builds the language picker's entries. It asks a speech service for its locales off the calling
 * thread and drops repeated BCP 47 codes. It names each code through ICU in the default locale's
 * language, sorts by that name with an ICU collator, and puts an automatic entry first. label
 * falls back from the whole locale's name to the language's name to the raw identifier, and
 * knowsLanguage rejects names ICU only echoes back. fromIcu and toIcu pass text between Qt and ICU
 * as UTF-16 code units, so neither converts encodings.
 */
#include "Transcription/SupportedLanguages.h"

#include "Platform/SpeechPlatform.h"

#include <QSet>
#include <QtConcurrent/QtConcurrentRun>

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>

namespace {

QString fromIcu(const icu::UnicodeString &text)
{
    // Both types hold UTF-16 code units, so the buffer is reinterpreted in place and taken by
    // length; no terminating null is needed.
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

icu::UnicodeString toIcu(const QString &text)
{
    return icu::UnicodeString(reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
}

// ICU echoes codes it has no name for; only a name that differs from the code is a real one.
bool knowsLanguage(const icu::Locale &locale, const icu::Locale &display)
{
    const QString code = QString::fromLatin1(locale.getLanguage());
    // A locale with no language subtag has nothing ICU could name.
    if (code.isEmpty())
        return false;
    icu::UnicodeString name;
    locale.getDisplayLanguage(display, name);
    // A bogus name, or a name equal to the code, means ICU had no name for the language.
    return !name.isBogus() && fromIcu(name) != code;
}

} // namespace

namespace SupportedLanguages {

QString label(const QString &identifier)
{
    // "auto" is the entry options() prepends, so it is named before ICU ever sees it.
    if (identifier == QLatin1String("auto"))
        return QStringLiteral("Automatic");
    const icu::Locale display = icu::Locale::getDefault();
    const QByteArray utf8 = identifier.toUtf8();
    // Canonicalising first lets an identifier with a region, such as "en-US", be named in full,
    // e.g. "English (United States)" under an English default locale.
    const icu::Locale whole = icu::Locale::createCanonical(utf8.constData());
    if (!whole.isBogus() && knowsLanguage(whole, display)) {
        icu::UnicodeString name;
        whole.getDisplayName(display, name);
        if (!name.isBogus() && name.length() > 0)
            return fromIcu(name);
    }
    // Reached when the full name is unknown or empty: only the language subtag is named, so an
    // unknown region still yields the language's name.
    const icu::Locale language(utf8.constData());
    if (!language.isBogus() && knowsLanguage(language, display)) {
        icu::UnicodeString name;
        language.getDisplayLanguage(display, name);
        return fromIcu(name);
    }
    // Nothing ICU knows, so the identifier is shown as given.
    return identifier;
}

QList<LanguageOption> options(const QList<SpeechLocale> &locales)
{
    QList<LanguageOption> entries;
    QSet<QString> seen;
    for (const SpeechLocale &locale : locales) {
        // Only the first occurrence of a code is kept; later duplicates are skipped before they
        // are labelled.
        if (seen.contains(locale.bcp47))
            continue;
        seen.insert(locale.bcp47);
        entries.append(LanguageOption{locale.bcp47, label(locale.bcp47)});
    }
    UErrorCode status = U_ZERO_ERROR;
    // The collator orders names as the default locale's language does; if it cannot be made, the
    // else branch sorts case-insensitively without locale rules.
    std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(icu::Locale::getDefault(), status));
    if (U_SUCCESS(status) && collator) {
        collator->setStrength(icu::Collator::SECONDARY); // ignore case, keep accents
        // stable_sort keeps the service's order for labels that compare equal.
        std::stable_sort(entries.begin(), entries.end(), [&](const LanguageOption &a, const LanguageOption &b) {
            UErrorCode compareStatus = U_ZERO_ERROR;
            return collator->compare(toIcu(a.label), toIcu(b.label), compareStatus) == UCOL_LESS;
        });
    } else {
        std::stable_sort(entries.begin(), entries.end(), [](const LanguageOption &a, const LanguageOption &b) {
            return a.label.compare(b.label, Qt::CaseInsensitive) < 0;
        });
    }
    // Prepended after sorting, so the automatic entry stays first whatever its label would sort
    // as.
    entries.prepend(LanguageOption{QStringLiteral("auto"), QStringLiteral("Automatic")});
    return entries;
}

QFuture<QList<LanguageOption>> available(std::shared_ptr<SpeechService> service)
{
    // The lambda holds its own shared_ptr, keeping the service alive until the task ends; a null
    // service yields only the automatic entry.
    return QtConcurrent::run(
        [service] { return options(service ? service->supportedLocales() : QList<SpeechLocale>()); });
}

QFuture<QList<LanguageOption>> available()
{
    // The shared platform's speech service may be null, which the overload above handles.
    return available(SpeechPlatform::shared().speech);
}

} // namespace SupportedLanguages
