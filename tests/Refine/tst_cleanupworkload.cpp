// Long generated dictations through every cleanup stage give exactly the outputs recorded from the
// plain implementation (one regular-expression scan per term and per rule), so that short cuts taken
// for speed can never change a byte, a count or a change ratio.
#include "Refine/DictionaryPass.h"
#include "Refine/RuleBasedRefiner.h"
#include "Refine/VoiceCommands.h"
#include "support/CleanupWorkload.h"

#include <QCryptographicHash>
#include <QTest>

namespace {

// Builds a short fingerprint of several strings by hashing each one's UTF-16 code units in memory
// order, followed by two 0x1f bytes. The separator keeps ("ab","c") and ("a","bc") from hashing
// alike. Only the first 24 hex digits of the SHA-256 result are kept.
QString digest(const QStringList &parts)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QString &part : parts) {
        // size() counts 16-bit code units, so times 2 gives the byte length.
        hash.addData(QByteArrayView(reinterpret_cast<const char *>(part.utf16()), part.size() * 2));
        hash.addData(QByteArrayView("\x1f\x1f", 2));
    }
    return QString::fromLatin1(hash.result().toHex().left(24));
}

QString digestOf(const DictionaryPass::Result &r)
{
    // The correction count goes in as decimal text, followed by each used term in order, so a
    // change to the count, the order or a repeated term changes the digest.
    return digest(QStringList{r.text, QString::number(r.corrections)} + r.usedTerms);
}

QString digestOf(const RefineResult &r)
{
    // Seventeen significant digits are enough to write any double so that it reads back exactly,
    // so even a last-bit change in changeRatio alters the digest.
    return digest({r.text, QString::number(r.changeRatio, 'g', 17)});
}

} // namespace

class TestCleanupWorkload : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void recordedOutputs_data()
    {
        // Chooses which generator builds the dictation; seed and words are passed to it unchanged.
        QTest::addColumn<bool>("unusual");
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<int>("words");
        // Digests of: the dictionary pass, the rule cleanup of its output, the voice commands on that,
        // and the rule cleanup and voice commands each on the raw dictation.
        QTest::addColumn<QString>("expected");

        // Each expected value is five space-separated 24-digit digests, in the stage order given
        // above.
        QTest::newRow("benchmark") << false << 2000u << 2000
                                   << QStringLiteral(
                                          "4c84c1510c94ec35454b8bf4 138d98e3fc38abeb00923813 2edf0cecf9e9e76bdbe0be80 "
                                          "5cc94b27b92317a770a53882 cd66e4478c5f6f596b59e6f7");
        QTest::newRow("dictation 1")
            << false << 1u << 2000
            << QStringLiteral("2465aabf627c8923b3b444e3 826d5e5446471cc672dd04cd bc879da007c19195e56f0aa6 "
                              "47e73b164cd1c822b23a212b 78ff6341c22e69acf907e000");
        QTest::newRow("dictation 77")
            << false << 77u << 2000
            << QStringLiteral("47e49c818cd26eab62b8e752 5453354fe2641dbbda222eb1 13e69026a7a46f1bc91e4565 "
                              "ef2a33d02f9d1a50c5cf0a2c d6c9372d3129f85f06e6b7b6");
        QTest::newRow("short dictation 5")
            << false << 5u << 300
            << QStringLiteral("0a1de39824d3e4612f57a9ef 404877472795657fa63d3894 d271c0818efb245333728ac9 "
                              "47a63098f1043c11c02517f7 2244cc1008322d360646bf0b");
        QTest::newRow("unusual 1") << true << 1u << 1500
                                   << QStringLiteral(
                                          "40827f7c8909c4f8c8d32c01 d1e76f57aab0b08fb854771a d64243c0b3ff18c9ec2b4b6b "
                                          "384284d5296135e1c83881ae ee405a328803c5be6d8ebaae");
        QTest::newRow("unusual 2") << true << 2u << 1500
                                   << QStringLiteral(
                                          "f8b6d0b5cec9b773c5d2fdb2 b970ac86de3174ce59f5c4e9 4b9d640885e4c52ff91ee499 "
                                          "79bee916c46b99b2254cfaf1 cca21310331e2c19c4a23c17");
        QTest::newRow("unusual 3") << true << 3u << 1500
                                   << QStringLiteral(
                                          "b054dd5ef2c7219546988d2e 80bffd5a08ee502bad1be836 3e45cfa67d9aac2770b4d7a7 "
                                          "0bf0bebf0c263c6440270259 b65318bdc2a2615d10879278");
        QTest::newRow("unusual 4") << true << 4u << 1500
                                   << QStringLiteral(
                                          "40ccfff1ab431ef6ec9d87c6 7732d649ef1e4a7fe1d48755 601fc1a0ecc4a6eb8a0943f6 "
                                          "29bd2b68549b6f5f01962d15 c04bf55f141777fe22bfcd95");
        QTest::newRow("unusual 5") << true << 5u << 1500
                                   << QStringLiteral(
                                          "cbacdad153966543099e7f56 247d90da429a146b7aa1f48c 9865bd96eade6bcd48a2e3dc "
                                          "e908673de0c8e33868011ec2 4eaeacb9137a5a489009c778");
        QTest::newRow("unusual 6") << true << 6u << 1500
                                   << QStringLiteral(
                                          "3cbb073e8f55ea403339194a f966914c13b1f8a9a301bdc2 3096c84c8fd2f02d31615400 "
                                          "04689d369ec074bc2fb22c70 e4e3a2268b1f59b34bbd9bc7");
        QTest::newRow("short unusual 11")
            << true << 11u << 200
            << QStringLiteral("99dab96929199c81ea80d277 ef43b1f5bc5d688778448c1e 4e8aee3fd0ff8020bc596ee9 "
                              "af7387c529582763b7a6f989 816b141e68d6222fe9ca5695");
        QTest::newRow("short unusual 12")
            << true << 12u << 200
            << QStringLiteral("c89cb9dd8541e00ebd05c854 f5e258513aeadb5e18cec1ed 2493f13b5f782aafa42add1e "
                              "636e5068a4dc371df86d38ef 2f0a13fd0dbff507edd039e4");
    }

    void recordedOutputs()
    {
        QFETCH(bool, unusual);
        QFETCH(quint32, seed);
        QFETCH(int, words);
        QFETCH(QString, expected);
        // The recorded digests hold only because the same seed and word count regenerate the same
        // transcript and rules.
        const CleanupWorkload::Workload w =
            unusual ? CleanupWorkload::unusualDictation(seed, words) : CleanupWorkload::dictation(seed, words);
        // The first three stages are chained, each taking the previous stage's text, so a change
        // early in the chain shows up in every later digest.
        const DictionaryPass::Result corrected = DictionaryPass::apply(w.transcript, w.rules);
        const RefineResult cleaned = RuleBasedRefiner::clean(corrected.text);
        const QString finished = VoiceCommands::process(cleaned.text);
        // The last two digests run cleanup and voice commands directly on the raw transcript,
        // which tests those stages apart from the dictionary pass.
        const QStringList actual = {digestOf(corrected), digestOf(cleaned), digest({finished}),
                                    digestOf(RuleBasedRefiner::clean(w.transcript)),
                                    digest({VoiceCommands::process(w.transcript)})};
        // Joining all five digests into one string makes a failure print every stage's digest at
        // once.
        QCOMPARE(actual.join(QLatin1Char(' ')), expected);
    }
};

QTEST_GUILESS_MAIN(TestCleanupWorkload)
#include "tst_cleanupworkload.moc"
