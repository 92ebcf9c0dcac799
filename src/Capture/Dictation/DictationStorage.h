#pragma once

#include "Capture/Desktop/FrontContext.h"
#include "Data/Records/Recording.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class Refiner;
class SessionStore;
struct DictationSession;

/// What happens to a finished dictation in the background, never holding up the user: its audio
/// and its row are stored, its dictionary terms counted, and its stored text later upgraded by the
/// on-device model (the deep clean). Each runs as a pool task of its own at low priority and logs
/// its own outcome.
namespace DictationStorage {

using StoreProvider = std::function<SessionStore *()>;

struct Dictation
{
    Recording recording;
    std::optional<FrontContext> context;
    QString raw;     ///< the chosen transcript, before the dictionary pass
    QString cleaned; ///< the final text as inserted or copied
    bool cleanupApplied = false;
    double changeRatio = 0;
    QString language;
    bool inserted = false;
    /// Whether the model should try to improve the stored text once the row is written.
    bool deepClean = false;
};

/// The row of a finished dictation, stamped `createdAt`, with a new id.
DictationSession makeSession(const Dictation &dictation, const QDateTime &createdAt);

/// Starts the save task and returns the new session id at once. The task writes the audio file,
/// then the row, then announces it; only once the row exists does it start the deep clean, so the
/// upgrade can never reach the store before the row it updates. When the row cannot be stored
/// (no database, or the write failed), `notStored` runs on the GUI thread once the failure is
/// logged.
QString save(StoreProvider store, std::shared_ptr<Refiner> refiner, Dictation dictation, int deepCleanLimitMs,
             std::function<void()> notStored = {});

/// Counts one use of each term in a background task; failures are dropped.
void recordTermUse(StoreProvider store, const QStringList &terms);

} // namespace DictationStorage
