/*
 * Keeps a GUI-thread copy of the per-application rules held by SessionStore. Every write goes to
 * the store and is followed by a full reload, and the reload emits rulesChanged. A write that
 * throws StoreError is logged, and the reload still runs, so the copy shows what the store holds.
 */
#include "Data/Store/AppRuleStore.h"

#include "App/Base/Log.h"
#include "App/Base/SharedSlot.h"
#include "Data/Records/RecordId.h"
#include "Data/Store/SessionStore.h"

AppRuleStore::AppRuleStore(SessionStore *store, QObject *parent)
    : QObject(parent)
    , m_store(store)
{
    reload();
}

AppRuleStore &AppRuleStore::shared()
{
    // A registered live instance is used whenever one exists, before the fallback.
    if (AppRuleStore *live = SharedSlot<AppRuleStore>::get())
        return *live;
    // Holds no device or window, so a kept instance is harmless at exit.
    static AppRuleStore *const fallback = new AppRuleStore(SessionStore::shared());
    return *fallback;
}

void AppRuleStore::reload()
{
    // A null store gives an empty list.
    m_rules = m_store ? m_store->fetchAppRules() : QList<AppRule>{};
    Q_EMIT rulesChanged();
}

std::optional<AppRule> AppRuleStore::rule(const std::optional<QString> &bundleId) const
{
    if (!bundleId)
        return std::nullopt;
    for (const AppRule &r : m_rules) {
        if (r.bundleId == *bundleId)
            return r;
    }
    return std::nullopt;
}

void AppRuleStore::add(const QString &bundleId, const QString &appName)
{
    // Compares the bundle id exactly, so an existing rule makes add do nothing, even under a
    // different appName.
    if (rule(bundleId))
        return;
    save(AppRule{RecordId::make(), bundleId, appName, std::nullopt, std::nullopt, QDateTime::currentDateTimeUtc(),
                 std::nullopt});
}

void AppRuleStore::save(const AppRule &rule)
{
    if (m_store) {
        try {
            // The error is logged and not rethrown; callers only see the reloaded list.
            m_store->saveAppRule(rule);
        } catch (const StoreError &e) {
            Log::shared().append(QStringLiteral("appRules: save failed, ") + e.description());
        }
    }
    reload();
}

void AppRuleStore::remove(const AppRule &rule)
{
    if (m_store) {
        try {
            m_store->deleteAppRule(rule.id);
        } catch (const StoreError &e) {
            Log::shared().append(QStringLiteral("appRules: delete failed, ") + e.description());
        }
    }
    reload();
}
