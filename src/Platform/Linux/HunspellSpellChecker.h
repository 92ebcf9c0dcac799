#pragma once

#include "Platform/SpellChecker.h"

#include <QHash>
#include <QString>

#include <memory>
#include <mutex>

class Hunspell;

/// SpellChecker over Hunspell with the dictionaries installed in one folder (Debian's
/// /usr/share/hunspell). For a language code the dictionary named after it is used ("en" -> en.dic,
/// else en_EN.dic, else the first en_*.dic); dictionaries load on first use and stay loaded.
class HunspellSpellChecker : public SpellChecker
{
public:
    static QString defaultDictionaryFolder();

    explicit HunspellSpellChecker(QString folder = defaultDictionaryFolder());
    ~HunspellSpellChecker() override;

    bool isCorrect(const QString &word, const QString &languageCode) const override;

    /// The .dic file used for a language code; empty when there is none.
    QString dictionaryFor(const QString &languageCode) const;

private:
    struct Dictionary;

    const QString m_folder;
    mutable std::mutex m_mutex;                                   // Hunspell objects are not safe for concurrent use
    mutable QHash<QString, std::shared_ptr<Dictionary>> m_loaded; // by language code; null: none
};
