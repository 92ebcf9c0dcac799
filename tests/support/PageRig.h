#pragma once

#include "Main/Page/PageContext.h"
#include "support/FakeDialogs.h"

#include "App/Base/Settings.h"
#include "Data/Store/SessionNotifications.h"

#include <QDateTime>
#include <QTemporaryDir>

#include <memory>

class AppCatalog;
class AppRuleStore;
class DictionaryStore;
class SessionStore;

/// What a page test builds a page over: a PageContext made of a store in a temporary folder,
/// settings in a temporary file, FakeDialogs, a clock that stands still and notifications of its
/// own. Nothing in it is process-wide, so pages built over it cannot reach the application's data.
class PageRig
{
public:
    /// The clock reads `now` until `setNow()`.
    explicit PageRig(const QDateTime &now = defaultNow());
    ~PageRig();

    PageContext &context() { return m_context; }
    /// The open store; see `closeStore()`.
    SessionStore *store() const { return m_store.get(); }
    /// The dictionary and the application rules over that store.
    DictionaryStore *dictionary() const { return m_dictionary.get(); }
    AppRuleStore *appRules() const { return m_appRules.get(); }
    Settings &settings() { return m_settings; }
    FakeDialogs &dialogs() { return m_dialogs; }
    SessionNotifications &notifications() { return m_notifications; }

    QDateTime now() const { return m_now; }
    void setNow(const QDateTime &now) { m_now = now; }

    /// From now on pages find no store (and no dictionary or rules), as when the database did not
    /// open.
    void closeStore();
    /// Saves about three months of believable dictations up to `now()`; returns how many. The
    /// newest few get a recording in the recordings folder, as a user's would.
    int seedHistory(int days = 90);
    /// Saves a history that strains the pages (`Dictations::richHistory()` over `days`: long,
    /// right-to-left and emoji application and topic names, names the dictionary suggests), a
    /// dictionary of entries of every kind, some of them used, two application rules (one for
    /// the application whose name is over 100 characters) and the newest recordings. From then
    /// on the rig's application catalog lists the unusual applications as running. Returns how
    /// many dictations were saved.
    int seedRichHistory(int days = 150);
    /// Saves a spoken-like recording of `seconds` for the dictation `sessionId` (through the
    /// archive, so only a UUID id gets a file); returns its path.
    static QString seedRecording(const QString &sessionId, double seconds);

    /// How many of the newest seeded dictations get a recording.
    static constexpr int seededRecordings = 6;

    /// A fixed mid-week afternoon, in UTC.
    static QDateTime defaultNow();

private:
    void recordNewest();

    QTemporaryDir m_dir;
    std::unique_ptr<SessionStore> m_store;
    std::unique_ptr<DictionaryStore> m_dictionary;
    std::unique_ptr<AppRuleStore> m_appRules;
    Settings m_settings;
    FakeDialogs m_dialogs;
    SessionNotifications m_notifications;
    QDateTime m_now;
    PageContext m_context;
    std::unique_ptr<AppCatalog> m_catalog;
};
