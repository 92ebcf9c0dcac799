#include "Data/Store/LocalizedCollation.h"

#include <QByteArray>

#include <sqlite3.h>
#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/stringpiece.h>

#include <memory>

namespace LocalizedCollation {

namespace {

int compare(void *context, int leftLength, const void *left, int rightLength, const void *right)
{
    // SQLite only calls this while the connection is in use, and the session store lets one
    // thread at a time use it, so the collator is never shared between threads.
    auto *collator = static_cast<icu::Collator *>(context);
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult result =
        collator->compareUTF8(icu::StringPiece(static_cast<const char *>(left), leftLength),
                              icu::StringPiece(static_cast<const char *>(right), rightLength), status);
    if (U_FAILURE(status))
        return 0;
    return result == UCOL_LESS ? -1 : (result == UCOL_GREATER ? 1 : 0);
}

void destroy(void *context)
{
    delete static_cast<icu::Collator *>(context);
}

} // namespace

bool install(sqlite3 *db)
{
    // Under LANG=C ICU's default is en_US_POSIX, whose order is ASCII order with letter case
    // first; the root order is what a user of that setting expects of a list of names.
    icu::Locale locale = icu::Locale::getDefault();
    if (qstrcmp(locale.getVariant(), "POSIX") == 0)
        locale = icu::Locale::getRoot();
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(locale, status));
    if (U_FAILURE(status) || !collator)
        return false;
    collator->setStrength(icu::Collator::SECONDARY);
    if (sqlite3_create_collation_v2(db, name, SQLITE_UTF8, collator.get(), compare, destroy) != SQLITE_OK)
        return false;   // SQLite does not call destroy() when registration fails
    collator.release(); // now owned by the connection
    return true;
}

} // namespace LocalizedCollation
