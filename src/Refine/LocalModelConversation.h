#pragma once

#include "Platform/LanguageModel.h"

#include <QMutex>

#include <memory>

class LanguageModelSession;

/// The one cleanup conversation of AppleFoundationRefiner with the local language model (the
/// chat-completions server of Platform/LocalModel here), reused across dictations until more than
/// `AppleFoundationRefiner::contextBudget` characters have passed through it, dropped after a
/// failed request. Callable from any thread; the session and its counter are only touched under
/// the lock.
class LocalModelConversation : public std::enable_shared_from_this<LocalModelConversation>
{
public:
    explicit LocalModelConversation(std::shared_ptr<LanguageModel> model);

    /// Starts a fresh conversation and lets the model read its instructions.
    void prewarm();
    /// One cleanup request in the current conversation (a fresh one when there is none or its budget
    /// is spent). The prompt goes to the model unchanged.
    QFuture<LanguageModelReply> respond(const QString &prompt);

    /// Characters sent to and received from the current conversation.
    int usedCharacters() const;

private:
    std::shared_ptr<LanguageModel> m_model;
    mutable QMutex m_mutex;
    std::shared_ptr<LanguageModelSession> m_session;
    int m_usedCharacters = 0;
};
