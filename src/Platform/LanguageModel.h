#pragma once

#include <QFuture>
#include <QList>
#include <QString>

/// One earlier turn of a conversation with a language model.
struct LanguageModelMessage
{
    enum class Role { user, assistant };
    Role role = Role::user;
    QString content;

    bool operator==(const LanguageModelMessage &) const = default;
};

/// The outcome of one request: the answer text, or a readable reason why there is none.
struct LanguageModelReply
{
    bool succeeded = false;
    QString text;  ///< the answer as given (not trimmed), when succeeded
    QString error; ///< why there is no answer, when not succeeded

    static LanguageModelReply answer(const QString &text) { return {true, text, {}}; }
    static LanguageModelReply failure(const QString &error) { return {false, {}, error}; }
};

/// A local language model that answers one text per request, with greedy sampling (the same input
/// gives the same answer). Optional: where none is configured or reachable it is unavailable, and
/// callers fall back to what they can do without it.
///
/// Every operation may be called from any thread and returns at once; the futures finish on the
/// model's own thread. No request waits longer than the implementation's time limit.
class LanguageModel
{
public:
    virtual ~LanguageModel() = default;

    /// Whether the model can answer now: configured, allowed and reachable. Checked anew on each call.
    virtual QFuture<bool> availability() = 0;

    /// One answer to `prompt`, following `instructions`, after the earlier turns in `history` (oldest
    /// first). Fails when the model is unavailable, reports an error, gives an unreadable answer or
    /// runs out of time.
    virtual QFuture<LanguageModelReply> respond(const QString &instructions, const QList<LanguageModelMessage> &history,
                                                const QString &prompt) = 0;

    /// Loads the model and reads the instructions ahead of the first request. Best effort: nothing
    /// is reported.
    virtual void prewarm(const QString &instructions) = 0;
};
