#pragma once

#include "Data/Records/AppRule.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

class SessionStore;

/// The per-application rules as the GUI thread sees them: an in-memory copy of every rule, ordered
/// by application name (localized, case ignored), reloaded after each of this store's own writes.
/// Looking up the front application's rule reads only this copy.
///
/// Lives on the GUI thread; every member is called there. Failed writes are logged, never reported.
class AppRuleStore : public QObject
{
    Q_OBJECT
public:
    /// A store over `store`, loaded at once; a null `store` is the absent database (no rules).
    explicit AppRuleStore(SessionStore *store, QObject *parent = nullptr);

    /// The application's live instance; with none alive (tools, tests), one over
    /// SessionStore::shared() made on first use (on the GUI thread) and kept.
    static AppRuleStore &shared();

    const QList<AppRule> &rules() const { return m_rules; }

    void reload();
    /// The first rule whose bundleId equals `bundleId` exactly; none for an absent id.
    std::optional<AppRule> rule(const std::optional<QString> &bundleId) const;
    /// A new rule without overrides, unless one for this bundleId exists (then nothing at all).
    void add(const QString &bundleId, const QString &appName);
    /// Inserts or overwrites the rule by id.
    void save(const AppRule &rule);
    void remove(const AppRule &rule);

Q_SIGNALS:
    /// After every assignment of `rules()`, also of an equal list.
    void rulesChanged();

private:
    SessionStore *m_store;
    QList<AppRule> m_rules;
};
