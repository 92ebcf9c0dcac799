/*
 * Tests CleanupStyle's fixed list of built-in styles, its lookup by id, and the custom styles
 * stored under Settings::customCleanupStyles. Tests store customs either through saveCustoms or as
 * raw bytes through setData. They read the results back through customs(), style() and dataValue.
 * The data-driven rows show that style() falls back to the first built-in for an absent, empty,
 * unknown or wrongly cased id. They also show that stored bytes which fail to decode leave no
 * customs and are never rewritten.
 */
#include "App/Base/Settings.h"
#include "Refine/CleanupStyle.h"

#include <QTest>

// Lets std::optional<QString> be a QTest data column, so the lookUp rows can tell an absent id
// apart from an empty one.
Q_DECLARE_METATYPE(std::optional<QString>)

class TestCleanupStyle : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // QtTest calls init before every test function; removing the key keeps customs saved by one
    // test from leaking into the next.
    void init() { Settings::shared().remove(Settings::customCleanupStyles); }

    void builtIns()
    {
        const QList<CleanupStyle> &styles = CleanupStyle::builtIns();
        // The count and the ordered id comparison below pin both how many built-ins exist and
        // their order, which lookUp relies on when it uses front() as the fallback.
        QCOMPARE(styles.size(), 4);
        QStringList ids;
        for (const CleanupStyle &s : styles) {
            ids.append(s.id);
            QVERIFY(s.isBuiltIn);
        }
        QCOMPARE(ids, (QStringList{QStringLiteral("standard"), QStringLiteral("concise"), QStringLiteral("email"),
                                   QStringLiteral("bullets")}));
        // The "standard" style carries no instruction at all, unlike the other built-ins checked
        // here.
        QVERIFY(styles[0].instruction.isEmpty());
        QCOMPARE(styles[2].name, QStringLiteral("Polished email"));
        QCOMPARE(styles[3].instruction,
                 QStringLiteral("Rewrite the dictation as a short list of bullet points, one point per line, each line "
                                "starting with \"- \". Keep the speaker's meaning and language."));
        // Confirms that the removal in init leaves customs() empty rather than returning some
        // default entries.
        QVERIFY(CleanupStyle::customs().isEmpty());
    }

    void lookUp_data()
    {
        QTest::addColumn<std::optional<QString>>("id");
        QTest::addColumn<QString>("expectedName");
        QTest::newRow("absent") << std::optional<QString>() << QStringLiteral("Standard");
        QTest::newRow("empty") << std::optional<QString>(QString()) << QStringLiteral("Standard");
        QTest::newRow("unknown") << std::optional<QString>(QStringLiteral("gone")) << QStringLiteral("Standard");
        QTest::newRow("ids are case-sensitive")
            << std::optional<QString>(QStringLiteral("Concise")) << QStringLiteral("Standard");
        QTest::newRow("built-in") << std::optional<QString>(QStringLiteral("bullets"))
                                  << QStringLiteral("Bullet points");
        // A custom saved with the built-in id "email" is passed over: the lookup returns "Polished
        // email", not the custom's "My email".
        QTest::newRow("built-in shadows a custom")
            << std::optional<QString>(QStringLiteral("email")) << QStringLiteral("Polished email");
        QTest::newRow("custom") << std::optional<QString>(QStringLiteral("C1")) << QStringLiteral("Pirate");
    }

    void lookUp()
    {
        QFETCH(std::optional<QString>, id);
        QFETCH(QString, expectedName);
        // Every row saves the same two customs first; the fields go in the order id, name,
        // instruction, isBuiltIn.
        CleanupStyle::saveCustoms(
            {{QStringLiteral("email"), QStringLiteral("My email"), QStringLiteral("x"), false},
             {QStringLiteral("C1"), QStringLiteral("Pirate"), QStringLiteral("Talk like a pirate"), false}});
        QCOMPARE(CleanupStyle::style(id).name, expectedName);
        // For fallback rows the whole style must equal the first built-in, not just a style that
        // shares its name.
        if (expectedName == QLatin1String("Standard"))
            QCOMPARE(CleanupStyle::style(id), CleanupStyle::builtIns().front());
    }

    void roundTrip()
    {
        // The quotes, newline, non-ASCII letters, emoji and empty fields check that saving and
        // loading keep every character.
        const QList<CleanupStyle> styles = {
            {QStringLiteral("A-1"), QStringLiteral("\"Quoted\" name"),
             QStringLiteral("Line one\nline two: ñandú, 日本, 🙂"), false},
            {QStringLiteral("B-2"), QString(), QString(), false},
        };
        CleanupStyle::saveCustoms(styles);
        QCOMPARE(CleanupStyle::customs(), styles);
        CleanupStyle::saveCustoms({});
        // Saving an empty list stores the literal JSON "[]" rather than removing the key.
        QCOMPARE(Settings::shared().dataValue(Settings::customCleanupStyles), QByteArray("[]"));
        QVERIFY(CleanupStyle::customs().isEmpty());
    }

    void undecodableDataMeansNoStylesAndStaysStored_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::newRow("not JSON") << QByteArray("not json at all");
        QTest::newRow("an object, not an array")
            << QByteArray(R"({"id":"a","name":"b","instruction":"c","isBuiltIn":false})");
        QTest::newRow("one object lacks a key") << QByteArray(
            R"([{"id":"a","name":"b","instruction":"c","isBuiltIn":false},{"id":"x","name":"y","instruction":"z"}])");
        QTest::newRow("wrong type") << QByteArray(R"([{"id":1,"name":"b","instruction":"c","isBuiltIn":false}])");
        // isBuiltIn given as the string "false" is rejected, so decoding checks value types
        // strictly.
        QTest::newRow("boolean as text") << QByteArray(
            R"([{"id":"a","name":"b","instruction":"c","isBuiltIn":"false"}])");
        QTest::newRow("not an object") << QByteArray(R"(["a"])");
    }

    void undecodableDataMeansNoStylesAndStaysStored()
    {
        QFETCH(QByteArray, data);
        Settings::shared().setData(Settings::customCleanupStyles, data);
        QVERIFY(CleanupStyle::customs().isEmpty());
        QCOMPARE(CleanupStyle::style(QStringLiteral("a")), CleanupStyle::standard());
        // Reading the bad data leaves the stored bytes exactly as they were.
        QCOMPARE(Settings::shared().dataValue(Settings::customCleanupStyles), data);
    }

    // An unknown key ("colour") does not stop an element from decoding.
    void extraKeysAreIgnored()
    {
        Settings::shared().setData(
            Settings::customCleanupStyles,
            QByteArray(R"([{"id":"a","name":"b","instruction":"c","isBuiltIn":false,"colour":"red"}])"));
        QCOMPARE(CleanupStyle::customs(),
                 (QList<CleanupStyle>{{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), false}}));
    }
};

QTEST_GUILESS_MAIN(TestCleanupStyle)
#include "tst_cleanupstyle.moc"
