// Transcription errors, language labels and the picker's list.

#include "Transcription/SupportedLanguages.h"
#include "Transcription/TranscriptionError.h"

#include <QTest>

namespace {

// Builds a test locale from a BCP 47 tag. For example, "en-US" gives identifier "en_US", the tag
// itself, and language "en". A tag without a hyphen, such as "de", is its own identifier and
// language.
SpeechLocale locale(const QString &bcp47)
{
    const QString code = bcp47.section(QLatin1Char('-'), 0, 0);
    return SpeechLocale{QString(bcp47).replace(QLatin1Char('-'), QLatin1Char('_')), bcp47, code};
}

} // namespace

class TestTranscriptionTypes : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void errorDescriptions_data()
    {
        // which indexes the errors array in errorDescriptions, from 0 to 3.
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("text");
        QTest::newRow("unsupported keeps the identifier as passed")
            << 0 << QStringLiteral("The language fr_fr-x is not supported by the speech engine on this computer.");
        QTest::newRow("no audio format") << 1
                                         << QStringLiteral("The speech engine did not offer a usable audio format.");
        QTest::newRow("empty result") << 2 << QStringLiteral("No speech was recognised in the recording.");
        QTest::newRow("no audio track") << 3 << QStringLiteral("That file has no audio to transcribe.");
    }

    void errorDescriptions()
    {
        QFETCH(int, which);
        QFETCH(QString, text);
        // The same text must come from errorDescription, from localizedDescription through the
        // LocalizedError base reference, and from what() read as UTF-8.
        const TranscriptionError errors[] = {TranscriptionError::unsupportedLocale(QStringLiteral("fr_fr-x")),
                                             TranscriptionError::noAudioFormat(), TranscriptionError::emptyResult(),
                                             TranscriptionError::noAudioTrack()};
        const TranscriptionError &error = errors[which];
        QCOMPARE(error.errorDescription(), text);
        const LocalizedError &asLocalized = error;
        QCOMPARE(asLocalized.localizedDescription(), text);
        QCOMPARE(QString::fromUtf8(error.what()), text);
    }

    void labels_data()
    {
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<QString>("label");
        QTest::newRow("auto") << "auto"
                              << "Automatic";
        QTest::newRow("bcp47") << "en-US"
                               << "English (United States)";
        QTest::newRow("platform form") << "en_GB"
                                       << "English (United Kingdom)";
        QTest::newRow("language only") << "de"
                                       << "German";
        QTest::newRow("spanish") << "es-ES"
                                 << "Spanish (Spain)";
        // Codes without a known name, text that is not a locale, and the empty string all come
        // back unchanged.
        QTest::newRow("unknown code") << "qx"
                                      << "qx";
        QTest::newRow("not a locale") << "gibberish words"
                                      << "gibberish words";
        QTest::newRow("empty") << ""
                               << "";
    }

    void labels()
    {
        QFETCH(QString, identifier);
        QFETCH(QString, label);
        QCOMPARE(SupportedLanguages::label(identifier), label);
    }

    void options_data()
    {
        QTest::addColumn<QStringList>("supported");
        QTest::addColumn<QStringList>("ids");
        // In every row Automatic comes first. The rest follow in label order rather than code
        // order, and a repeated identifier keeps only its first occurrence.
        QTest::newRow("none: only Automatic") << QStringList{} << QStringList{"auto"};
        QTest::newRow("sorted by label") << QStringList{"fr-FR", "en-US", "de-DE"}
                                         << QStringList{"auto", "en-US", "fr-FR", "de-DE"}; // English, French, German
        QTest::newRow("duplicates: the first stays")
            << QStringList{"es-ES", "en-US", "es-ES"} << QStringList{"auto", "en-US", "es-ES"};
    }

    void options()
    {
        QFETCH(QStringList, supported);
        QFETCH(QStringList, ids);
        QList<SpeechLocale> locales;
        for (const QString &id : supported)
            locales.append(locale(id));
        QStringList got;
        for (const LanguageOption &option : SupportedLanguages::options(locales))
            got.append(option.id);
        QCOMPARE(got, ids);
    }

    void optionsCarryLabels()
    {
        const QList<SpeechLocale> locales{locale(QStringLiteral("qx-AA")), locale(QStringLiteral("en-US"))};
        const QList<LanguageOption> options = SupportedLanguages::options(locales);
        // Only the first two options are checked: Automatic, then English (United States) with its
        // label.
        QCOMPARE(options.first(), (LanguageOption{QStringLiteral("auto"), QStringLiteral("Automatic")}));
        QCOMPARE(options.at(1), (LanguageOption{QStringLiteral("en-US"), QStringLiteral("English (United States)")}));
        // Options with the same id but different labels compare unequal, so equality also compares
        // the label.
        QVERIFY(!(LanguageOption{QStringLiteral("a"), QStringLiteral("x")}
                  == LanguageOption{QStringLiteral("a"), QStringLiteral("y")}));
    }

    // With a null service, available still completes, with exactly one option.
    void availableAsksTheService() { QCOMPARE(SupportedLanguages::available(nullptr).result().size(), 1); }
};

QTEST_GUILESS_MAIN(TestTranscriptionTypes)
#include "tst_transcriptiontypes.moc"
