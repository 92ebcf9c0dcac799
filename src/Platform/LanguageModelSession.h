#pragma once

#include "Platform/LanguageModel.h"

#include <memory>

/// A conversation with a language model under fixed instructions: every request carries the earlier
/// requests and answers of this session, so the model sees them as context. Copies share one history.
class LanguageModelSession
{
public:
    LanguageModelSession(std::shared_ptr<LanguageModel> model, const QString &instructions);

    /// Asks the model; a successful answer joins the history. Callable from any thread.
    QFuture<LanguageModelReply> respond(const QString &prompt);
    void prewarm();

    QString instructions() const;
    /// The earlier turns, oldest first.
    QList<LanguageModelMessage> history() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};
