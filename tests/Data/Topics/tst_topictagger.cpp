/*
 * Tests the topic tagger against a fake OpenAI-compatible chat server: how a model reply is cut
 * down to a label, how long a prompt may be, which sessions a pass sends and in what order, and
 * what happens when a request fails, a pass is already running, or no model answers. init gives
 * each test a new fake server, a model pointed at it through QUILLET_MODEL_URL and
 * QUILLET_MODEL_NAME, a tagger over that model, and an emptied shared store. cleanup then tears
 * these down. Each saved session starts with a marker word, so a request's prompt shows which
 * session it was for. topics() reads the stored topics back newest first for list comparisons. Log
 * checks read the log file only after the logger has gone idle.
 */
#include "App/Base/AppPaths.h"
#include "App/Base/Log.h"
#include "Data/Records/RecordId.h"
#include "Data/Store/SessionStore.h"
#include "Data/Topics/TopicTagger.h"
#include "Platform/LocalModel/OpenAICompatibleModel.h"
#include "Refine/Graphemes.h"
#include "support/FakeModelServer.h"
#include "support/TestSupport.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

namespace {

// Builds a session of `words` words: the marker, then "word" until the count is reached, stamped
// `minutesAgo` minutes back; e.g. (8, 100, "item0") gives "item0 word word word word word word
// word" from 100 minutes ago.
DictationSession session(int words, int minutesAgo, const QString &marker)
{
    QStringList text{marker};
    // With `words` of 0 or 1 the loop never runs and the text is the marker alone.
    while (text.size() < words)
        text.append(QStringLiteral("word"));
    const QString cleaned = text.join(QLatin1Char(' '));
    // Dividing by 1000 and multiplying back drops the milliseconds, e.g. 1700000123456 becomes
    // 1700000123000, so the time is a whole second.
    const qint64 at = (QDateTime::currentMSecsSinceEpoch() - qint64(minutesAgo) * 60000) / 1000 * 1000;
    // `words` is also passed as the session's word count; this is the figure that keeps the 7-word
    // session out of every pass.
    return DictationSession{RecordId::make(),
                            QDateTime::fromMSecsSinceEpoch(at, Qt::UTC),
                            {},
                            {},
                            {},
                            cleaned,
                            cleaned,
                            false,
                            0,
                            1000,
                            words,
                            60,
                            QStringLiteral("en_US"),
                            true,
                            QStringLiteral("apple"),
                            {},
                            false};
}

/// The prompt of a chat request: its last user message.
QString promptOf(const FakeModelServer::Request &request)
{
    const QJsonArray messages = request.body.value(QStringLiteral("messages")).toArray();
    // With no messages at all this gives an empty string rather than failing.
    return messages.isEmpty() ? QString() : messages.last().toObject().value(QStringLiteral("content")).toString();
}

// The first message's content; the tests compare it with TopicTagger::topicInstructions to check
// which instructions a request carried.
QString instructionsOf(const FakeModelServer::Request &request)
{
    const QJsonArray messages = request.body.value(QStringLiteral("messages")).toArray();
    return messages.isEmpty() ? QString() : messages.first().toObject().value(QStringLiteral("content")).toString();
}

int logCount(const QString &needle)
{
    // Waits for pending log writes to reach the file before reading it, so a line logged just
    // before is counted.
    Log::shared().waitForIdle();
    // Counts every occurrence of `needle` in the whole log file, so some tests take a count first
    // and compare against it.
    return int(TestSupport::readText(AppPaths::logFile()).count(needle));
}

} // namespace

class TestTopicTagger : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<FakeModelServer> m_server;
    std::shared_ptr<OpenAICompatibleModel> m_model;
    std::unique_ptr<TopicTagger> m_tagger;
    QHash<QString, QString> m_topics; // id -> topic, read back from the store

    // Dereferences without a check; init verifies the shared store exists before any test uses
    // this.
    static SessionStore &store() { return *SessionStore::shared(); }

    /// Runs one pass, letting the fake server (on this thread) answer meanwhile.
    static void runPass(TopicTagger &tagger)
    {
        // tagPending returns at once with a future; QTRY keeps the event loop turning while it
        // polls, which is what lets the fake server reply.
        QFuture<void> pass = tagger.tagPending();
        // Fails the test if the pass has not finished within 60 s.
        QTRY_VERIFY_WITH_TIMEOUT(pass.isFinished(), 60000);
    }

    // Newest first, at most 1000 sessions, with "-" for a session without a topic. For example,
    // three sessions saved 10, 9 and 8 minutes ago come back in the order 8, 9, 10.
    static QStringList topics()
    {
        QStringList result;
        for (const DictationSession &s :
             store().fetchSessions(std::nullopt, std::nullopt, false, HistorySort::newest, 1000))
            result.append(s.topic.value_or(QStringLiteral("-")));
        return result;
    }

