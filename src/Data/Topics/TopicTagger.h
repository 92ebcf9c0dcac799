#pragma once

#include <QFuture>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class LanguageModel;
class SessionStore;

/// Gives stored dictations a short topic label from the local language model, the only writer of
/// `topic`. One pass at a time: a call while a pass runs, or while the model is unavailable, returns
/// at once. A pass labels up to 25 of the newest untagged dictations of 8 words or more, one model
/// request after another, and posts no notification.
class TopicTagger
{
public:
    /// The store is looked up when a pass starts (it may be absent).
    TopicTagger(std::shared_ptr<LanguageModel> model, std::function<SessionStore *()> store);

    /// The application's live instance (owned by its composition root); fatal when none is alive.
    static TopicTagger &shared();

    /// Runs one pass on the thread pool; the future finishes when it is over (at once when there was
    /// nothing to do). Never fails.
    QFuture<void> tagPending();

    /// Turns a model reply into a label: letters and spaces only, the first two words capitalised,
    /// "Other" when nothing is left or it is 25 characters or longer.
    static QString sanitise(const QString &reply);
    /// The prompt for one dictation: the first 400 characters of its cleaned text.
    static QString prompt(const QString &cleanedText);

    static const QString topicInstructions;

private:
    void pass();

    std::shared_ptr<LanguageModel> m_model;
    std::function<SessionStore *()> m_store;
    std::atomic<bool> m_running = false;
};
