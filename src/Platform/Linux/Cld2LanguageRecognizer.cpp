/*
 * Asks CLD2 which languages a text is in and turns its ranked summary into hypotheses, with legacy
 * language codes rewritten to current ones.
 */
#include "Platform/Linux/Cld2LanguageRecognizer.h"

#include <cld2/public/compact_lang_det.h>
#include <cld2/public/encodings.h>

#include <QHash>

namespace {

QString modernCode(const char *code)
{
    // Codes not in the table pass through unchanged: "fr" stays "fr", while "iw" becomes "he".
    static const QHash<QString, QString> legacy{
        {QStringLiteral("iw"), QStringLiteral("he")}, {QStringLiteral("jw"), QStringLiteral("jv")},
        {QStringLiteral("no"), QStringLiteral("nb")}, {QStringLiteral("zh"), QStringLiteral("zh-Hans")},
        {QStringLiteral("in"), QStringLiteral("id")}, {QStringLiteral("mo"), QStringLiteral("ro")},
    };
    const QString raw = QString::fromLatin1(code);
    return legacy.value(raw, raw);
}

} // namespace

QList<LanguageRecognizer::Hypothesis> Cld2LanguageRecognizer::hypotheses(const QString &text, int maximum) const
{
    QList<Hypothesis> out;
    // toUtf8() replaces lone surrogates, so CLD2 only ever sees valid UTF-8.
    const QByteArray utf8 = text.toUtf8();
    // Empty text or a maximum of zero or less gives an empty list without calling CLD2.
    if (utf8.isEmpty() || maximum <= 0)
        return out;
    CLD2::Language languages[3];
    int percents[3] = {0, 0, 0};
    int textBytes = 0;
    bool reliable = false;
    // The `true` argument declares the text plain rather than HTML; CLD2 fills three ranked slots
    // with languages and their percentages.
    CLD2::ExtDetectLanguageSummary(utf8.constData(), int(utf8.size()), true, languages, percents, &textBytes,
                                   &reliable);
    for (int i = 0; i < 3 && out.size() < maximum; ++i) {
        if (languages[i] == CLD2::UNKNOWN_LANGUAGE || percents[i] <= 0)
            continue;
        // A 62 percent share becomes probability 0.62; unknown or zero-percent slots are skipped
        // and do not count toward `maximum`.
        out.append(Hypothesis{modernCode(CLD2::LanguageCode(languages[i])), percents[i] / 100.0});
    }
    return out;
}
