/*
 * Supplies the cleanup styles. Four built-ins live in a function-local static that is built once.
 * Custom styles are round-tripped as JSON through the settings store. style() resolves an id by
 * searching the built-ins before the customs, so a custom style that reuses a built-in id is never
 * returned. Any id that matches nothing falls back to the standard style.
 */
#include "Refine/CleanupStyle.h"

#include "App/Base/Settings.h"

#include <QHashFunctions>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

const QList<CleanupStyle> &CleanupStyle::builtIns()
{
    // The order matters: standard() takes the first entry, and its empty instruction is what marks
    // no rewrite.
    static const QList<CleanupStyle> styles = {
        {QStringLiteral("standard"), QStringLiteral("Standard"), QString(), true},
        {QStringLiteral("concise"), QStringLiteral("Concise"),
         QStringLiteral(
             "Rewrite the dictation to be clear and concise, in the speaker's own language. Keep the meaning, "
             "cut repetition and padding, and prefer short sentences."),
         true},
        {QStringLiteral("email"), QStringLiteral("Polished email"),
         QStringLiteral("Rewrite the dictation as polished, professional written text suitable for an email, in the "
                        "speaker's own language. Keep the meaning, fix the grammar, and keep a warm, plain tone."),
         true},
        {QStringLiteral("bullets"), QStringLiteral("Bullet points"),
         QStringLiteral(
             "Rewrite the dictation as a short list of bullet points, one point per line, each line starting "
             "with \"- \". Keep the speaker's meaning and language."),
         true},
    };
    return styles;
}

CleanupStyle CleanupStyle::standard()
{
    return builtIns().front();
}

QList<CleanupStyle> CleanupStyle::customs()
{
    const QByteArray data = Settings::shared().dataValue(Settings::customCleanupStyles);
    // An unset setting reads as empty data, which yields no custom styles.
    if (data.isEmpty())
        return {};
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return {};
    QList<CleanupStyle> styles;
    for (const QJsonValue &value : document.array()) {
        // One bad element discards the whole list instead of being skipped, so a partly corrupt
        // value yields no customs at all.
        if (!value.isObject())
            return {};
        const QJsonObject object = value.toObject();
        const QJsonValue id = object.value(QLatin1String("id"));
        const QJsonValue name = object.value(QLatin1String("name"));
        const QJsonValue instruction = object.value(QLatin1String("instruction"));
        const QJsonValue isBuiltIn = object.value(QLatin1String("isBuiltIn"));
        if (!id.isString() || !name.isString() || !instruction.isString() || !isBuiltIn.isBool())
            return {};
        styles.append({id.toString(), name.toString(), instruction.toString(), isBuiltIn.toBool()});
    }
    return styles;
}

void CleanupStyle::saveCustoms(const QList<CleanupStyle> &styles)
{
    QJsonArray array;
    for (const CleanupStyle &style : styles) {
        array.append(QJsonObject{{QLatin1String("id"), style.id},
                                 {QLatin1String("name"), style.name},
                                 {QLatin1String("instruction"), style.instruction},
                                 {QLatin1String("isBuiltIn"), style.isBuiltIn}});
    }
    // Writes exactly the four keys and types that customs() demands, so a saved list reads back
    // whole.
    Settings::shared().setData(Settings::customCleanupStyles, QJsonDocument(array).toJson(QJsonDocument::Compact));
}

CleanupStyle CleanupStyle::style(const std::optional<QString> &id)
{
    if (!id)
        return standard();
    for (const CleanupStyle &s : builtIns()) {
        if (s.id == *id)
            return s;
    }
    // customs() parses the settings again on each call, so every lookup that gets past the
    // built-ins costs one JSON parse.
    for (const CleanupStyle &s : customs()) {
        if (s.id == *id)
            return s;
    }
    return standard();
}

size_t qHash(const CleanupStyle &style, size_t seed) noexcept
{
    // Hashes all four fields, the same fields the defaulted operator== compares, so equal styles
    // hash equal.
    return qHashMulti(seed, style.id, style.name, style.instruction, style.isBuiltIn);
}
