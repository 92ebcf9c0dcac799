#pragma once

#include "Platform/LanguageModel.h"

#include <QUrl>

#include <chrono>
#include <memory>

class QThread;
class OpenAICompatibleWorker;

/// The local language model reached over HTTP: a server on this machine that speaks the
/// OpenAI-compatible chat-completions protocol (llama.cpp's server, Ollama, ...). Requests ask for
/// temperature 0.
///
/// The endpoint and model name come from QUILLET_MODEL_URL and QUILLET_MODEL_NAME, else from the
/// settings keys `localModelURL` and `localModelName`, read anew for every request. Only loopback
/// addresses are used ("localhost" is taken as 127.0.0.1): any other endpoint is refused and logged,
/// so no dictation leaves the machine. No proxy is used and redirects are not followed. An answer
/// larger than answerSizeLimit fails as soon as it passes the limit, and a server that sends faster
/// than the answer is read is held back by the connection itself.
///
/// All network traffic runs on one thread owned by this object.
class OpenAICompatibleModel : public LanguageModel
{
public:
    /// The longest a request for an answer may take before it counts as failed.
    static constexpr std::chrono::milliseconds requestTimeLimit{20000};
    /// The longest the server may take to show it is there.
    static constexpr std::chrono::milliseconds availabilityTimeLimit{2000};

    /// The most an answer may bring, headers included: far above any real cleanup, style or topic
    /// answer. A larger one is cut off as soon as it passes the limit and counts as failed.
    static constexpr qint64 answerSizeLimit = 4 * 1024 * 1024;

    struct Limits
    {
        std::chrono::milliseconds request = requestTimeLimit;
        std::chrono::milliseconds availability = availabilityTimeLimit;
    };

    OpenAICompatibleModel();
    explicit OpenAICompatibleModel(Limits limits);
    ~OpenAICompatibleModel() override;

    QFuture<bool> availability() override;
    QFuture<LanguageModelReply> respond(const QString &instructions, const QList<LanguageModelMessage> &history,
                                        const QString &prompt) override;
    void prewarm(const QString &instructions) override;

    /// The configured endpoint when it may be used: an http(s) URL on a loopback address. Empty when
    /// none is configured or it is refused (a refusal is logged once per address).
    static QUrl endpoint();
    static QString modelName();

private:
    Limits m_limits;
    QThread *m_thread = nullptr;
    OpenAICompatibleWorker *m_worker = nullptr;
};
