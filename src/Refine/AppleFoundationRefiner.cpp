/*
 * Turns dictated text into cleaned or restyled text through a language model, falling back to
 * rule-based cleanup whenever the model is unavailable, fails or cannot be trusted. refine()
 * checks availability, sends the text through the one shared cleanup conversation and passes the
 * reply to judged(). applyStyle() asks the model once with a style prompt. A failed, empty or
 * runaway answer there falls back to refine(), and a chain that breaks down altogether returns the
 * input unchanged. Every result is a QFuture, ready at once on the rules paths.
 */
#include "Refine/AppleFoundationRefiner.h"

#include "App/Async/Chain.h"
#include "App/Base/Log.h"
#include "Platform/LanguageModel.h"
#include "Refine/LocalModelConversation.h"
#include "Refine/RefinerSupport.h"
#include "Refine/RuleBasedRefiner.h"

#include <charconv>

// The cleanup prompt. It allows only four kinds of edit and says every message is a separate
// dictation, which fits refine() sending each dictation through the same shared
// LocalModelConversation.
const QString AppleFoundationRefiner::cleanupInstructions = QStringLiteral(
    "You lightly clean dictated speech into written text. You may ONLY do these things.\n"
    "1. Delete filler words: um, uh, you know, I mean, like (when meaningless), este, pues, o sea, eh.\n"
    "2. Delete a repeated or abandoned false start when the speaker restarts the sentence.\n"
    "3. Fix capitalisation and punctuation, including joining fragments the transcriber split mid-sentence.\n"
    "4. Fix an obviously mis-heard word only when the intended word is certain.\n"
    "You must NOT shorten, rephrase, reorder, summarise, or improve the wording. Every remaining word must be the "
    "speaker's own word, in the speaker's language. If unsure, leave it as it is.\n"
    "Each message is a separate dictation. Clean only the latest message.\n"
    "Example input: So I was thinking that. Maybe we should. You know, finish the report tomorrow and, um, send it to "
    "the client.\n"
    "Example output: So I was thinking that maybe we should finish the report tomorrow and send it to the client.\n"
    "Respond with the cleaned text only, no explanations, no quotation marks.");

namespace {

// What a style rewrite that came back empty reports, as a task that was called off would.
const QString cancelledDescription = QStringLiteral("the operation was cancelled");

// Rule-based cleanup wrapped in an already-finished future, so fallbacks return the same type as
// the model paths.
QFuture<RefineResult> rules(const QString &text)
{
    return QtFuture::makeReadyFuture(RuleBasedRefiner::clean(text));
}

void log(const QString &line)
{
    Log::shared().append(line);
}

// The shortest decimal that reads back as the same double, always with a fractional part ("1.0").
QString shortestDecimal(double value)
{
    char buffer[64];
    // With no format given, to_chars writes the shortest form that reads back as the same double.
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    // If to_chars reports an error, QString::number supplies the text instead.
    QString text = error == std::errc() ? QString::fromLatin1(buffer, int(end - buffer)) : QString::number(value);
    // Adds ".0" only to a plain integer form: 0.25 stays as it is and 1 becomes "1.0". Exponent
    // forms such as "1e+20" and texts containing 'n' ("nan", "inf") are left alone.
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')) && !text.contains(QLatin1Char('n')))
        text += QStringLiteral(".0");
    return text;
}

// A style may lengthen a dictation (a list, a letter), but not into pages of text: that is a model
// running on, or a server answering something else, and it would be typed and stored.
bool isRunaway(const QString &text, const QString &answer)
{
    // Both conditions must hold: the answer is more than maximumStyleGrowth times as long as the
    // input and also more than maximumStyleExtraCharacters longer. Meeting only the proportion or
    // only the absolute excess is allowed.
    return answer.size() > AppleFoundationRefiner::maximumStyleGrowth * text.size()
           && answer.size() - text.size() > AppleFoundationRefiner::maximumStyleExtraCharacters;
}

// The model's cleanup answer, or the rules when it cannot be trusted.
RefineResult judged(const QString &text, const LanguageModelReply &reply)
{
    if (!reply.succeeded) {
        log(QStringLiteral("refiner: apple model failed, ") + reply.error + QStringLiteral(", using rules"));
        return RuleBasedRefiner::clean(text);
    }
    // Trimmed first, so a reply that is only whitespace counts as empty.
    const QString answer = reply.text.trimmed();
    if (answer.isEmpty()) {
        log(QStringLiteral("refiner: apple model returned empty, using rules"));
        return RuleBasedRefiner::clean(text);
    }
    // The answer is kept only when its change ratio is strictly below maximumChangeRatio. A ratio
    // equal to the limit already falls back to the rules.
    const double ratio = RefinerSupport::changeRatio(text, answer);
    if (ratio < AppleFoundationRefiner::maximumChangeRatio)
        return {answer, ratio};
    // Through shortestDecimal, a ratio of 1 is logged as "1.0" and 0.35 as "0.35".
    log(QStringLiteral("refiner: apple model changed too much (") + shortestDecimal(ratio)
        + QStringLiteral("), using rules"));
    return RuleBasedRefiner::clean(text);
}

} // namespace