private Q_SLOTS:
    void init()
    {
        m_server = std::make_unique<FakeModelServer>();
        // The URL is read again when the model is used, not only here, so later tests can unset or
        // reset it to make the model vanish or come back.
        qputenv("QUILLET_MODEL_URL", m_server->baseUrl().toString().toUtf8());
        qputenv("QUILLET_MODEL_NAME", "test-model");
        OpenAICompatibleModel::Limits limits;
        // A short request limit lets a request to a hanging server fail after 1.5 s, which
        // aCallDuringAPassReturnsAtOnce waits on.
        limits.request = std::chrono::milliseconds(1500);
        m_model = std::make_shared<OpenAICompatibleModel>(limits);
        // The tagger gets the store through this lambda rather than holding a pointer to it.
        m_tagger = std::make_unique<TopicTagger>(m_model, [] { return SessionStore::shared(); });
        QVERIFY(SessionStore::shared());
        // Starts each test with no sessions, so counts and topic lists reflect only what the test
        // saves.
        store().deleteAllSessions();
    }

    void cleanup()
    {
        // The tagger goes first because it uses the model, and the model is released before the
        // server it points at.
        m_tagger.reset();
        m_model.reset();
        m_server.reset();
        qunsetenv("QUILLET_MODEL_URL");
    }

    void sanitise_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("label");
        // The rows set the rules: final punctuation dropped, each word capitalised, only the first
        // two words kept, hyphens and line breaks removed so the parts join, digit words dropped,
        // and empty or punctuation-only replies become "Other".
        QTest::newRow("full stop") << "Work."
                                   << "Work";
        QTest::newRow("two words") << "app development"
                                   << "App Development";
        QTest::newRow("first two of many") << "Family, faith and church"
                                           << "Family Faith";
        QTest::newRow("hyphen") << "Self-improvement"
                                << "Selfimprovement";
        QTest::newRow("digits") << "2024 Planning"
                                << "Planning";
        QTest::newRow("two lines") << "Work\nEmail"
                                   << "Workemail";
        QTest::newRow("accent") << "Música"
                                << "Música";
        QTest::newRow("decomposed accent") << "mu\u0301sica"
                                           << "Mu\u0301sica";
        QTest::newRow("padding") << "  \n travel \t"
                                 << "Travel";
        QTest::newRow("empty") << ""
                               << "Other";
        QTest::newRow("punctuation only") << "?!..."
                                          << "Other";
        // 25 letters is too long and becomes "Other", while the next row's 24 characters, split
        // across two words, are kept.
        QTest::newRow("25 letters") << "Abcdefghijklmnopqrstuvwxy"
                                    << "Other";
        QTest::newRow("24 characters in two words") << "Abcdefghijk Lmnopqrstuvw"
                                                    << "Abcdefghijk Lmnopqrstuvw";
        QTest::newRow("shouting") << "WORK"
                                  << "Work";
    }

    void sanitise()
    {
        QFETCH(QString, reply);
        QFETCH(QString, label);
        QCOMPARE(TopicTagger::sanitise(reply), label);
    }

    void instructionsAndPrompt()
    {
        // Pins the instruction text at 368 characters, so any edit to it shows up here.
        QCOMPARE(TopicTagger::topicInstructions.size(), 368);
        const QString longText = QString(500, QLatin1Char('a'));
        // A 500-character text is cut to its first 400 characters; the next line checks that
        // shorter text passes unchanged.
        QCOMPARE(TopicTagger::prompt(longText).size(), 400);
        // Characters, not code units: 400 flags of two code points each stay whole.
        QString flags;
        // Each flag is two regional-indicator code points, four UTF-16 units. 450 flags cut to 400
        // graphemes shows the limit counts characters and never splits a flag.
        for (int i = 0; i < 450; ++i)
            flags += QStringLiteral("\U0001F1EB\U0001F1F7");
        QCOMPARE(Graphemes::count(TopicTagger::prompt(flags)), 400);
        QCOMPARE(TopicTagger::prompt(QStringLiteral("short")), QStringLiteral("short"));
    }

    void tagsTheNewestTwentyFiveThenTheRest()
    {
        // item0 to item29 are saved 100 to 71 minutes ago, so item29 is the newest of the thirty;
        // the 7-word "short" session is newer than all of them.
        for (int i = 0; i < 30; ++i)
            store().save(session(8, 100 - i, QStringLiteral("item%1").arg(i)));
        store().save(session(7, 1, QStringLiteral("short")));
        m_server->handler = FakeModelServer::chat(
            [](const FakeModelServer::Request &) { return FakeModelServer::chatAnswer(QStringLiteral("work.")); });
        runPass(*m_tagger);
        // One pass sends at most 25 requests, newest first. It starts at item29, since the newer
        // 7-word session is skipped.
        QCOMPARE(m_server->chatRequests().size(), 25);
        const FakeModelServer::Request first = m_server->chatRequests().constFirst();
        QCOMPARE(instructionsOf(first), TopicTagger::topicInstructions);
        QVERIFY(promptOf(first).startsWith(QStringLiteral("item29 ")));
        QCOMPARE(first.body.value(QStringLiteral("temperature")).toDouble(), 0.0);
        // The reply "work." is sanitised to "Work" before it is stored.
        QCOMPARE(topics().count(QStringLiteral("Work")), 25);
        QCOMPARE(logCount(QStringLiteral("topics: tagged 25 sessions\n")), 1);

        runPass(*m_tagger);
        // The second pass picks up only the five still untagged (item4 to item0), bringing the
        // total to 30.
        QCOMPARE(m_server->chatRequests().size(), 30);
        QCOMPARE(topics().count(QStringLiteral("Work")), 30);
        QCOMPARE(logCount(QStringLiteral("topics: tagged 5 sessions\n")), 1);
        // The 7-word dictation is never offered; a pass with nothing to do logs nothing.
        runPass(*m_tagger);
        QCOMPARE(m_server->chatRequests().size(), 30);
        // The single "-" left is the 7-word session.
        QCOMPARE(topics().count(QStringLiteral("-")), 1);
    }

    void oneFailureIsSkippedAndTheOthersTagged()
    {
        // item2 is the newest, so topics() lists item2, item1, item0.
        for (int i = 0; i < 3; ++i)
            store().save(session(9, 10 - i, QStringLiteral("item%1").arg(i)));
        m_server->handler = FakeModelServer::chat([](const FakeModelServer::Request &request) {
            // Only item1's request gets HTTP 500; the pass logs one skip and still tags the other
            // two.
            if (promptOf(request).startsWith(QStringLiteral("item1 ")))
                return FakeModelServer::status(500);
            return FakeModelServer::chatAnswer(QStringLiteral("Family, faith and church"));
        });
        const int skippedBefore = logCount(QStringLiteral("topics: tagging skipped one, "));
        runPass(*m_tagger);
        QCOMPARE(logCount(QStringLiteral("topics: tagging skipped one, ")), skippedBefore + 1);
        QCOMPARE(topics(),
                 (QStringList{QStringLiteral("Family Faith"), QStringLiteral("-"), QStringLiteral("Family Faith")}));
        QCOMPARE(logCount(QStringLiteral("topics: tagged 2 sessions\n")), 1);
    }

    void aCallDuringAPassReturnsAtOnce()
    {
        // item1 is newer than item0, so it is requested first and hangs.
        for (int i = 0; i < 2; ++i)
            store().save(session(8, 10 - i, QStringLiteral("item%1").arg(i)));
        m_server->handler = FakeModelServer::chat([](const FakeModelServer::Request &request) {
            if (promptOf(request).startsWith(QStringLiteral("item1 ")))
                return FakeModelServer::hanging(); // the first request of the pass never answers
            return FakeModelServer::chatAnswer(QStringLiteral("Health"));
        });
        QFuture<void> first = m_tagger->tagPending();
        QTRY_COMPARE(m_server->chatRequests().size(), 1);
        // Called while the first pass is still waiting on item1, this second call finishes without
        // sending a request of its own.
        QFuture<void> second = m_tagger->tagPending();
        QTRY_VERIFY(second.isFinished());
        QVERIFY(!first.isFinished());
        QCOMPARE(m_server->chatRequests().size(), 1);
        // The hung request runs into the 1.5 s request limit set in init. The pass then goes on to
        // item0, which is tagged "Health", while item1 stays "-".
        QTRY_VERIFY_WITH_TIMEOUT(first.isFinished(), 30000); // the hung request runs out of time
        QCOMPARE(m_server->chatRequests().size(), 2);
        QCOMPARE(topics(), (QStringList{QStringLiteral("-"), QStringLiteral("Health")}));
    }

    void nothingWhenTheModelIsUnavailable()
    {
        store().save(session(12, 1, QStringLiteral("item")));
        // The model was built in init with the URL set; unsetting it now is enough to stop any
        // request being sent.
        qunsetenv("QUILLET_MODEL_URL");
        runPass(*m_tagger);
        QVERIFY(m_server->chatRequests().isEmpty());
        QCOMPARE(topics(), QStringList{QStringLiteral("-")});
        // Nor without a model at all.
        TopicTagger bare(nullptr, [] { return SessionStore::shared(); });
        runPass(bare);
        QCOMPARE(topics(), QStringList{QStringLiteral("-")});
    }

    // Without a model that answers no topic is ever written: each pass tells the pages, and the log
    // hears it once for the tagger's life (one run).
    void anUnavailableModelIsReportedAndLoggedOnce_data()
    {
        QTest::addColumn<bool>("configured");
        QTest::newRow("none set up") << false;
        QTest::newRow("does not answer") << true;
    }

    void anUnavailableModelIsReportedAndLoggedOnce()
    {
        QFETCH(bool, configured);
        store().save(session(12, 1, QStringLiteral("item")));
        // This handler is not wrapped in chat(), so every request to the server hangs.
        if (configured)
            m_server->handler = [](const FakeModelServer::Request &) { return FakeModelServer::hanging(); };
        else
            qunsetenv("QUILLET_MODEL_URL");
        OpenAICompatibleModel::Limits limits;
        // A 300 ms availability limit keeps the wait on the hanging server short.
        limits.availability = std::chrono::milliseconds(300);
        TopicTagger tagger(std::make_shared<OpenAICompatibleModel>(limits), [] { return SessionStore::shared(); });
        QCOMPARE(tagger.modelState(), TopicTagger::ModelState::unknown);
        QSignalSpy states(&tagger, &TopicTagger::modelStateChanged);
        const QString line = QStringLiteral("topics: no local language model answers, so no dictation gets a topic\n");
        const int before = logCount(line);

        for (int pass = 0; pass < 3; ++pass)
            runPass(tagger);
        QCOMPARE(tagger.modelState(), TopicTagger::ModelState::unavailable);
        // Three passes cause one state change, unknown to unavailable; repeating the same state
        // emits nothing.
        QCOMPARE(states.count(), 1);
        QCOMPARE(logCount(line), before + 1);
        QVERIFY(m_server->chatRequests().isEmpty());
        QCOMPARE(topics(), QStringList{QStringLiteral("-")});

        // Once a model answers, the pages hear it, and a later loss is not logged again.
        qputenv("QUILLET_MODEL_URL", m_server->baseUrl().toString().toUtf8());
        m_server->handler = FakeModelServer::chat(
            [](const FakeModelServer::Request &) { return FakeModelServer::chatAnswer(QStringLiteral("Travel")); });
        runPass(tagger);
        QCOMPARE(tagger.modelState(), TopicTagger::ModelState::available);
        // Restoring the URL and a chat handler makes the next pass see the model, emitting the
        // second change.
        QCOMPARE(states.count(), 2);
        QCOMPARE(topics(), QStringList{QStringLiteral("Travel")});
        qunsetenv("QUILLET_MODEL_URL");
        runPass(tagger);
        QCOMPARE(tagger.modelState(), TopicTagger::ModelState::unavailable);
        QCOMPARE(states.count(), 3);
        // Losing the model again emits a third change but adds no log line: the line is logged
        // only once per tagger.
        QCOMPARE(logCount(line), before + 1);
    }

    // The pages and the README say what topics need in the same words.
    void modelNeededSpeaksAsTheReadme()
    {
        // QUILLET_SOURCE_DIR must point at the source tree for the README to be read.
        const QString readme = TestSupport::readText(qEnvironmentVariable("QUILLET_SOURCE_DIR") + "/README.md");
        const QString words = QStringLiteral("Topics need a local language model");
        QVERIFY(readme.contains(words));
        QVERIFY(TopicTagger::modelNeeded.startsWith(words));
        QVERIFY(TopicTagger::modelNeeded.contains(QStringLiteral("QUILLET_MODEL_URL")));
    }
};

QTEST_GUILESS_MAIN(TestTopicTagger)
#include "tst_topictagger.moc"
