/*
 * Keeps one conversation behind a shared, mutex-guarded state, so every copy of a session reads
 * and extends the same history. Each request sends the fixed instructions, a copy of the earlier
 * turns and the new prompt; a successful reply then adds the prompt and answer to the history as a
 * pair.
 */
#include "Platform/LanguageModelSession.h"

#include "App/Async/Chain.h"
#include <QMutex>
#include <QMutexLocker>

struct LanguageModelSession::State
{
    std::shared_ptr<LanguageModel> model;
    QString instructions;
    mutable QMutex mutex;
    QList<LanguageModelMessage> history;
};

LanguageModelSession::LanguageModelSession(std::shared_ptr<LanguageModel> model, const QString &instructions)
    : m_state(std::make_shared<State>())
{
    m_state->model = std::move(model);
    m_state->instructions = instructions;
}

QFuture<LanguageModelReply> LanguageModelSession::respond(const QString &prompt)
{
    // The history is copied before asking, so a turn that finishes meanwhile is not part of this
    // request's context.
    const QList<LanguageModelMessage> earlier = history();
    // The continuation holds its own reference to the state, which keeps the history alive until
    // the answer arrives.
    std::shared_ptr<State> state = m_state;
    return Async::chain(state->model->respond(state->instructions, earlier, prompt),
                        [state, prompt](const LanguageModelReply &reply) {
                            // A failed reply leaves the history unchanged, and both messages go in
                            // under one lock, so a reader never sees a prompt without its answer.
                            if (reply.succeeded) {
                                QMutexLocker lock(&state->mutex);
                                state->history.append({LanguageModelMessage::Role::user, prompt});
                                state->history.append({LanguageModelMessage::Role::assistant, reply.text});
                            }
                            return reply;
                        });
}

void LanguageModelSession::prewarm()
{
    m_state->model->prewarm(m_state->instructions);
}

QString LanguageModelSession::instructions() const
{
    return m_state->instructions;
}

QList<LanguageModelMessage> LanguageModelSession::history() const
{
    QMutexLocker lock(&m_state->mutex);
    return m_state->history;
}
