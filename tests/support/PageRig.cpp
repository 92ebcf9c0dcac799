#include "support/PageRig.h"

#include "Data/Store/SessionStore.h"
#include "support/Dictations.h"

PageRig::PageRig(const QDateTime &now)
    : m_store(std::make_unique<SessionStore>(m_dir.filePath(QStringLiteral("quillet.sqlite"))))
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
      }
{
}

PageRig::~PageRig() = default;

void PageRig::closeStore()
{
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
