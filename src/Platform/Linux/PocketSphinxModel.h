#pragma once

#include "Platform/SpeechLocale.h"

#include <QString>

#include <mutex>
#include <vector>

typedef struct ps_decoder_s ps_decoder_t;

/// The files of one locale's PocketSphinx model and a pool of decoders loaded from them.
///
/// Loading a decoder takes about half a second, so decoders are kept and lent to one run at a time.
/// Each holds its own copy of the language model and lexicon (~80 MB for en-US), so only one idle
/// decoder is kept: a second one, loaded while runs overlapped, is freed when it comes back.
/// Only dictionary words the language model knows are loaded; the recogniser can never
/// hypothesise the others, and leaving them out spares ~12 MB per decoder.
/// The cepstral-mean estimate is carried from the last finished run into the next: recognition
/// that starts from the model's default estimate loses words at the start of speech, while the
/// estimate of the same voice and microphone a moment ago fits. Thread-safe.
class PocketSphinxModel
{
public:
    struct Files
    {
        QString acousticModel; ///< folder holding mdef, means, ...
        QString languageModel; ///< .lm.bin, .lm or .lm.DMP
        QString dictionary;    ///< pronunciation dictionary
    };

    PocketSphinxModel(SpeechLocale locale, Files files);
    ~PocketSphinxModel();

    const SpeechLocale &locale() const { return m_locale; }

    /// Whether a decoder has been loaded at least once.
    bool isLoaded() const;

    /// Loads one decoder into the pool unless one was loaded before. Throws PlatformError.
    void load();

    /// Lends a decoder (loading one when the pool is empty), primed with the latest cepstral-mean
    /// estimate. Throws PlatformError.
    ps_decoder_t *acquire();

    /// Takes back a decoder whose utterance has ended. The cepstral-mean estimate of a completed run
    /// is kept for the next; that of a cancelled one, which may have stopped anywhere, is not. A
    /// decoder that failed, or one more than the single idle decoder kept, is freed instead.
    void release(ps_decoder_t *decoder, bool healthy, bool completed);

    /// Decoders loaded and waiting to be lent.
    size_t idleDecoderCount() const;

    PocketSphinxModel(const PocketSphinxModel &) = delete;
    PocketSphinxModel &operator=(const PocketSphinxModel &) = delete;

private:
    ps_decoder_t *loadDecoder();
    bool loadLanguage(ps_decoder_t *decoder) const;

    const SpeechLocale m_locale;
    const Files m_files;
    std::mutex m_loadMutex; // one decoder loads at a time; loading does not block lending
    mutable std::mutex m_mutex;
    std::vector<ps_decoder_t *> m_idle;
    std::vector<float> m_initialMean;  // the model's own estimate, read from the first decoder
    std::vector<float> m_cepstralMean; // empty until a run has completed
    bool m_loaded = false;
};
