#pragma once

#include <QString>

/// Reads locale identifiers in either form ("en-US" or "en_US") through ICU.
namespace LocaleIdentifier {

/// The BCP-47 form ("en_us" gives "en-US"); empty when ICU cannot read the identifier.
QString bcp47(const QString &identifier);

/// The language code ("en" for "en-US" or "en_GB"); empty when there is none.
QString languageCode(const QString &identifier);

} // namespace LocaleIdentifier
