#pragma once

#include <QFuture>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class LanguageModel;
class SessionStore;

/// Gives stored dictations a short topic label from the local language model, the only writer of
/// `topic`. One pass at a time: a call while a pass runs, or while the model is unavailable, returns
/// at once. A pass labels up to 25 of the newest untagged dictations of 8 words or more, one model
/// request after another, and posts no notification.
///
/// Without a model that answers no topic is ever written; each pass records whether the model
/// answered, so the pages can say why their topics stay empty, and the first pass that finds none
/// says so in the log, once for the tagger's life.
class TopicTagger : public QObject
{
    Q_OBJECT
public:
    /// What the latest pass found of the model.
    enum class ModelState {
        unknown,     ///< no pass has asked yet
        available,   ///< it answered
        unavailable, ///< none is set up, it is refused, or it did not answer
    };
    Q_ENUM(ModelState)

    /// The store is looked up when a pass starts (it may be absent).
    TopicTagger(std::shared_ptr<LanguageModel> model, std::function<SessionStore *()> store, QObject *parent = nullptr);
    /// A pass still under way stops after its request in flight and reports to no one.
    ~TopicTagger() override;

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
    /// What the pages say while the model is unavailable: what topics need, in the README's words.
    static const QString modelNeeded;

    /// Safe from any thread.
    ModelState modelState() const;

Q_SIGNALS:
    /// The model state changed; emitted on the pass's thread.
    void modelStateChanged(TopicTagger::ModelState state);

private:
    /// What a pass works with; it stays while a pass runs, also after the tagger has gone.
    struct Shared;
    static void pass(const std::shared_ptr<Shared> &shared);
    static void setModelState(Shared &shared, ModelState state);

    std::shared_ptr<Shared> m_shared;
};
