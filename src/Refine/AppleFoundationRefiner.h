#pragma once

#include "Refine/Refiner.h"

#include <memory>

class LanguageModel;
class LocalModelConversation;

/// Cleans a transcript with the local language model, falling back to the rule cleanup whenever the
/// model is not needed, not available, fails, returns nothing or changes too much. Also rewrites a
/// text in a cleanup style, with the standard cleanup when that fails or runs far longer than the
/// text. Nothing here reaches the user as an error.
///
/// `AppleFoundationRefiner` is the product's fixed name for its on-device-model refiner; on this
/// desktop the model is a local chat-completions server (Platform/LocalModel).
///
/// A plain value: copies share one LocalModelConversation, which keeps the cleanup conversation
/// with the model.
class AppleFoundationRefiner : public Refiner
{
public:
    /// The cleanup conversation starts afresh once more characters than this have passed through it.
    static constexpr int contextBudget = 3000;
    /// Answers that change the text this much or more are not trusted.
    static constexpr double maximumChangeRatio = 0.6;
    /// A style answer longer than this many times its input, and longer by more than
    /// maximumStyleExtraCharacters, is not trusted: both must hold, so short dictations may grow freely.
    static constexpr qsizetype maximumStyleGrowth = 4;
    static constexpr qsizetype maximumStyleExtraCharacters = 2000;

    /// The instructions of the cleanup conversation.
    static const QString cleanupInstructions;
    /// The instructions of a one-off style rewrite.
    static QString styleInstructions(const QString &instruction);

    explicit AppleFoundationRefiner(std::shared_ptr<LanguageModel> model);

    QFuture<RefineResult> refine(const QString &text, const QString &localeIdentifier) override;
    void prewarm() override;
    QFuture<RefineResult> applyStyle(const QString &text, const QString &instruction,
                                     const QString &localeIdentifier) override;

private:
    std::shared_ptr<LanguageModel> m_model;
    std::shared_ptr<LocalModelConversation> m_conversation;
};
