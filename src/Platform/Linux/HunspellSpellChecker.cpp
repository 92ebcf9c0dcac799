/*
 * Answers spelling questions per language with Hunspell. dictionaryFor maps a language code to a
 * .dic/.aff pair in m_folder. On the first query for a code, isCorrect loads that pair and caches
 * it. It then converts each word to the dictionary's encoding before asking Hunspell. The cache
 * and every Hunspell call are guarded by m_mutex.
 */
#include "Platform/Linux/HunspellSpellChecker.h"

#include <hunspell.hxx>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <unicode/unistr.h>

// The loaded Hunspell object together with the encoding its .aff file declares, read once at load
// time.
struct HunspellSpellChecker::Dictionary
{
    std::unique_ptr<Hunspell> hunspell;
    std::string encoding;
};

QString HunspellSpellChecker::defaultDictionaryFolder()
{
    return QStringLiteral("/usr/share/hunspell");
}

HunspellSpellChecker::HunspellSpellChecker(QString folder)
    : m_folder(std::move(folder))
{
}

HunspellSpellChecker::~HunspellSpellChecker() = default;

QString HunspellSpellChecker::dictionaryFor(const QString &languageCode) const
{
    // The code names a file: only plain language codes get that far.
    static const QRegularExpression plain(QStringLiteral("^[a-z]{2,3}\\z"));
    // Only two or three lowercase letters pass. `\z` also rejects a trailing newline, so codes
    // such as `en_GB` or anything with a path separator are refused.
    if (!plain.match(languageCode).hasMatch())
        return {};
    const QDir dir(m_folder);
    // A name counts only with its .aff beside it: `pt.dic` needs `pt.aff`. The lambda gives the
    // full .dic path, or empty.
    const auto usable = [&dir](const QString &name) {
        const QString dic = dir.filePath(name);
        const QString aff = dic.left(dic.size() - 4) + QStringLiteral(".aff");
        return QFileInfo(dic).isFile() && QFileInfo(aff).isFile() ? dic : QString();
    };
    const QStringList preferred{languageCode + QStringLiteral(".dic"),
                                languageCode + QLatin1Char('_') + languageCode.toUpper() + QStringLiteral(".dic")};
    for (const QString &name : preferred) {
        if (const QString found = usable(name); !found.isEmpty())
            return found;
    }
    // Sorted by name: for `pt` with neither pt.dic nor pt_PT.dic, the alphabetically first
    // pt_*.dic is taken, such as pt_BR.dic.
    for (const QString &name : dir.entryList({languageCode + QStringLiteral("_*.dic")}, QDir::Files, QDir::Name)) {
        if (const QString found = usable(name); !found.isEmpty())
            return found;
    }
    return {};
}

bool HunspellSpellChecker::isCorrect(const QString &word, const QString &languageCode) const
{
    std::lock_guard lock(m_mutex);
    auto it = m_loaded.find(languageCode);
    if (it == m_loaded.end()) {
        std::shared_ptr<Dictionary> dictionary;
        const QString dic = dictionaryFor(languageCode);
        if (!dic.isEmpty()) {
            const QByteArray dicPath = QFile::encodeName(dic);
            const QByteArray affPath = QFile::encodeName(dic.left(dic.size() - 4) + QStringLiteral(".aff"));
            dictionary = std::make_shared<Dictionary>();
            dictionary->hunspell = std::make_unique<Hunspell>(affPath.constData(), dicPath.constData());
            dictionary->encoding = dictionary->hunspell->get_dict_encoding();
        }
        // A null entry is cached too. A code without a dictionary is then never searched again by
        // this object, even if one is installed later.
        it = m_loaded.insert(languageCode, dictionary);
    }
    const std::shared_ptr<Dictionary> &dictionary = it.value();
    if (!dictionary)
        return true; // no dictionary for this language: nothing counts as misspelled
    std::string bytes;
    // A dictionary that declares no encoding is treated as UTF-8.
    if (dictionary->encoding == "UTF-8" || dictionary->encoding.empty()) {
        bytes = word.toStdString();
    } else {
        const icu::UnicodeString text(reinterpret_cast<const UChar *>(word.utf16()), int32_t(word.size()));
        // Allows four bytes per UTF-16 unit plus slack. A result that reaches the buffer size is
        // treated as not fitting.
        std::vector<char> out(size_t(word.size()) * 4 + 8);
        const int32_t length =
            text.extract(0, text.length(), out.data(), uint32_t(out.size()), dictionary->encoding.c_str());
        if (length <= 0 || size_t(length) >= out.size())
            return false; // a word the dictionary's alphabet cannot spell is not in it
        bytes.assign(out.data(), size_t(length));
    }
    return dictionary->hunspell->spell(bytes);
}
