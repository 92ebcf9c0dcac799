#pragma once

#include "Platform/SpeechService.h"

#include <QList>
#include <QString>

#include <memory>
#include <mutex>

class PocketSphinxModel;

/// SpeechService over PocketSphinx. A locale is supported when its model folder under the model
/// root holds an acoustic model, a language model and a dictionary (Debian's pocketsphinx-en-us
/// installs model/en-us, which gives en-US). Installing a locale loads its model into memory.
/// The model root is read once, on first use: models installed later appear after a restart.
class PocketSphinxSpeechService : public SpeechService
{
public:
    /// Where Debian installs PocketSphinx models.
    static QString defaultModelRoot();

    explicit PocketSphinxSpeechService(QString modelRoot = defaultModelRoot());
    ~PocketSphinxSpeechService() override;

    QList<SpeechLocale> supportedLocales() const override;
    bool isLoaded(const SpeechLocale &locale) const override;
    void load(const SpeechLocale &locale) override;
    AudioFormat audioFormat(const SpeechLocale &locale) const override;
    std::unique_ptr<SpeechRun> startRun(const SpeechLocale &locale) override;

private:
    const QList<std::shared_ptr<PocketSphinxModel>> &models() const;
    std::shared_ptr<PocketSphinxModel> model(const SpeechLocale &locale) const;

    const QString m_modelRoot;
    mutable std::once_flag m_scanned;
    mutable QList<std::shared_ptr<PocketSphinxModel>> m_models; // in folder order; fixed once scanned
};
