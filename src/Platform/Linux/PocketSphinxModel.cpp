#include "Platform/Linux/PocketSphinxModel.h"

#include "Platform/PlatformError.h"

#include <pocketsphinx.h>
#include <sphinxbase/cmn.h>
#include <sphinxbase/feat.h>
#include <sphinxbase/ngram_model.h>

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

constexpr char kSearch[] = "_default";

// The word a dictionary line gives a pronunciation of: "read(2)  R EH D" is "read".
std::string headword(const char *line, size_t length)
{
    size_t end = 0;
    while (end < length && line[end] != ' ' && line[end] != '\t' && line[end] != '\n' && line[end] != '\r')
        ++end;
    std::string word(line, end);
    if (!word.empty() && word.back() == ')') {
        const size_t open = word.rfind('(');
        if (open != std::string::npos && open > 0)
            word.resize(open);
    }
    return word;
}

// Copies the lines of a dictionary whose word the language model knows. False when the dictionary
// cannot be read or the copy cannot be written.
bool copyKnownWords(const char *dictionary, ngram_model_t *languageModel, int outFd)
{
    std::FILE *in = std::fopen(dictionary, "re");
    if (!in)
        return false;
    std::FILE *out = fdopen(dup(outFd), "w");
    if (!out) {
        std::fclose(in);
        return false;
    }
    const int32 unknown = ngram_unknown_wid(languageModel);
    char *line = nullptr;
    size_t capacity = 0;
    ssize_t length;
    while ((length = getline(&line, &capacity, in)) > 0) {
        const std::string word = headword(line, size_t(length));
        if (!word.empty() && ngram_wid(languageModel, word.c_str()) != unknown)
            std::fwrite(line, 1, size_t(length), out);
    }
    std::free(line);
    const bool readAll = !std::ferror(in);
    std::fclose(in);
    const bool written = !std::ferror(out);
    return std::fclose(out) == 0 && readAll && written;
}

// Frees a decoder and hands its memory back to the system. Most of a decoder is tens of thousands
// of small blocks that the allocator would otherwise keep (~35 MB of the ~80 MB of an en-US one).
void freeDecoder(ps_decoder_t *decoder)
{
    ps_free(decoder);
    malloc_trim(0);
}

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
        freeDecoder(decoder);
        return;
    }
    std::vector<float> mean = completed ? readMean(decoder) : std::vector<float>();
    {
        std::lock_guard lock(m_mutex);
        if (!mean.empty())
            m_cepstralMean = std::move(mean);
        // The estimate lives in the model, not in the decoder: the one kept starts warm either way.
        if (m_idle.empty()) {
            m_idle.push_back(decoder);
            return;
        }
    }
    freeDecoder(decoder);
}

size_t PocketSphinxModel::idleDecoderCount() const
{
    std::lock_guard lock(m_mutex);
    return m_idle.size();
}

ps_decoder_t *PocketSphinxModel::loadDecoder()
{
    std::lock_guard loadLock(m_loadMutex);
    const QByteArray hmm = m_files.acousticModel.toUtf8();
    // The second (flat-lexicon) pass and the lattice best path make the end of an utterance
    // cost 100-300 ms; measured on the audiobook clips they did not lower the error rate once
    // the cepstral mean is kept warm, so the first pass alone gives the final result.
    // The language model and the lexicon are added once the decoder is up, so the lexicon can be
    // cut to the language model's words. Each decoder gets its own configuration: nothing done to
    // one reaches another.
    cmd_ln_t *config = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", hmm.constData(), "-fwdflat", "no", "-bestpath",
                                   "no", "-logfn", "/dev/null", nullptr);
    if (!config)
        throw PlatformError(QStringLiteral("The speech model for %1 could not be read.").arg(m_locale.bcp47));
    ps_decoder_t *decoder = ps_init(config);
    cmd_ln_free_r(config); // the decoder holds its own reference
    if (!decoder || !loadLanguage(decoder)) {
        if (decoder)
            ps_free(decoder);
        throw PlatformError(QStringLiteral("The speech model for %1 could not be loaded.").arg(m_locale.bcp47));
    }
    std::lock_guard lock(m_mutex);
    if (m_initialMean.empty())
        m_initialMean = readMean(decoder);
    m_loaded = true;
    return decoder;
}

bool PocketSphinxModel::loadLanguage(ps_decoder_t *decoder) const
{
    const QByteArray lm = m_files.languageModel.toUtf8();
    const QByteArray dict = m_files.dictionary.toUtf8();
    // Read the way the decoder itself reads its -lm file, so the scores are the same.
    ngram_model_t *languageModel =
        ngram_model_read(ps_get_config(decoder), lm.constData(), NGRAM_AUTO, ps_get_logmath(decoder));
    if (!languageModel)
        return false;
    // Words the language model does not know never reach the search: loading only the others
    // gives the same recognition in less memory. The lexicon is copied into an anonymous file,
    // as the decoder reads dictionaries by path.
    bool lexiconLoaded = false;
    const int lexicon = memfd_create("quillet-lexicon", MFD_CLOEXEC);
    if (lexicon >= 0) {
        if (copyKnownWords(dict.constData(), languageModel, lexicon)) {
            const QByteArray path = "/proc/self/fd/" + QByteArray::number(lexicon);
            lexiconLoaded = ps_load_dict(decoder, path.constData(), nullptr, nullptr) >= 0;
        }
        ::close(lexicon);
    }
    if (!lexiconLoaded) // the whole dictionary still recognises the same words
        lexiconLoaded = ps_load_dict(decoder, dict.constData(), nullptr, nullptr) >= 0;
    const bool searchReady =
        lexiconLoaded && ps_set_lm(decoder, kSearch, languageModel) >= 0 && ps_set_search(decoder, kSearch) >= 0;
    ngram_model_free(languageModel); // the search keeps its own reference
    return searchReady;
}
