#include "Platform/Linux/PocketSphinxModel.h"

#include "Platform/PlatformError.h"

#include <pocketsphinx.h>
#include <sphinxbase/cmn.h>
#include <sphinxbase/feat.h>

namespace {

cmn_t *cepstralMean(ps_decoder_t *decoder)
{
    feat_t *feat = ps_get_feat(decoder);
    return feat ? feat->cmn_struct : nullptr;
}

std::vector<float> readMean(ps_decoder_t *decoder)
{
    cmn_t *cmn = cepstralMean(decoder);
    if (!cmn || cmn->veclen <= 0)
        return {};
    std::vector<mfcc_t> vec(size_t(cmn->veclen));
    cmn_live_get(cmn, vec.data());
    return std::vector<float>(vec.begin(), vec.end());
}

} // namespace

PocketSphinxModel::PocketSphinxModel(SpeechLocale locale, Files files)
    : m_locale(std::move(locale))
    , m_files(std::move(files))
{
}

PocketSphinxModel::~PocketSphinxModel()
{
    for (ps_decoder_t *decoder : m_idle)
        ps_free(decoder);
    if (m_config)
        cmd_ln_free_r(m_config);
}

bool PocketSphinxModel::isLoaded() const
{
    std::lock_guard lock(m_mutex);
    return m_loaded;
}

void PocketSphinxModel::load()
{
    if (isLoaded())
        return;
    ps_decoder_t *decoder = loadDecoder();
    std::lock_guard lock(m_mutex);
    m_idle.push_back(decoder);
}

ps_decoder_t *PocketSphinxModel::acquire()
{
    ps_decoder_t *decoder = nullptr;
    std::vector<float> mean;
    {
        std::lock_guard lock(m_mutex);
        if (!m_idle.empty()) {
            decoder = m_idle.back();
            m_idle.pop_back();
        }
        // A pooled decoder holds the estimate of whatever it ran last, cancelled runs included:
        // always start from the latest completed run, or from the model's own estimate.
        mean = m_cepstralMean.empty() ? m_initialMean : m_cepstralMean;
    }
    if (!decoder)
        decoder = loadDecoder();
    cmn_t *cmn = cepstralMean(decoder);
    if (cmn && !mean.empty() && int(mean.size()) == cmn->veclen) {
        std::vector<mfcc_t> vec(mean.begin(), mean.end());
        cmn_live_set(cmn, vec.data());
    }
    return decoder;
}

void PocketSphinxModel::release(ps_decoder_t *decoder, bool healthy, bool completed)
{
    if (!decoder)
        return;
    if (!healthy) {
        ps_free(decoder);
        return;
    }
    std::vector<float> mean = completed ? readMean(decoder) : std::vector<float>();
    std::lock_guard lock(m_mutex);
    if (!mean.empty())
        m_cepstralMean = std::move(mean);
    m_idle.push_back(decoder);
}

ps_decoder_t *PocketSphinxModel::loadDecoder()
{
    std::lock_guard loadLock(m_loadMutex);
    if (!m_config) {
        const QByteArray hmm = m_files.acousticModel.toUtf8();
        const QByteArray lm = m_files.languageModel.toUtf8();
        const QByteArray dict = m_files.dictionary.toUtf8();
        // The second (flat-lexicon) pass and the lattice best path make the end of an utterance
        // cost 100-300 ms; measured on the audiobook clips they did not lower the error rate once
        // the cepstral mean is kept warm, so the first pass alone gives the final result.
        m_config = cmd_ln_init(nullptr, ps_args(), TRUE,
                               "-hmm", hmm.constData(),
                               "-lm", lm.constData(),
                               "-dict", dict.constData(),
                               "-fwdflat", "no",
                               "-bestpath", "no",
                               "-logfn", "/dev/null",
                               nullptr);
        if (!m_config)
            throw PlatformError(QStringLiteral("The speech model for %1 could not be read.").arg(m_locale.bcp47));
    }
    ps_decoder_t *decoder = ps_init(m_config);
    if (!decoder)
        throw PlatformError(QStringLiteral("The speech model for %1 could not be loaded.").arg(m_locale.bcp47));
    std::lock_guard lock(m_mutex);
    if (m_initialMean.empty())
        m_initialMean = readMean(decoder);
    m_loaded = true;
    return decoder;
}
