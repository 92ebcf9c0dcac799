/*
 * Builds the rig behind page tests and fills it with data. The constructor opens a session store
 * in the rig's temporary folder, builds the dictionary and application rules over it, and joins
 * them with settings, fake dialogs, notifications and a standing clock into the page context. The
 * context reads the store and the clock through lambdas on the rig's members, so `closeStore()`
 * and `setNow()` reach pages already built. The seeding methods save dictations, then
 * `recordNewest()` gives the newest ones synthetic recordings. Only the rich seeding adds terms,
 * rules and a catalog of running applications.
 */
#include "support/PageRig.h"

#include "Data/Recordings/AudioArchive.h"
#include "Data/Records/RecordId.h"
#include "Data/Records/Recording.h"
#include "Data/Store/AppRuleStore.h"
#include "Data/Store/DictionaryStore.h"
#include "Data/Store/SessionStore.h"
#include "Platform/AppCatalog.h"
#include "support/Dictations.h"

#include <algorithm>
#include <cmath>

namespace {

// The applications a user has open: the unusual ones of the rich history, without icons.
class RunningApps : public AppCatalog
{
public:
    std::optional<FrontWindow> frontWindow() override { return std::nullopt; }

    QList<RunningApplication> runningApplications() override
    {
        QList<RunningApplication> running;
        // Pre-incremented, so the first application gets 4101 and each next one a number one
        // higher.
        qint64 pid = 4100;
        for (const Dictations::AppName &app : Dictations::unusualApps())
            running.append({application(app.bundleId), ++pid});
        return running;
    }

    AppIdentity application(const QString &bundleId) override
    {
        for (const Dictations::AppName &app : Dictations::unusualApps()) {
            if (app.bundleId == bundleId)
                return {app.bundleId, app.name, QString()};
        }
        // An unknown bundle id gets an empty identity.
        return {};
    }
};

} // namespace

// `m_dir` is declared before `m_store`, so the folder exists when the store's path is taken from
// it.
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
    // The context's pointers are cleared first so pages never reach the destroyed objects. The
    // dictionary and rules go before the store they are built over.
    m_context.dictionary = nullptr;
    m_context.appRules = nullptr;
    m_appRules.reset();
    m_dictionary.reset();
    m_store.reset();
}

int PageRig::seedHistory(int days)
{
    // After `closeStore()` nothing is saved and the count is 0.
    if (!m_store)
        return 0;
    const int saved = Dictations::seedHistory(*m_store, m_now, days);
    recordNewest();
    return saved;
}

int PageRig::seedRichHistory(int days)
{
    if (!m_store)
        return 0;
    const QList<DictationSession> sessions = Dictations::richHistory(m_now, days);
    for (const DictationSession &session : sessions)
        m_store->save(session);
    recordNewest();

    // Corrections, vocabulary, a long entry, a right-to-left one and one that writes an emoji.
    // Two corrections dictations have used, last at times of the rig's clock (a use recorded
    // now would lie in this history's future).
    const auto used = [this](const QString &term, const QString &replacement, qint64 uses, qint64 secondsAgo) {
        m_store->addTerm({RecordId::make(), term, replacement, m_now.addDays(-60), QStringLiteral("manual"), uses,
                          m_now.addSecs(-secondsAgo)});
    };
    used(QStringLiteral("teh"), QStringLiteral("the"), 14, 2 * 3600);
    used(QStringLiteral("asap"), QStringLiteral("as soon as possible"), 5, 3 * 86400);
    m_dictionary->add(QStringLiteral("Tessaly"), std::nullopt);
    m_dictionary->add(QStringLiteral("Grantley Street"), std::nullopt);
    m_dictionary->add(QStringLiteral("the quarterly planning offsite for the northern and southern regional offices"),
                      QStringLiteral("Quarterly Planning Offsite (North and South)"));
    m_dictionary->add(QStringLiteral("شكرا"), QStringLiteral("شكراً جزيلاً"));
    m_dictionary->add(QStringLiteral("rocket emoji"), QStringLiteral("🚀"));
    m_dictionary->reload();

    const QList<Dictations::AppName> apps = Dictations::unusualApps();
    // Takes the first two unusual applications, so that list must hold at least two.
    m_appRules->add(apps.at(0).bundleId, apps.at(0).name);
    m_appRules->add(apps.at(1).bundleId, apps.at(1).name);
    // A copy: every save reloads the store's list.
    const QList<AppRule> rules = m_appRules->rules();
    // Each rule is taken by value, changed, and saved whole. The first application's rule turns
    // cleanup off and sets German; the other only sets a style.
    for (AppRule rule : rules) {
        if (rule.bundleId == apps.at(0).bundleId) {
            rule.cleanupOverride = false;
            rule.languageOverride = QStringLiteral("de-DE");
        } else {
            rule.styleOverride = QStringLiteral("email");
        }
        m_appRules->save(rule);
    }

    // Installed only here, so before a rich seeding the context's catalog stays null.
    m_catalog = std::make_unique<RunningApps>();
    m_context.appCatalog = m_catalog.get();
    return int(sessions.size());
}

void PageRig::recordNewest()
{
    // At most `seededRecordings` sessions, newest first, with no date bounds.
    const QList<DictationSession> newest =
        m_store->fetchSessions(std::nullopt, std::nullopt, false, HistorySort::newest, seededRecordings);
    for (const DictationSession &s : newest)
        seedRecording(s.id, std::clamp(double(s.durationMs) / 1000, 1.0, 8.0));
}

QString PageRig::seedRecording(const QString &sessionId, double seconds)
{
    // A voice-like tone: syllables of a few hundred milliseconds, louder and softer, with short
    // pauses, so the waveform has a shape.
    constexpr double rate = 16000;
    Recording recording;
    recording.format = {rate, 1};
    auto buffer = std::make_shared<AudioPCMBuffer>();
    buffer->format = recording.format;
    // For example, 2.5 s at 16 000 Hz gives 40 000 frames.
    const qint64 frames = qint64(seconds * rate);
    buffer->samples.reserve(size_t(frames));
    for (qint64 i = 0; i < frames; ++i) {
        const double t = double(i) / rate;
        // A sine with a 0.23 s half period whose negative halves are cut to zero: 0.23 s syllables
        // alternate with 0.23 s of silence.
        const double syllable = std::max(0.0, std::sin(M_PI * t / 0.23));
        // A slow loudness swing between 0.35 and 1. The phase comes from the session id's hash mod
        // 7, so different dictations get differently shaped waveforms.
        const double phrase = 0.35 + 0.65 * std::fabs(std::sin(t * 1.7 + double(qHash(sessionId) % 7)));
        // A 190 Hz tone; the peak stays at or below 0.6.
        buffer->samples.push_back(float(0.6 * syllable * phrase * std::sin(2 * M_PI * 190 * t)));
    }
    recording.buffers.append(buffer);
    recording.duration = seconds;
    AudioArchive::save(recording, sessionId);
    return AudioArchive::fileURL(sessionId);
}

QDateTime PageRig::defaultNow()
{
    return QDateTime(QDate(2026, 3, 18), QTime(15, 30), Qt::UTC);
}
