/*
 * Keeps one cleanup session with the local language model, shared across calls and guarded by a
 * mutex. respond reuses the session until the characters counted through it pass the refiner's
 * context budget, then starts a new one. Each successful reply adds the prompt and reply lengths,
 * counted in graphemes. A failed reply drops the session. prewarm starts a fresh session with a
 * zero count.
 */
#include "Refine/LocalModelConversation.h"

#include "App/Async/Chain.h"
#include "App/Base/Log.h"
#include "Platform/LanguageModelSession.h"
#include "Refine/AppleFoundationRefiner.h"
#include "Refine/Graphemes.h"

#include <QMutexLocker>

LocalModelConversation::LocalModelConversation(std::shared_ptr<LanguageModel> model)
    : m_model(std::move(model))
{
}

void LocalModelConversation::prewarm()
{
    auto session = std::make_shared<LanguageModelSession>(m_model, AppleFoundationRefiner::cleanupInstructions);
    {
        QMutexLocker lock(&m_mutex);
        m_session = session;
        m_usedCharacters = 0;
    }
    // Runs outside the lock, so a slow prewarm does not block respond on other threads.
    session->prewarm();
}

QFuture<LanguageModelReply> LocalModelConversation::respond(const QString &prompt)
{
    std::shared_ptr<LanguageModelSession> session;
    {
        QMutexLocker lock(&m_mutex);
        if (!m_session || m_usedCharacters > AppleFoundationRefiner::contextBudget) {
            Log::shared().append(QStringLiteral("refiner: starting fresh model session"));
            m_session = std::make_shared<LanguageModelSession>(m_model, AppleFoundationRefiner::cleanupInstructions);
            m_usedCharacters = 0;
        }
        session = m_session;
    }
    std::shared_ptr<LocalModelConversation> self = shared_from_this();
    // The continuation holds `self` and `session`, keeping both alive until the reply arrives,
    // even if the conversation has meanwhile moved to a newer session.
    return Async::chain(session->respond(prompt), [self, session, prompt](const LanguageModelReply &reply) {
        QMutexLocker lock(&self->m_mutex);
        // A conversation replaced meanwhile (by prewarm) keeps its own fresh count.
        if (self->m_session == session) {
            if (reply.succeeded) {
                self->m_usedCharacters += Graphemes::count(prompt) + Graphemes::count(reply.text);
            } else {
                self->m_session.reset();
                self->m_usedCharacters = 0;
            }
        }
        return reply;
    });
}

int LocalModelConversation::usedCharacters() const
{
    QMutexLocker lock(&m_mutex);
    return m_usedCharacters;
}
