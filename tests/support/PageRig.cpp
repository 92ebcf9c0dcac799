#include "support/PageRig.h"

#include "Data/Store/AppRuleStore.h"
#include "Data/Store/DictionaryStore.h"
#include "Data/Store/SessionStore.h"
#include "support/Dictations.h"

PageRig::PageRig(const QDateTime &now)
    : m_store(std::make_unique<SessionStore>(m_dir.filePath(QStringLiteral("quillet.sqlite"))))
    , m_dictionary(std::make_unique<DictionaryStore>(m_store.get()))
    , m_appRules(std::make_unique<AppRuleStore>(m_store.get()))
    , m_settings(m_dir.filePath(QStringLiteral("Quillet.conf")))
    , m_now(now)
    , m_context{
          .store = [this] { return m_store.get(); },
          .settings = m_settings,
          .player = nullptr,
          .dialogs = m_dialogs,
          .now = [this] { return m_now; },
          .notifications = m_notifications,
          .appCatalog = nullptr,
          .dictionary = m_dictionary.get(),
          .appRules = m_appRules.get(),
      }
{
}

PageRig::~PageRig() = default;

void PageRig::closeStore()
{
    m_context.dictionary = nullptr;
    m_context.appRules = nullptr;
    m_appRules.reset();
    m_dictionary.reset();
    m_store.reset();
}

int PageRig::seedHistory(int days)
{
    return m_store ? Dictations::seedHistory(*m_store, m_now, days) : 0;
}

QDateTime PageRig::defaultNow()
{
    return QDateTime(QDate(2026, 3, 18), QTime(15, 30), Qt::UTC);
}
