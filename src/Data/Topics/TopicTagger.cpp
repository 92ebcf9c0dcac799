#include "Data/Topics/TopicTagger.h"

#include "App/Base/Log.h"
#include "App/Base/SharedSlot.h"
#include "Data/Store/SessionStore.h"
#include "Data/Store/StoreError.h"
#include "Platform/LanguageModel.h"
#include "Refine/Graphemes.h"

#include <QStringList>
#include <QtConcurrent>

namespace {

constexpr qint64 batch = 25;
constexpr int promptCharacters = 400;
constexpr int longestLabel = 25;

} // namespace

const QString TopicTagger::topicInstructions = QStringLiteral(
    "You label a piece of dictated text with its topic. Respond with one or two words only, in English, "
    "capitalised, no punctuation. Prefer broad everyday labels such as Work, Family, Church, Faith, Email, App "
    "Development, School, Health, Travel, Shopping, Planning. If the text is about this very app or dictation "
    "itself, respond Dictation. If nothing fits, respond Other.");

TopicTagger::TopicTagger(std::shared_ptr<LanguageModel> model, std::function<SessionStore *()> store)
    : m_model(std::move(model))
    , m_store(std::move(store))
{
}

TopicTagger &TopicTagger::shared()
{
    return SharedSlot<TopicTagger>::require("TopicTagger");
}

QString TopicTagger::prompt(const QString &cleanedText)
{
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
    const QStringList words = kept.split(QLatin1Char(' '), Qt::SkipEmptyParts).mid(0, 2);
    QStringList capitalised;
    for (const QString &word : words) {
        const int first = Graphemes::firstLength(word);
        capitalised.append(word.left(first).toUpper() + word.mid(first).toLower());
    }
    const QString label = capitalised.join(QLatin1Char(' '));
    if (label.isEmpty() || Graphemes::count(label) >= longestLabel)
        return QStringLiteral("Other");
    return label;
}

QFuture<void> TopicTagger::tagPending()
{
    return QtConcurrent::run([this] { pass(); });
}

void TopicTagger::pass()
{
    // Claimed before anything is awaited, so two callers can never both run a pass.
    if (m_running.exchange(true))
        return;
    const auto release = qScopeGuard([this] { m_running = false; });
    if (!m_model || !m_model->availability().result())
        return;
    SessionStore *store = m_store ? m_store() : nullptr;
    if (!store)
        return;
    const QList<DictationSession> pending = store->fetchUntaggedSessions(batch);
    int tagged = 0;
    for (const DictationSession &session : pending) {
        // A fresh conversation for each dictation: no earlier turns.
        const LanguageModelReply reply = m_model->respond(topicInstructions, {}, prompt(session.cleanedText)).result();
        if (!reply.succeeded) {
            Log::shared().append(QStringLiteral("topics: tagging skipped one, ") + reply.error);
            continue;
        }
        try {
            store->setTopic(session.id, sanitise(reply.text));
            ++tagged;
        } catch (const StoreError &e) {
            Log::shared().append(QStringLiteral("topics: tagging skipped one, ") + e.description());
        }
    }
    if (tagged > 0)
        Log::shared().append(QStringLiteral("topics: tagged ") + QString::number(tagged) + QStringLiteral(" sessions"));
}
