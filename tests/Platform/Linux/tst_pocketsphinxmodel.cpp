// The PocketSphinx decoder pool and the lexicon each decoder loads, on Debian's en-US acoustic model
// and recorded speech.

#include "Platform/Linux/PocketSphinxModel.h"
#include "Platform/Linux/PocketSphinxSpeechRun.h"
#include "Platform/Linux/PocketSphinxSpeechService.h"
#include "Platform/PlatformError.h"
#include "support/SpeechTestData.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace SpeechTestData;

namespace {

// The one locale every model in this file is built for.
const SpeechLocale kEnglish{QStringLiteral("en_US"), QStringLiteral("en-US"), QStringLiteral("en")};

// The folder for en-US under the service's default root; the acoustic model sits in a further
// en-us folder inside it.
QString installedModel()
{
    return PocketSphinxSpeechService::defaultModelRoot() + QStringLiteral("/en-us");
}

// A command-sized language model over the installed acoustic model: quick to load, and its
// dictionary holds words the language model lacks, alternative pronunciations, a comment and a
// line without a word.
PocketSphinxModel::Files commandModel(const QTemporaryDir &dir)
{
    // Eleven words; the header's count adds 2 for the sentence markers, giving 13 unigrams.
    const QStringList words{QStringLiteral("go"),    QStringLiteral("forward"), QStringLiteral("backward"),
                            QStringLiteral("ten"),   QStringLiteral("five"),    QStringLiteral("meters"),
                            QStringLiteral("the"),   QStringLiteral("turn"),    QStringLiteral("left"),
                            QStringLiteral("right"), QStringLiteral("stop")};
    QFile lm(dir.filePath(QStringLiteral("commands.lm")));
    if (!lm.open(QIODevice::WriteOnly))
        qFatal("cannot write the language model");
    // The start marker gets -99 so it is never predicted, as usual in ARPA files.
    lm.write(QStringLiteral("\\data\\\nngram 1=%1\n\n\\1-grams:\n-1.0 </s>\n-99 <s>\n").arg(words.size() + 2).toUtf8());
    for (const QString &word : words)
        lm.write(QStringLiteral("-1.2 %1\n").arg(word).toUtf8());
    lm.write("\n\\end\\\n");
    lm.close();

    QFile dict(dir.filePath(QStringLiteral("commands.dict")));
    if (!dict.open(QIODevice::WriteOnly))
        qFatal("cannot write the dictionary");
    dict.write(";; commands\n"
               "backward B AE K W ER D\n"
               "five F AY V\n"
               "fore F AO R\n"
               "forward F AO R W ER D\n"
               "forward(2) F AO R W ER D Z\n"
               "go G OW\n"
               "goad G OW D\n"
               "left L EH F T\n"
               "meter M IY T ER\n"
               "meters M IY T ER Z\n"
               "\n"
               "right R AY T\n"
               "stop S T AA P\n"
               "tan T AE N\n"
               "ten T EH N\n"
               "the DH AH\n"
               "the(2) DH IY\n"
               "turn T ER N\n");
    dict.close();
    // The three paths are the acoustic model, the language model and the dictionary, the last
    // replaced on its own by aMissingDictionaryFailsToLoad.
    return {installedModel() + QStringLiteral("/en-us"), lm.fileName(), dict.fileName()};
}

// The full installed dictionary and binary language model; slower to load than the command model.
PocketSphinxModel::Files installedFiles()
{
    const QString root = installedModel();
    return {root + QStringLiteral("/en-us"), root + QStringLiteral("/en-us.lm.bin"),
            root + QStringLiteral("/cmudict-en-us.dict")};
}

// A line like "VmRSS:   123456 kB" loses its first 6 characters, is trimmed and split at spaces,
// and the first field gives 123456; without the file or line the whole run stops.
qint64 residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        qFatal("cannot read /proc/self/status");
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    qFatal("no VmRSS line");
}

// Borrows a decoder from the pool for one run, feeds the recording as 16 kHz mono buffers and
// joins the recognised words with spaces.
QString recognise(const std::shared_ptr<PocketSphinxModel> &model, const QString &audio)
{
    PocketSphinxSpeechRun run(model, model->acquire());
    for (const AudioPCMBufferPtr &buffer : recordingOf(readSamples(audio), 16000, AudioFormat{16000, 1}).buffers)
        run.append(buffer);
    return run.finishThroughEndOfInput().join(QLatin1Char(' '));
}

// A model folder as a package would install it: the service only looks at which files are there.
void plantModel(const QString &root, const QString &name)
{
    // mkpath(name) is relative to dir, so root/name/name is created, the same nesting as the
    // installed layout; the three files stay empty.
    const QDir dir(root + QLatin1Char('/') + name);
    if (!dir.mkpath(name))
        qFatal("cannot create the model folder");
    for (const QString &file : QStringList{name + QStringLiteral("/mdef"), name + QStringLiteral(".lm.bin"),
                                           name + QStringLiteral(".dict")}) {
        QFile f(dir.filePath(file));
        if (!f.open(QIODevice::WriteOnly))
            qFatal("cannot write a model file");
    }
}

// Turns locales into their bcp47 tags so the lists compare as plain strings.
QStringList tags(const QList<SpeechLocale> &locales)
{
    QStringList out;
    for (const SpeechLocale &locale : locales)
        out << locale.bcp47;
    return out;
}

} // namespace

class TestPocketSphinxModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The same speech is recognised once through the small command model and once through the full
    // installed one.
    void recognisesThroughTheLexiconKnownToTheLanguageModel_data()
    {
        QTest::addColumn<bool>("installed");
        QTest::newRow("command model") << false;
        QTest::newRow("installed en-US model") << true;
    }

    void recognisesThroughTheLexiconKnownToTheLanguageModel()
    {
        QFETCH(bool, installed);
        QTemporaryDir dir;
        const auto model =
            std::make_shared<PocketSphinxModel>(kEnglish, installed ? installedFiles() : commandModel(dir));
        // Comparing word lists rather than raw strings keeps spacing from mattering.
        QCOMPARE(words(recognise(model, goForwardPath())), words(QStringLiteral("go forward ten meters")));
    }

    // A missing dictionary must throw PlatformError from load and leave the model unloaded.
    void aMissingDictionaryFailsToLoad()
    {
        QTemporaryDir dir;
        PocketSphinxModel::Files files = commandModel(dir);
        files.dictionary = dir.filePath(QStringLiteral("missing.dict"));
        PocketSphinxModel model(kEnglish, files);
        QVERIFY_THROWS_EXCEPTION(PlatformError, model.load());
        QVERIFY(!model.isLoaded());
    }

    void keepsOneIdleDecoderAfterRunsOverlapped()
    {
        QTemporaryDir dir;
        const auto model = std::make_shared<PocketSphinxModel>(kEnglish, commandModel(dir));
        model->load();
        // Loading leaves exactly one decoder idle in the pool.
        QCOMPARE(model->idleDecoderCount(), size_t(1));

        // A live stream and a file transcription at once: the second needs a decoder of its own.
        ps_decoder_t *first = model->acquire();
        ps_decoder_t *second = model->acquire();
        // With the idle decoder lent out, a second acquire must create a different one.
        QVERIFY(first && second && first != second);
        QCOMPARE(model->idleDecoderCount(), size_t(0));
        model->release(first, true, true);
        model->release(second, true, true);
        // After both come back, the pool keeps only one and the surplus is let go.
        QCOMPARE(model->idleDecoderCount(), size_t(1));

        // The kept decoder is lent again and still recognises.
        ps_decoder_t *again = model->acquire();
        QVERIFY(again == first || again == second);
        QCOMPARE(model->idleDecoderCount(), size_t(0));
        model->release(again, true, false);
        // recognise takes the idle decoder and the count returning to 1 afterwards shows the run
        // handed it back.
        QCOMPARE(words(recognise(model, goForwardPath())), words(QStringLiteral("go forward ten meters")));
        QCOMPARE(model->idleDecoderCount(), size_t(1));

        // A decoder that failed is never kept.
        model->release(model->acquire(), false, false);
        // Released as failed, the decoder is dropped and the pool is left empty.
        QCOMPARE(model->idleDecoderCount(), size_t(0));
    }

    void theModelFoldersAreReadOnce()
    {
        QTemporaryDir root;
        plantModel(root.path(), QStringLiteral("en-us"));
        plantModel(root.path(), QStringLiteral("fr-fr"));
        PocketSphinxSpeechService service(root.path());
        // Folder names en-us and fr-fr come back as the tags en-US and fr-FR.
        QCOMPARE(tags(service.supportedLocales()), (QStringList{"en-US", "fr-FR"}));

        // What the disk holds now no longer reaches this service, for the locales or their models.
        QVERIFY(QDir(root.filePath(QStringLiteral("fr-fr"))).removeRecursively());
        plantModel(root.path(), QStringLiteral("de"));
        QCOMPARE(tags(service.supportedLocales()), (QStringList{"en-US", "fr-FR"}));
        const SpeechLocale french = service.supportedLocales().last();
        // The removed French folder still gives a valid format because the service answers from
        // what it read at construction.
        QVERIFY(service.audioFormat(french).isValid());
        QVERIFY(!service.audioFormat(SpeechLocale{"de", "de", "de"}).isValid());

        // Another service reads the folders afresh.
        QCOMPARE(tags(PocketSphinxSpeechService(root.path()).supportedLocales()), (QStringList{"de", "en-US"}));
    }

    void aSurplusDecoderGivesItsMemoryBack()
    {
#ifdef __SANITIZE_ADDRESS__
        // The memory check is meaningless there, so the slot is skipped.
        QSKIP("under AddressSanitizer freed memory stays with the sanitizer's allocator");
#endif
        PocketSphinxModel model(kEnglish, installedFiles());
        model.load();
        // The baseline is taken with the one decoder that load creates.
        const qint64 one = residentKiB();
        ps_decoder_t *first = model.acquire();
        ps_decoder_t *second = model.acquire();
        const qint64 two = residentKiB();
        // A second decoder must add more than 40 MiB, that is 40 * 1024 KiB, or the release check
        // below would prove nothing.
        QVERIFY2(two - one > 40 * 1024, qPrintable(QStringLiteral("a decoder took %1 KiB").arg(two - one)));
        model.release(first, true, true);
        model.release(second, true, true);
        // With one = 100000 and two = 150000, growth is 50000 KiB, so after must fall below 112500
        // for the check below to pass.
        const qint64 after = residentKiB();
        // Freed blocks the allocator kept would leave about half of the decoder resident.
        QVERIFY2(
            two - after > (two - one) * 3 / 4,
            qPrintable(
                QStringLiteral("%1 KiB with one decoder, %2 with two, %3 after release").arg(one).arg(two).arg(after)));
    }
};

// Only a core application is created; decoding needs no display.
QTEST_GUILESS_MAIN(TestPocketSphinxModel)
#include "tst_pocketsphinxmodel.moc"
