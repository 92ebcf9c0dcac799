/*
 * Finds PocketSphinx models on disk and serves them by locale. scan lists the subfolders of the
 * model root. readFolder turns each subfolder whose name parses as a locale into the paths of an
 * acoustic model, a language model and a dictionary. models() does this once and wraps each result
 * in a shared PocketSphinxModel. The public methods look a locale up in that fixed list, and
 * startRun borrows a decoder from the model and gives both to a new PocketSphinxSpeechRun.
 */
#include "Platform/Linux/PocketSphinxSpeechService.h"

#include "Platform/Linux/PocketSphinxModel.h"
#include "Platform/Linux/PocketSphinxSpeechRun.h"
#include "Platform/PlatformError.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// This is the sample rate audioFormat reports for every locale that has a model.
constexpr double kSampleRate = 16000;

struct ModelFolder
{
    SpeechLocale locale;
    PocketSphinxModel::Files files;
};

// A model folder is named after its locale: "en-us", "fr-fr", "de".
std::optional<SpeechLocale> localeOfFolder(const QString &name)
{
    // The name is two or three letters, then optionally "-" or "_" and a two-letter or three-digit
    // region. "en-us" gives languageCode "en", bcp47 "en-US" and identifier "en_US". "de" gives
    // "de" for all three, and "es_419" gives "es-419". "en-usa" and "english" do not match.
    static const QRegularExpression pattern(QStringLiteral("^([a-z]{2,3})(?:[-_]([a-z]{2}|[0-9]{3}))?\\z"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(name);
    if (!match.hasMatch())
        return std::nullopt;
    SpeechLocale locale;
    locale.languageCode = match.captured(1).toLower();
    const QString region = match.captured(2).toUpper();
    locale.bcp47 = region.isEmpty() ? locale.languageCode : locale.languageCode + QLatin1Char('-') + region;
    locale.identifier = region.isEmpty() ? locale.languageCode : locale.languageCode + QLatin1Char('_') + region;
    return locale;
}

QString firstFile(const QDir &dir, const QStringList &patterns, const QString &preferredBase)
{
    // All matches of all patterns are sorted by name together, so the patterns have no order of
    // preference among themselves and the choice is the same on every run.
    const QFileInfoList files = dir.entryInfoList(patterns, QDir::Files | QDir::Readable, QDir::Name);
    for (const QFileInfo &file : files) {
        // A file named after the folder wins: in "en-us", "en-us.lm.bin" is chosen over
        // "a.lm.bin". The dot after the base means "en-us-phone.lm.bin" does not count as named
        // after the folder.
        if (file.fileName().startsWith(preferredBase + QLatin1Char('.')))
            return file.absoluteFilePath();
    }
    for (const QFileInfo &file : files) {
        // Phonetic language models decode phones, not words.
        if (!file.fileName().contains(QStringLiteral("-phone")))
            return file.absoluteFilePath();
    }
    // An empty path makes readFolder drop the folder.
    return {};
}

std::optional<ModelFolder> readFolder(const QFileInfo &folder)
{
    const std::optional<SpeechLocale> locale = localeOfFolder(folder.fileName());
    if (!locale)
        return std::nullopt;
    const QDir dir(folder.absoluteFilePath());
    ModelFolder model{*locale, {}};
    const QString base = folder.fileName();
    // The acoustic model is a subfolder named like the folder itself, such as en-us/en-us/mdef.
    // Failing that, it is the first subfolder by name that holds an mdef file.
    if (QFileInfo::exists(dir.filePath(base + QStringLiteral("/mdef")))) {
        model.files.acousticModel = dir.filePath(base);
    } else {
        for (const QFileInfo &sub : dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
            if (QFileInfo::exists(sub.absoluteFilePath() + QStringLiteral("/mdef"))) {
                model.files.acousticModel = sub.absoluteFilePath();
                break;
            }
        }
    }
    model.files.languageModel =
        firstFile(dir, {QStringLiteral("*.lm.bin"), QStringLiteral("*.lm"), QStringLiteral("*.lm.DMP")}, base);
    model.files.dictionary = firstFile(dir, {QStringLiteral("*.dict"), QStringLiteral("*.dic")}, base);
    // A folder lacking any of the three files is left out, rather than listed as a locale that
    // could not load.
    if (model.files.acousticModel.isEmpty() || model.files.languageModel.isEmpty() || model.files.dictionary.isEmpty())
        return std::nullopt;
    return model;
}

QList<ModelFolder> scan(const QString &root)
{
    QList<ModelFolder> folders;
    const QDir dir(root);
    for (const QFileInfo &entry : dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        if (std::optional<ModelFolder> folder = readFolder(entry))
            folders.append(*folder);
    }
    return folders;
}

} // namespace

QString PocketSphinxSpeechService::defaultModelRoot()
{
    return QStringLiteral("/usr/share/pocketsphinx/model");
}

PocketSphinxSpeechService::PocketSphinxSpeechService(QString modelRoot)
    : m_modelRoot(std::move(modelRoot))
{
}

PocketSphinxSpeechService::~PocketSphinxSpeechService() = default;

const QList<std::shared_ptr<PocketSphinxModel>> &PocketSphinxSpeechService::models() const
{
    // Pickers ask for the locales on every open and every dictation looks up its model; reading
    // the folders each time would go to the disk for each. Models come with packages, installed
    // between runs of the program, so the folders are read once. A model is only a set of paths
    // until it is loaded.
    std::call_once(m_scanned, [this] {
        // call_once lets const callers on any thread fill the mutable list exactly once. After
        // that the list is only read.
        for (const ModelFolder &folder : scan(m_modelRoot))
            m_models.append(std::make_shared<PocketSphinxModel>(folder.locale, folder.files));
    });
    return m_models;
}

QList<SpeechLocale> PocketSphinxSpeechService::supportedLocales() const
{
    QList<SpeechLocale> locales;
    for (const std::shared_ptr<PocketSphinxModel> &model : models())
        locales.append(model->locale());
    return locales;
}

std::shared_ptr<PocketSphinxModel> PocketSphinxSpeechService::model(const SpeechLocale &locale) const
{
    for (const std::shared_ptr<PocketSphinxModel> &model : models()) {
        // When two folders parse to one locale, such as "en-us" and "en_us", the first by name
        // wins here, though supportedLocales lists both.
        if (model->locale() == locale)
            return model;
    }
    return nullptr;
}

bool PocketSphinxSpeechService::isLoaded(const SpeechLocale &locale) const
{
    const std::shared_ptr<PocketSphinxModel> found = model(locale);
    return found && found->isLoaded();
}

void PocketSphinxSpeechService::load(const SpeechLocale &locale)
{
    const std::shared_ptr<PocketSphinxModel> found = model(locale);
    if (!found)
        throw PlatformError(QStringLiteral("No speech model for %1 is installed.").arg(locale.bcp47));
    // The model's load returns at once if a decoder was loaded before, and it throws PlatformError
    // when the files cannot be loaded.
    found->load();
}

AudioFormat PocketSphinxSpeechService::audioFormat(const SpeechLocale &locale) const
{
    // Every acoustic model Debian ships is trained on 16 kHz mono speech.
    return model(locale) ? AudioFormat{kSampleRate, 1} : AudioFormat{};
}

std::unique_ptr<SpeechRun> PocketSphinxSpeechService::startRun(const SpeechLocale &locale)
{
    const std::shared_ptr<PocketSphinxModel> found = model(locale);
    if (!found)
        throw PlatformError(QStringLiteral("No speech model for %1 is installed.").arg(locale.bcp47));
    // acquire loads a decoder when none is idle and throws PlatformError on failure. The run gives
    // the decoder back to the model when its worker ends.
    return std::make_unique<PocketSphinxSpeechRun>(found, found->acquire());
}