// Builds a fresh system prompt for each style request, with the caller's instruction placed
// between two fixed lines.
QString AppleFoundationRefiner::styleInstructions(const QString &instruction)
{
    return QStringLiteral("You rewrite one dictated message according to a single instruction, always in the speaker's "
                          "own language.\nInstruction: ")
           + instruction
           + QStringLiteral("\nRespond with the rewritten text only, no explanations, no quotation marks.");
}

AppleFoundationRefiner::AppleFoundationRefiner(std::shared_ptr<LanguageModel> model)
    : m_model(model)
    , m_conversation(std::make_shared<LocalModelConversation>(std::move(model)))
{
}

void AppleFoundationRefiner::prewarm()
{
    // The callback holds its own shared_ptr, so the conversation stays alive until availability
    // resolves even if the refiner is gone.
    std::shared_ptr<LocalModelConversation> conversation = m_conversation;
    Async::chain(m_model->availability(), [conversation](bool available) {
        if (available)
            conversation->prewarm();
    });
}

// The second argument is ignored.
QFuture<RefineResult> AppleFoundationRefiner::refine(const QString &text, const QString &)
{
    // Text that RefinerSupport judges not to need the model goes straight to the rules, without
    // waiting on availability.
    if (!RefinerSupport::needsModel(text)) {
        log(QStringLiteral("refiner: input clean, model skipped"));
        return rules(text);
    }
    std::shared_ptr<LocalModelConversation> conversation = m_conversation;
    return Async::chain(m_model->availability(), [conversation, text](bool available) -> QFuture<RefineResult> {
        if (!available) {
            log(QStringLiteral("refiner: apple model unavailable, using rules"));
            return rules(text);
        }
        // The reply is judged against the original text, which is captured by value for the later
        // callback.
        return Async::chain(conversation->respond(text),
                            [text](const LanguageModelReply &reply) { return judged(text, reply); });
    });
}

QFuture<RefineResult> AppleFoundationRefiner::applyStyle(const QString &text, const QString &instruction,
                                                         const QString &)
{
    // A copy of the refiner, so the callbacks own the model and conversation pointers and can call
    // refine() after this object is gone.
    AppleFoundationRefiner self = *this;
    const QFuture<RefineResult> styled = Async::chain(
        m_model->availability(), [self, text, instruction](bool available) mutable -> QFuture<RefineResult> {
            if (!available) {
                log(QStringLiteral("refiner: style requested but model unavailable, standard cleanup"));
                return self.refine(text, QString());
            }
            // A one-off conversation: the cleanup conversation is not touched.
            return Async::chain(self.m_model->respond(styleInstructions(instruction), {}, text),
                                [self, text](const LanguageModelReply &reply) mutable -> QFuture<RefineResult> {
                                    // The reply's own error is the default reason; a successful
                                    // reply replaces it with a specific one when its answer is
                                    // empty or runaway.
                                    QString failure = reply.error;
                                    if (reply.succeeded) {
                                        const QString answer = reply.text.trimmed();
                                        // Unlike cleanup, a style answer is not held to
                                        // maximumChangeRatio. Any non-empty answer that is not
                                        // runaway is returned with its ratio.
                                        if (answer.isEmpty())
                                            failure = cancelledDescription;
                                        else if (isRunaway(text, answer))
                                            failure = QStringLiteral("the answer was far longer than the dictation");
                                        else
                                            return QtFuture::makeReadyFuture(
                                                RefineResult{answer, RefinerSupport::changeRatio(text, answer)});
                                    }
                                    log(QStringLiteral("refiner: style failed, ") + failure
                                        + QStringLiteral(", standard cleanup"));
                                    // Every style failure falls back to standard cleanup of the
                                    // same text, so the caller still gets a cleaned dictation.
                                    return self.refine(text, QString());
                                });
        });
    // A rewrite that broke down hands back the text as it was.
    return Async::chain(styled, [text](const Async::Outcome<RefineResult> &outcome) {
        // An outcome that did not succeed yields the input unchanged with a change ratio of 0.
        return outcome.succeeded() ? outcome.value() : RefineResult{text, 0};
    });
}
