/*
 * Turns a history-open notice into one informational dialog: tellOnce picks a teller by the
 * notice's kind, the teller composes a title and body from the notice's fields, and tellOnce then
 * logs which file it told about. The tellers share small text builders: quoted marks a path,
 * counted and whatWasLost spell out counts with singular or plural nouns, and whatToDo adds the
 * remedy for a failure that is not damage. Only the newer-version case keeps state between
 * launches: the notice's identity goes into the settings, and a notice whose identity matches the
 * stored one returns before any dialog or log line.
 */
#include "Shell/StoreOpenMessage.h"

#include "App/Base/Log.h"
#include "App/Base/Settings.h"
#include "Platform/Dialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <cmath>

namespace StoreOpenMessage {

namespace {

using Notice = HistoryOpen::Notice;

// Native separators show the path the way the platform writes it, with backslashes on Windows.
QString quoted(const QString &path)
{
    return QStringLiteral("“") + QDir::toNativeSeparators(path) + QStringLiteral("”");
}

// The noun follows the count alone, so 1 is singular and every other count, 0 included, takes the
// plural.
QString counted(qint64 count, const char *one, const char *many)
{
    return QStringLiteral("%1 %2").arg(count).arg(QLatin1String(count == 1 ? one : many));
}

/// "1 dictation and 2 dictionary entries".
QString whatWasLost(const Notice &notice)
{
    // A count adds a part only when it is above zero; with none of them, parts stays empty and
    // value(0) gives an empty string.
    QStringList parts;
    if (notice.dictationsLost > 0)
        parts << counted(notice.dictationsLost, "dictation", "dictations");
    if (notice.dictionaryEntriesLost > 0)
        parts << counted(notice.dictionaryEntriesLost, "dictionary entry", "dictionary entries");
    if (notice.appRulesLost > 0)
        parts << counted(notice.appRulesLost, "app rule", "app rules");
    // A single part comes back as it is; more parts are joined with commas and an "and" before the
    // last, e.g. three parts give "1 dictation, 2 dictionary entries and 1 app rule".
    if (parts.size() < 2)
        return parts.value(0);
    const QString last = parts.takeLast();
    return parts.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

/// "The 50 recordings", or "The recordings" where how many is not known.
QString earlierRecordings(const Notice &notice)
{
    // A count of 0 or 1 falls back to the wording without a number; the callers give a count of
    // exactly 1 a singular sentence of their own before they get here.
    if (notice.earlierRecordings > 1)
        return QStringLiteral("The %1 recordings").arg(notice.earlierRecordings);
    return QStringLiteral("The recordings");
}

void tellKeptDamaged(const Notice &notice, Dialogs &dialogs)
{
    // The body is built in three steps: where the file was kept, whether a new history replaced it
    // or why not, then where its recordings are.
    QString text =
        QStringLiteral("Quillet could not read or write its dictation history, so it kept the file, unchanged, as %1")
            .arg(quoted(notice.file));
    text += notice.newHistoryStarted
                ? QStringLiteral(" and started a new history. New dictations are saved again.")
                : QStringLiteral(". It could not start a new history in its place (%1), so dictations are still "
                                 "typed, but none is saved until Quillet is started again.")
                      .arg(notice.whyNoNewHistory);
    text += QStringLiteral(" The kept file may still hold dictations that can be recovered");
    // The recordings clause is picked in this order: no recordings folder ends the sentence, a
    // moved folder comes before a held one, and otherwise the folder is only named.
    if (notice.recordings.isEmpty())
        text += QLatin1Char('.');
    else if (notice.recordingsMoved)
        text += QStringLiteral("; their recordings are kept beside it, in a folder marked the same way.");
    else if (notice.recordingsHeld)
        text += QStringLiteral("; their recordings stay in %1, where Quillet leaves them while the kept file is there.")
                    .arg(quoted(notice.recordings));
    else
        text += QStringLiteral("; their recordings are in %1.").arg(quoted(notice.recordings));
    // The title names the file, so it can be found in the folder (or searched for) without
    // reading on.
    dialogs.inform(QStringLiteral("Damaged history kept as ") + QFileInfo(notice.file).fileName(), text);
}

void tellRowsLost(const Notice &notice, Dialogs &dialogs)
{
    const QString lost = whatWasLost(notice);
    QString text = QStringLiteral("Quillet found its dictation history damaged and mended it, but %1 could not be "
                                  "read. The damaged file is kept, unchanged, as %2: it may still hold what could "
                                  "not be read.")
                       .arg(lost, quoted(notice.file));
    // The recordings sentence is added only when dictations were lost (not just dictionary entries
    // or app rules) and a recordings folder is known.
    if (!notice.recordings.isEmpty() && notice.dictationsLost > 0) {
        text += (notice.recordingsHeld
                     ? QStringLiteral(" The recordings of those dictations, if they had any, stay in %1, where Quillet "
                                      "leaves them while the kept file is there.")
                     : QStringLiteral(" The recordings of those dictations, if they had any, are in %1."))
                    .arg(quoted(notice.recordings));
    }
    // The title opens with the list of what was lost, e.g. "1 dictation and 2 dictionary entries
    // could not be read".
    dialogs.inform(lost + QStringLiteral(" could not be read"), text);
}

/// What to do about a failure that is not damage, then what it means until then.
QString whatToDo(const Notice &notice, const char *then)
{
    QString text;
    // Only the disk-full and locked cases name a remedy and use `then`; any other failure only
    // suggests a retry and leaves `then` out.
    if (notice.diskFull) {
        // Bytes are rounded up to whole megabytes with a floor of 1: roomNeeded 1572864 (1.5 MiB)
        // gives 2, and 100 or 0 bytes give 1.
        const qint64 megabytes = qMax<qint64>(1, qint64(std::ceil(double(notice.roomNeeded) / (1024 * 1024))));
        // A full quota asks for room in the quota rather than on the disk; `then` fills %2, so
        // tellNotMended's message ends "then start Quillet again to mend it."
        text = (notice.quotaFull ? QStringLiteral(" Free about %1 MB of your disk quota, or ask for a larger one, then "
                                                  "start Quillet again%2.")
                                 : QStringLiteral(" Free about %1 MB on the disk that holds it, then start Quillet "
                                                  "again%2."))
                   .arg(megabytes)
                   .arg(QLatin1String(then));
    } else if (notice.lockedByAnother) {
        text =
            QStringLiteral(" Close the program that is using it, then start Quillet again%1.").arg(QLatin1String(then));
    } else {
        text = QStringLiteral(" Start Quillet again to try once more.");
    }
    // Every branch ends with the same closing sentence.
    return text + QStringLiteral(" Until then dictations are still typed, but none is saved.");
}

void tellNotMended(const Notice &notice, Dialogs &dialogs)
{
    // Nothing is set aside in this case, so no recordings clause follows, and whatToDo ends the
    // message with the note that nothing is saved in the meantime.
    const QString text =
        QStringLiteral("Quillet found its dictation history %1 damaged, but could not mend it: %2. The file is left "
                       "as it is.")
            .arg(quoted(notice.file), notice.why)
        + whatToDo(notice, " to mend it");
    dialogs.inform(QStringLiteral("The dictation history could not be mended"), text);
}

void tellNotOpened(const Notice &notice, Dialogs &dialogs)
{
    // An empty `then` makes the remedy end plainly: "then start Quillet again."
    const QString text =
        QStringLiteral("Quillet could not open its dictation history %1: %2. The file is left as it is.")
            .arg(quoted(notice.file), notice.why)
        + whatToDo(notice, "");
    dialogs.inform(QStringLiteral("The dictation history could not be opened"), text);
}

void tellHistoryMissing(const Notice &notice, Dialogs &dialogs)
{
    QString text = QStringLiteral("Quillet found no dictation history, only the damaged one it kept as %1, so it "
                                  "started a new history. The kept file stays as it is.")
                       .arg(quoted(notice.file));
    // Exactly one held recording gets a singular sentence of its own; any other count goes through
    // earlierRecordings, and nothing is added when the recordings are not held.
    if (notice.recordingsHeld && notice.earlierRecordings == 1)
        text += QStringLiteral(" The recording already in %1 is left where it is.").arg(quoted(notice.recordings));
    else if (notice.recordingsHeld)
        text += QStringLiteral(" %1 already in %2 are left where they are.")
                    .arg(earlierRecordings(notice), quoted(notice.recordings));
    dialogs.inform(QStringLiteral("Dictation history not found"), text);
}

void tellHistoryNotFound(const Notice &notice, Dialogs &dialogs)
{
    // `unreadable` picks both this wording and the title below, so the two always agree.
    QString text = notice.unreadable
                       ? QStringLiteral("Quillet could not read a dictation history in %1, so it started a new one "
                                        "there.")
                       : QStringLiteral("Quillet found no dictation history at %1, so it started a new one.");
    // The path is filled in after the choice because both wordings have the same single %1.
    text = text.arg(quoted(notice.file));
    if (notice.recordingsHeld && notice.earlierRecordings == 1)
        text += QStringLiteral(" The recording of an earlier dictation in %1 is kept where it is, though no page "
                               "shows it.")
                    .arg(quoted(notice.recordings));
    else if (notice.recordingsHeld)
        text += QStringLiteral(" %1 of earlier dictations in %2 are kept where they are, though no page shows them.")
                    .arg(earlierRecordings(notice), quoted(notice.recordings));
    dialogs.inform(notice.unreadable ? QStringLiteral("Dictation history could not be read")
                                     : QStringLiteral("Dictation history not found"),
                   text);
}

} // namespace

// An empty optional means the open needed no message, so no dialog and no log line follow.
void tellOnce(const std::optional<Notice> &notice, Dialogs &dialogs, Settings &settings)
{
    if (!notice)
        return;
    switch (notice->kind) {
    case Notice::Kind::keptDamaged: tellKeptDamaged(*notice, dialogs); break;
    case Notice::Kind::rowsLost: tellRowsLost(*notice, dialogs); break;
    case Notice::Kind::notMended: tellNotMended(*notice, dialogs); break;
    case Notice::Kind::notOpened: tellNotOpened(*notice, dialogs); break;
    case Notice::Kind::historyMissing: tellHistoryMissing(*notice, dialogs); break;
    case Notice::Kind::historyNotFound: tellHistoryNotFound(*notice, dialogs); break;
    case Notice::Kind::newerVersion:
        // A newer-version file already told about, matched by identity, returns here and skips the
        // log line too; a different identity is told again.
        if (settings.stringValue(Settings::newerDatabaseTold) == notice->identity)
            return;
        dialogs.inform(QStringLiteral("Dictations are not being saved"),
                       QStringLiteral("The dictation history %1 was written by a newer version of Quillet, so this "
                                      "version leaves it as it is. Dictations are still typed, but none is saved "
                                      "until the newer version runs again.")
                           .arg(quoted(notice->file)));
        // With the identity stored, the next call for the same file returns at the check above.
        settings.setString(Settings::newerDatabaseTold, notice->identity);
        break;
    }
    // Every path that reaches this line has shown a dialog, so each message shown gets a log line.
    Log::shared().append(QStringLiteral("app: told the user about the database ")
                         + QDir::toNativeSeparators(notice->file));
}

} // namespace StoreOpenMessage
