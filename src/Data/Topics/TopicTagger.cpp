/*
 * Runs topic-tagging passes on the thread pool against a Shared block that outlives the QObject. A
 * pass claims the running flag, asks whether the model answers, publishes the model state, then
 * fetches a batch of untagged sessions and, for each, sends a shortened prompt, sanitises the
 * reply and writes it with setTopic. A failed reply or store error skips one session and is
 * logged. The destructor sets abandoned and clears owner under the lock, which stops the loop and
 * any later signal.
 */
#include "Data/Topics/TopicTagger.h"

#include "App/Base/Log.h"
#include "App/Base/SharedSlot.h"
#include "Data/Store/SessionStore.h"
#include "Data/Store/StoreError.h"
#include "Platform/LanguageModel.h"
#include "Refine/Graphemes.h"

#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QtConcurrent>

#include <atomic>

namespace {

// The limit handed to fetchUntaggedSessions for one pass.
constexpr qint64 batch = 25;
constexpr int promptCharacters = 400;
constexpr int longestLabel = 25;

} // namespace

const QString TopicTagger::topicInstructions = QStringLiteral(
    "You label a piece of dictated text with its topic. Respond with one or two words only, in English, "
    "capitalised, no punctuation. Prefer broad everyday labels such as Work, Family, Church, Faith, Email, App "
    "Development, School, Health, Travel, Shopping, Planning. If the text is about this very app or dictation "
    "itself, respond Dictation. If nothing fits, respond Other.");

const QString TopicTagger::modelNeeded =
    QStringLiteral("Topics need a local language model, and none answers. Point Quillet at one with "
                   "QUILLET_MODEL_URL, as the README says.");

struct TopicTagger::Shared
{
    std::shared_ptr<LanguageModel> model;
    std::function<SessionStore *()> store;
    std::atomic<bool> running = false;
    std::atomic<ModelState> modelState = ModelState::unknown;
    std::atomic<bool> unavailableLogged = false;
    /// Guards `owner`, which the tagger clears as it goes, so no signal is sent from a gone object.
    QMutex ownerLock;
    // A raw back-pointer, read only under ownerLock and null once the destructor has run.
    TopicTagger *owner = nullptr;
    /// Set when the tagger goes: a pass then stops after its request in flight, so quitting does not
    /// wait for the rest of the batch.
    std::atomic<bool> abandoned = false;
};

TopicTagger::TopicTagger(std::shared_ptr<LanguageModel> model, std::function<SessionStore *()> store, QObject *parent)
    : QObject(parent)
    , m_shared(std::make_shared<Shared>())
{
    m_shared->model = std::move(model);
    m_shared->store = std::move(store);
    m_shared->owner = this;
}

TopicTagger::~TopicTagger()
{
    m_shared->abandoned = true;
    // Taking the lock waits out an emit already under way in setModelState, so no signal reaches
    // this object after the destructor returns.
    QMutexLocker lock(&m_shared->ownerLock);
    m_shared->owner = nullptr;
}

TopicTagger::ModelState TopicTagger::modelState() const
{
    return m_shared->modelState.load();
}

TopicTagger &TopicTagger::shared()
{
    return SharedSlot<TopicTagger>::require("TopicTagger");
}

QString TopicTagger::prompt(const QString &cleanedText)
{
    // forEach still walks the whole text, but end stops moving after promptCharacters callbacks,
    // so left(end) cuts on a callback boundary; a text with fewer callbacks comes back whole.
    int end = 0;
    int characters = 0;
    Graphemes::forEach(cleanedText, [&](int start, int length) {
        if (characters < promptCharacters) {
            end = start + length;
            ++characters;
        }
    });
    return cleanedText.left(end);
}

QString TopicTagger::sanitise(const QString &reply)
{
    const QString trimmed = reply.trimmed();
    QString kept;
    for (const char32_t c : trimmed.toUcs4()) {
        if (c == U' ' || Graphemes::isLetterOrMark(c))
            kept.append(QString::fromUcs4(&c, 1));
    }
    // Only the first two words survive: a three-word reply loses its third.
    const QStringList words = kept.split(QLatin1Char(' '), Qt::SkipEmptyParts).mid(0, 2);
    QStringList capitalised;
    for (const QString &word : words) {
        const int first = Graphemes::firstLength(word);
        capitalised.append(word.left(first).toUpper() + word.mid(first).toLower());
    }
    const QString label = capitalised.join(QLatin1Char(' '));
    // The length test is made on the joined label, space included, counted by Graphemes::count; a
    // reply with nothing kept also falls back to Other.
    if (label.isEmpty() || Graphemes::count(label) >= longestLabel)
        return QStringLiteral("Other");
    return label;
}

QFuture<void> TopicTagger::tagPending()
{
    // The lambda holds its own copy of the shared pointer, keeping Shared alive for the whole pass
    // even if the tagger is destroyed meanwhile.
    return QtConcurrent::run([shared = m_shared] { pass(shared); });
}

void TopicTagger::setModelState(Shared &shared, ModelState state)
{
    // exchange stores the new state and returns the old one; an unchanged state emits nothing, so
    // passes that keep finding the same thing stay quiet.
    if (shared.modelState.exchange(state) == state)
        return;
    QMutexLocker lock(&shared.ownerLock);
    if (shared.owner)
        Q_EMIT shared.owner->modelStateChanged(state);
}

void TopicTagger::pass(const std::shared_ptr<Shared> &shared)
{
    // Claimed before anything is awaited, so two callers can never both run a pass.
    if (shared->running.exchange(true))
        return;
    // The guard frees the flag on every way out, the early returns below included.
    const auto release = qScopeGuard([&shared] { shared->running = false; });
    // A missing model and a model that says it is unavailable are treated alike.
    const bool available = shared->model && shared->model->availability().result();
    setModelState(*shared, available ? ModelState::available : ModelState::unavailable);
    if (!available) {
        // The flag is never cleared, so this line is logged once however many passes find no
        // model.
        if (!shared->unavailableLogged.exchange(true))
            Log::shared().append(
                QStringLiteral("topics: no local language model answers, so no dictation gets a topic"));
        return;
    }
    SessionStore *store = shared->store ? shared->store() : nullptr;
    if (!store)
        return;
    const QList<DictationSession> pending = store->fetchUntaggedSessions(batch);
    int tagged = 0;
    for (const DictationSession &session : pending) {
        // Sessions not yet asked about when the tagger goes are left untagged.
        if (shared->abandoned)
            break;
        // A fresh conversation for each dictation: no earlier turns.
        const LanguageModelReply reply =
            shared->model->respond(topicInstructions, {}, prompt(session.cleanedText)).result();
        if (!reply.succeeded) {
            Log::shared().append(QStringLiteral("topics: tagging skipped one, ") + reply.error);
            continue;
        }
        try {
            // Only successful writes are counted, so the summary below leaves out skipped
            // sessions.
            store->setTopic(session.id, sanitise(reply.text));
            ++tagged;
        } catch (const StoreError &e) {
            Log::shared().append(QStringLiteral("topics: tagging skipped one, ") + e.description());
        }
    }
    if (tagged > 0)
        Log::shared().append(QStringLiteral("topics: tagged ") + QString::number(tagged) + QStringLiteral(" sessions"));
}
