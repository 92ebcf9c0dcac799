#include "Shell/StoreOpenMessage.h"

#include "App/Base/Log.h"
#include "App/Base/Settings.h"
#include "Platform/Dialogs.h"

#include <QDir>
#include <QFileInfo>

namespace StoreOpenMessage {

void tellOnce(const std::optional<SessionStore::OpenNotice> &notice, Dialogs &dialogs, Settings &settings)
{
    if (!notice)
        return;
    const QString path = QDir::toNativeSeparators(notice->file);
    switch (notice->kind) {
    case SessionStore::OpenNotice::Kind::keptDamaged: {
        QString text = QStringLiteral("Quillet could not read or write its dictation history, so it kept the file, "
                                      "unchanged, as “%1”")
                           .arg(path);
        text += notice->newHistoryStarted
                    ? QStringLiteral(" and started a new history. New dictations are saved again.")
                    : QStringLiteral(". It could not start a new history in its place (%1), so dictations are still "
                                     "typed, but none is saved until Quillet is started again.")
                          .arg(notice->whyNoNewHistory);
        text += QStringLiteral(" The kept file may still hold dictations that can be recovered");
        if (notice->recordings.isEmpty())
            text += QLatin1Char('.');
        else if (notice->recordingsMoved)
            text += QStringLiteral("; their recordings are kept beside it, in a folder marked the same way.");
        else
            text += QStringLiteral("; their recordings stay in “%1”, where Quillet leaves them while the kept file "
                                   "is there.")
                        .arg(QDir::toNativeSeparators(notice->recordings));
        // The title names the file, so it can be found in the folder (or searched for) without
        // reading on.
        dialogs.inform(QStringLiteral("Damaged history kept as ") + QFileInfo(notice->file).fileName(), text);
        break;
    }
    case SessionStore::OpenNotice::Kind::newerVersion:
        if (settings.stringValue(Settings::newerDatabaseTold) == notice->identity)
            return;
        dialogs.inform(QStringLiteral("Dictations are not being saved"),
                       QStringLiteral("The dictation history “%1” was written by a newer version of Quillet, so "
                                      "this version leaves it as it is. Dictations are still typed, but none is "
                                      "saved until the newer version runs again.")
                           .arg(path));
        settings.setString(Settings::newerDatabaseTold, notice->identity);
        break;
    }
    Log::shared().append(QStringLiteral("app: told the user about the database ") + path);
}

} // namespace StoreOpenMessage
