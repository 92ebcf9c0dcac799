#pragma once

#include "Transcription/AutoLanguage.h"

class SessionStore;

/// The automatic language choice over the stored history: the languages of the dictations since
/// `AutoLanguage::cutoff`, read from the store, then `AutoLanguage::candidates` over them.
namespace AutoLanguage {

/// One or two locale identifiers, most likely first; never empty. Reads the shared session store
/// (synchronously) and the preferred languages of the environment.
QStringList candidates();

/// The same from a given store (absent: no history), preferred languages and time.
QStringList candidates(SessionStore *store, const QStringList &preferredLanguages, const QDateTime &now);

} // namespace AutoLanguage
