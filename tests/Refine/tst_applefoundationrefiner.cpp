/*
 * Drives the cleanup refiner against a local fake chat server and checks which text comes back and
 * what the debug log records. In init each test points QUILLET_MODEL_URL at a fresh
 * FakeModelServer. The test then sets the handler that decides each answer, builds the refiner
 * over a model with short time limits, and awaits refine() or applyStyle(). Whenever the model's
 * answer must be refused, the result is compared with RuleBasedRefiner::clean(input), and LogWatch
 * reads only the lines written after it was made. The recorded requests show the message roles, so
 * the conversation history the refiner keeps can be checked across calls.
 */
#include "App/Base/AppPaths.h"
#include "App/Base/Log.h"
#include "App/Base/Settings.h"
#include "Platform/LocalModel/OpenAICompatibleModel.h"
#include "Refine/AppleFoundationRefiner.h"
#include "Refine/RefinerSupport.h"
#include "Refine/RuleBasedRefiner.h"
#include "support/FakeModelServer.h"
#include "support/TestSupport.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QTcpServer>
#include <QTest>

using namespace std::chrono_literals;

// Both types go into QTest data tables, which need them registered as meta-types.
Q_DECLARE_METATYPE(FakeModelServer::Response)
Q_DECLARE_METATYPE(FakeModelServer::Framing)

namespace {

// Kept short so the timeout rows finish quickly. The hang row's log line prints 600 ms as 0.6 s,
// and fallsBackToRules adds both limits to bound its wall time.
constexpr auto shortRequestLimit = 600ms;
constexpr auto shortAvailabilityLimit = 400ms;

// The lines the debug log gained since the mark.
class LogWatch
{
public:
    // Waits for pending log writes, then takes the file's size in bytes as the mark.
    LogWatch()
    {
        Log::shared().waitForIdle();
        m_offset = QFileInfo(AppPaths::logFile()).size();
    }

    QStringList lines() const
    {
        Log::shared().waitForIdle();
        // The mark counts bytes, so the text is cut as UTF-8 and only what was written after the
        // mark is split into lines.
        const QString text = TestSupport::readText(AppPaths::logFile()).toUtf8().mid(m_offset);
        QStringList out;
        for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            out.append(line.mid(21)); // after the time stamp
        return out;
    }

private:
    qint64 m_offset = 0;
};

template <typename T>
T await(QFuture<T> future)
{
    // qWaitFor processes events while it polls for up to 15 s, so queued work on this thread can
    // run. A future still unfinished by then ends the run instead of blocking in result().
    if (!QTest::qWaitFor([&] { return future.isFinished(); }, 15000))
        qFatal("future never finished");
    return future.result();
}

// Lists each message's role in the order sent in the request body; a body without messages gives
// an empty list. The tests use its size to count the history sent.
QStringList roles(const QJsonObject &body)
{
    QStringList out;
    for (const QJsonValue &m : body.value(QLatin1String("messages")).toArray())
        out.append(m.toObject().value(QLatin1String("role")).toString());
    return out;
}

// Returns the text of the message at index; in the requests checked here, index 0 holds the system
// instructions.
QString content(const QJsonObject &body, int index)
{
    return body.value(QLatin1String("messages"))
        .toArray()
        .at(index)
        .toObject()
        .value(QLatin1String("content"))
        .toString();
}

} // namespace

class TestAppleFoundationRefiner : public QObject
{
    Q_OBJECT
private:
    // Replaced in each init; cleanup resets m_model before deleting it.
    FakeModelServer *m_server = nullptr;
    // Kept so tests can call availability() and respond() on the same model the refiner uses.
    std::shared_ptr<OpenAICompatibleModel> m_model;

    AppleFoundationRefiner makeRefiner()
    {
        // Uses the short limits above, so a hung server fails after about 0.6 s.
        m_model = std::make_shared<OpenAICompatibleModel>(
            OpenAICompatibleModel::Limits{shortRequestLimit, shortAvailabilityLimit});
        return AppleFoundationRefiner(m_model);
    }

private Q_SLOTS:
    void init()
    {
        m_server = new FakeModelServer(this);
        // Points the model at this test's server; tests that want no endpoint, or one from
        // settings, unset the variable afterwards.
        qputenv("QUILLET_MODEL_URL", m_server->baseUrl().toString().toUtf8());
        qputenv("QUILLET_MODEL_NAME", "fake-model");
    }

    void cleanup()
    {
        // The model goes before the server it was pointed at.
        m_model.reset();
        delete m_server;
        m_server = nullptr;
        qunsetenv("QUILLET_MODEL_URL");
        qunsetenv("QUILLET_MODEL_NAME");
    }

    void goodAnswerIsUsedWithGreedyRequest()
    {
        m_server->handler = FakeModelServer::chat(
            [](const auto &) { return FakeModelServer::chatAnswer(QStringLiteral("  So I went.\n")); });
        AppleFoundationRefiner refiner = makeRefiner();
        const QString input = QStringLiteral("so um I went");
        const RefineResult result = await(refiner.refine(input, QStringLiteral("en-US")));
        QCOMPARE(result.text, QStringLiteral("So I went."));
        // The ratio reported matches RefinerSupport's measure of input against final text.
        QCOMPARE(result.changeRatio, RefinerSupport::changeRatio(input, result.text));

        const QList<FakeModelServer::Request> chats = m_server->chatRequests();
        QCOMPARE(chats.size(), 1);
        const QJsonObject body = chats[0].body;
        QCOMPARE(chats[0].path, QStringLiteral("/v1/chat/completions"));
        QCOMPARE(body.value(QLatin1String("temperature")).toDouble(-1), 0.0);
        QCOMPARE(body.value(QLatin1String("model")).toString(), QStringLiteral("fake-model"));
        // A first cleanup sends no history, only the instructions and the dictation.
        QCOMPARE(roles(body), (QStringList{QStringLiteral("system"), QStringLiteral("user")}));
        QCOMPARE(content(body, 0), AppleFoundationRefiner::cleanupInstructions);
        QCOMPARE(content(body, 1), input);
    }

    // However the server marks the end of its answer, the whole answer is read; one that ends before
    // its declared length is a failure, not a shorter answer.
    void answerEndsAsTheServerMarksIt_data()
    {
        QTest::addColumn<FakeModelServer::Framing>("framing");
        QTest::addColumn<bool>("answered");
        QTest::newRow("declared length") << FakeModelServer::Framing::length << true;
        QTest::newRow("chunks") << FakeModelServer::Framing::chunked << true;
        QTest::newRow("connection's end") << FakeModelServer::Framing::untilClose << true;
        // cut short is the only framing whose answer is refused.
        QTest::newRow("cut short") << FakeModelServer::Framing::cutShort << false;
    }

    void answerEndsAsTheServerMarksIt()
    {
        QFETCH(FakeModelServer::Framing, framing);
        QFETCH(bool, answered);
        const QString answer = QStringLiteral("So I went to the market, and then I went home.");
        m_server->handler = FakeModelServer::chat([answer, framing](const auto &) {
            return FakeModelServer::framed(FakeModelServer::chatAnswer(answer), framing);
        });
        AppleFoundationRefiner refiner = makeRefiner();
        const QString input = QStringLiteral("so um I went to the market, and then I went home");
        LogWatch watch;
        const RefineResult result = await(refiner.refine(input, QString()));
        // A refused answer means the rules' cleanup of the input is returned instead.
        QCOMPARE(result.text, answered ? answer : RuleBasedRefiner::clean(input).text);
        if (!answered)
            QVERIFY2(
                watch.lines().contains(QStringLiteral(
                    "refiner: apple model failed, the model server's answer broke off before its end, using rules")),
                qPrintable(watch.lines().join(QLatin1Char('\n'))));
    }

    // The cleanup conversation carries earlier dictations until its budget is spent, then starts over.
    void conversationKeepsHistoryWithinItsBudget()
    {
        // Answers each request by echoing its last message with every "um " removed, so each
        // answer's length is known; the first answer is the 1497 a's.
        m_server->handler = FakeModelServer::chat([](const FakeModelServer::Request &r) {
            const QJsonArray messages = r.body.value(QLatin1String("messages")).toArray();
            return FakeModelServer::chatAnswer(
                messages.last().toObject().value(QLatin1String("content")).toString().remove(QStringLiteral("um ")));
        });
        AppleFoundationRefiner refiner = makeRefiner();
        LogWatch watch;
        // 1500 + 1497 characters in the first exchange: 2997, within the budget.
        const QString first = QStringLiteral("um ") + QString(1497, QLatin1Char('a'));
        await(refiner.refine(first, QString()));
        const QString second = QStringLiteral("um b");
        await(refiner.refine(second, QString())); // 2997 + 4 + 1 = 3002: the next one starts afresh
        await(refiner.refine(QStringLiteral("um c"), QString()));

        const QList<FakeModelServer::Request> chats = m_server->chatRequests();
        QCOMPARE(chats.size(), 3);
        // Requests 1 and 3 carry no history; only request 2 carries the first exchange, user then
        // assistant, before the new dictation.
        QCOMPARE(roles(chats[0].body).size(), 2);
        QCOMPARE(roles(chats[1].body), (QStringList{QStringLiteral("system"), QStringLiteral("user"),
                                                    QStringLiteral("assistant"), QStringLiteral("user")}));
        // Message 1 of the second request is the first dictation as spoken, not the answer to it.
        QCOMPARE(content(chats[1].body, 1), first);
        QCOMPARE(roles(chats[2].body).size(), 2);
        // Two fresh starts: one for the first dictation, and one for the third after the budget
        // was passed.
        QCOMPARE(watch.lines().count(QStringLiteral("refiner: starting fresh model session")), 2);
    }

    void fallsBackToRules_data()
    {
        // mode picks how the server misbehaves; line is the log line the failure must produce.
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("line");
        QTest::newRow("error status")
            << "status"
            << "refiner: apple model failed, the model server answered with status 500, using rules";
        QTest::newRow("malformed answer")
            << "malformed"
            << "refiner: apple model failed, the model's answer could not be read, using rules";
        QTest::newRow("server never answers the request")
            << "hang"
            << "refiner: apple model failed, the model server did not answer within 0.6 s, using rules";
        // A blank answer is told apart from a failed request: whitespace-only text counts as
        // empty.
        QTest::newRow("blank answer") << "blank"
                                      << "refiner: apple model returned empty, using rules";
        // Twenty Q's share nothing with the input, so the ratio prints as 1.0.
        QTest::newRow("rewritten entirely") << "unrelated"
                                            << "refiner: apple model changed too much (1.0), using rules";
        QTest::newRow("server never answers at all") << "silent"
                                                     << "refiner: apple model unavailable, using rules";
        QTest::newRow("no server") << "closed"
                                   << "refiner: apple model unavailable, using rules";
        QTest::newRow("no endpoint configured") << "unset"
                                                << "refiner: apple model unavailable, using rules";
    }

    void fallsBackToRules()
    {
        QFETCH(QString, mode);
        QFETCH(QString, line);
        // Any mode not named here falls through to the 20-Q answer. Below, silent, closed and
        // unset then replace the handler, the server or the endpoint.
        m_server->handler = FakeModelServer::chat([mode](const auto &) {
            if (mode == QLatin1String("status"))
                return FakeModelServer::status(500);
            if (mode == QLatin1String("malformed"))
                return FakeModelServer::malformed();
            if (mode == QLatin1String("hang"))
                return FakeModelServer::hanging();
            if (mode == QLatin1String("blank"))
                return FakeModelServer::chatAnswer(QStringLiteral(" \n\t "));
            return FakeModelServer::chatAnswer(QString(20, QLatin1Char('Q')));
        });
        if (mode == QLatin1String("silent"))
            m_server->handler = [](const auto &) { return FakeModelServer::hanging(); };
        if (mode == QLatin1String("closed")) {
            // Deleting the server frees its port, and pointing the URL at that port leaves an
            // address where nothing listens. cleanup then deletes a null pointer, which does
            // nothing.
            const quint16 port = m_server->port();
            delete m_server;
            m_server = nullptr;
            qputenv("QUILLET_MODEL_URL", QStringLiteral("http://127.0.0.1:%1/v1").arg(port).toUtf8());
        }
        if (mode == QLatin1String("unset"))
            qunsetenv("QUILLET_MODEL_URL");

        AppleFoundationRefiner refiner = makeRefiner();
        const QString input = QStringLiteral("um so I I went");
        LogWatch watch;
        QElapsedTimer clock;
        clock.start();
        // The clock spans the whole refine: 600 ms + 400 ms + 1500 ms of slack bound it at 2500
        // ms.
        const RefineResult result = await(refiner.refine(input, QString()));
        // Every row compares the whole result, not only its text, with what the rule-based cleaner
        // gives.
        QCOMPARE(result, RuleBasedRefiner::clean(input));
        QVERIFY(watch.lines().contains(line));
        // Neither a hung server nor a silent one holds a dictation longer than the time limits.
        QVERIFY(clock.elapsed() < (shortRequestLimit + shortAvailabilityLimit + 1500ms).count());
    }

    // A failed request drops the conversation: the next one starts afresh without the old history.
    void failureStartsAFreshConversation()
    {
        // Counts requests so that only the second one gets a 503.
        int calls = 0;
        m_server->handler = FakeModelServer::chat([&calls](const auto &) {
            ++calls;
            return calls == 2 ? FakeModelServer::status(503)
                              : FakeModelServer::chatAnswer(QStringLiteral("So I went."));
        });
        AppleFoundationRefiner refiner = makeRefiner();
        LogWatch watch;
        for (int i = 0; i < 3; ++i)
            await(refiner.refine(QStringLiteral("so um I went"), QString()));
        // The first dictation and the one after the failure each start a session: two in all.
        QCOMPARE(watch.lines().count(QStringLiteral("refiner: starting fresh model session")), 2);
        // Request 2 carried the first exchange (4 messages); after it failed, request 3 carries
        // none (2).
        QCOMPARE(roles(m_server->chatRequests().at(1).body).size(), 4);
        QCOMPARE(roles(m_server->chatRequests().at(2).body).size(), 2);
    }

    void changeRatioLimit_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("accepted");
        // The two rows straddle the cleanup limit: a ratio the log prints as 0.6 is refused, and
        // the row named 0.59 is kept.
        QTest::newRow("0.6 is rejected") << QStringLiteral("um yo") << QStringLiteral("ab co") << false;
        QTest::newRow("0.59 is accepted") << QStringLiteral("um ") + QString(97, QLatin1Char('a'))
                                          << QString(59, QLatin1Char('b')) + QString(41, QLatin1Char('a')) << true;
    }

    void changeRatioLimit()
    {
        QFETCH(QString, input);
        QFETCH(QString, answer);
        QFETCH(bool, accepted);
        m_server->handler =
            FakeModelServer::chat([answer](const auto &) { return FakeModelServer::chatAnswer(answer); });
        AppleFoundationRefiner refiner = makeRefiner();
        LogWatch watch;
        const RefineResult result = await(refiner.refine(input, QString()));
        QCOMPARE(result.text, accepted ? answer : RuleBasedRefiner::clean(input).text);
        if (!accepted)
            QVERIFY(watch.lines().contains(QStringLiteral("refiner: apple model changed too much (0.6), using rules")));
    }

    // A broken or hostile server cannot make the client read without end: an answer is cut off once
    // past the size limit, headers included, and the rules answer instead. (What it costs in memory
    // is measured by bench_modelflood.)
    void oversizedAnswersAreRefused_data()
    {
        QTest::addColumn<FakeModelServer::Response>("answer");
        // Four ways to send more than the client will read: a 50 MB body, endless chunks, a body
        // with no declared end, and headers that never finish.
        QTest::newRow("50 MB body") << FakeModelServer::flooding(FakeModelServer::Flood::body, 50 * 1024 * 1024);
        QTest::newRow("chunked body without end") << FakeModelServer::flooding(FakeModelServer::Flood::endlessChunks);
        QTest::newRow("undeclared body without end") << FakeModelServer::flooding(FakeModelServer::Flood::endlessBody);
        QTest::newRow("headers without end") << FakeModelServer::flooding(FakeModelServer::Flood::headers);
    }

    void oversizedAnswersAreRefused()
    {
        QFETCH(FakeModelServer::Response, answer);
        m_server->handler = FakeModelServer::chat([answer](const auto &) { return answer; });
        // A 10 s request limit instead of makeRefiner's 600 ms, so each row must fail on the size
        // cap the log names, 4 MB, not on time.
        m_model = std::make_shared<OpenAICompatibleModel>(OpenAICompatibleModel::Limits{10s, 2s});
        AppleFoundationRefiner refiner(m_model);
        const QString input = QStringLiteral("um so I I went");
        LogWatch watch;
        const RefineResult result = await(refiner.refine(input, QString()));
        QCOMPARE(result, RuleBasedRefiner::clean(input));
        QVERIFY2(watch.lines().contains(QStringLiteral(
                     "refiner: apple model failed, the model server's answer was larger than 4 MB, using rules")),
                 qPrintable(watch.lines().join(QLatin1Char('\n'))));
    }

    void cleanInputSkipsTheModel()
    {
        AppleFoundationRefiner refiner = makeRefiner();
        LogWatch watch;
        // "hello world" has no filler, so the rules alone give "Hello world." and the model is not
        // asked.
        const RefineResult result = await(refiner.refine(QStringLiteral("hello world"), QString()));
        QCOMPARE(result.text, QStringLiteral("Hello world."));
        QCOMPARE(watch.lines(), QStringList{QStringLiteral("refiner: input clean, model skipped")});
        // The server received no request at all.
        QVERIFY(m_server->requests.isEmpty());
    }

    void styleRewriteIsOneOff()
    {
        const QString answer = QStringLiteral("Dear team, see below.");
        m_server->handler =
            FakeModelServer::chat([answer](const auto &) { return FakeModelServer::chatAnswer(answer); });
        AppleFoundationRefiner refiner = makeRefiner();
        const QString instruction = QStringLiteral("Make a list.");
        // The answer shares little with "one two", yet it is kept.
        const RefineResult result = await(refiner.applyStyle(QStringLiteral("one two"), instruction, QString()));
        QCOMPARE(result.text, answer);
        // Any amount of change is allowed for a style.
        QCOMPARE(result.changeRatio, RefinerSupport::changeRatio(QStringLiteral("one two"), answer));
        // A style is not held to maximumChangeRatio, which a cleanup answer this far off would
        // fail.
        QVERIFY(result.changeRatio > AppleFoundationRefiner::maximumChangeRatio);

        const QJsonObject body = m_server->chatRequests().at(0).body;
        QCOMPARE(roles(body), (QStringList{QStringLiteral("system"), QStringLiteral("user")}));
        // The system message is built from the instruction by styleInstructions, whose full
        // wording is pinned below.
        QCOMPARE(content(body, 0), AppleFoundationRefiner::styleInstructions(instruction));
        QCOMPARE(AppleFoundationRefiner::styleInstructions(instruction),
                 QStringLiteral(
                     "You rewrite one dictated message according to a single instruction, always in the speaker's own "
                     "language.\nInstruction: Make a list.\nRespond with the rewritten text only, no explanations, no "
                     "quotation marks."));
        // The cleanup conversation is untouched: the next cleanup starts it, without the style exchange.
        LogWatch watch;
        await(refiner.refine(QStringLiteral("so um yes"), QString()));
        // The style call neither used nor opened the cleanup conversation, so this cleanup starts
        // one and sends 2 messages.
        QVERIFY(watch.lines().contains(QStringLiteral("refiner: starting fresh model session")));
        QCOMPARE(roles(m_server->chatRequests().at(1).body).size(), 2);
    }

    void styleFallsBack_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QStringList>("lines");
        // An empty style answer logs the failure shown, then the clean input goes through the
        // rules without the model.
        QTest::newRow("empty answer")
            << "empty" << QStringLiteral("hello there")
            << QStringList{QStringLiteral("refiner: style failed, the operation was cancelled, standard cleanup"),
                           QStringLiteral("refiner: input clean, model skipped")};
        // After a 500 on the style, the cleanup is tried with the model too, on a fresh session,
        // and fails the same way.
        QTest::newRow("error status")
            << "status" << QStringLiteral("so um yes")
            << QStringList{
                   QStringLiteral("refiner: style failed, the model server answered with status 500, standard cleanup"),
                   QStringLiteral("refiner: starting fresh model session"),
                   QStringLiteral(
                       "refiner: apple model failed, the model server answered with status 500, using rules")};
        QTest::newRow("unavailable, clean input")
            << "unset" << QStringLiteral("hello there")
            << QStringList{QStringLiteral("refiner: style requested but model unavailable, standard cleanup"),
                           QStringLiteral("refiner: input clean, model skipped")};
        // With no endpoint the style is skipped, and filler input then logs the cleanup's own
        // unavailable line.
        QTest::newRow("unavailable, input with filler")
            << "unset" << QStringLiteral("so um yes")
            << QStringList{QStringLiteral("refiner: style requested but model unavailable, standard cleanup"),
                           QStringLiteral("refiner: apple model unavailable, using rules")};
    }

    void styleFallsBack()
    {
        QFETCH(QString, mode);
        QFETCH(QString, input);
        QFETCH(QStringList, lines);
        m_server->handler = FakeModelServer::chat([mode](const auto &) {
            return mode == QLatin1String("status") ? FakeModelServer::status(500)
                                                   : FakeModelServer::chatAnswer(QString());
        });
        if (mode == QLatin1String("unset"))
            qunsetenv("QUILLET_MODEL_URL");
        AppleFoundationRefiner refiner = makeRefiner();
        LogWatch watch;
        const RefineResult result = await(refiner.applyStyle(input, QStringLiteral("Be brief."), QString()));
        // Every fallback ends in the rules' result for the input, and the log holds exactly these
        // lines in this order.
        QCOMPARE(result, RuleBasedRefiner::clean(input));
        QCOMPARE(watch.lines(), lines);
    }

    // A style may make a short dictation much longer, but not pages longer than it was.
    void styleAnswerLengthLimit_data()
    {
        QTest::addColumn<int>("inputLength");
        QTest::addColumn<int>("answerLength");
        QTest::addColumn<bool>("accepted");
        // The rows bracket each bound: input of 10 may grow to 2010 but not 2011, and input of
        // 1000 to 4000 but not 4001. Input of 3000 may shrink to 200.
        QTest::newRow("short input, 2000 longer") << 10 << 2010 << true;
        QTest::newRow("short input, 2001 longer") << 10 << 2011 << false;
        QTest::newRow("long input, four times") << 1000 << 4000 << true;
        QTest::newRow("long input, past four times") << 1000 << 4001 << false;
        QTest::newRow("long input, shorter") << 3000 << 200 << true;
    }

    void styleAnswerLengthLimit()
    {
        QFETCH(int, inputLength);
        QFETCH(int, answerLength);
        QFETCH(bool, accepted);
        // The all-a input and all-b answer share nothing, so only their lengths can decide.
        const QString input = QString(inputLength, QLatin1Char('a'));
        const QString answer = QString(answerLength, QLatin1Char('b'));
        m_server->handler =
            FakeModelServer::chat([answer](const auto &) { return FakeModelServer::chatAnswer(answer); });
        AppleFoundationRefiner refiner = makeRefiner();
        LogWatch watch;
        const RefineResult result = await(refiner.applyStyle(input, QStringLiteral("Be brief."), QString()));
        QCOMPARE(result.text, accepted ? answer : RuleBasedRefiner::clean(input).text);
        // The failure line appears exactly when the answer is refused.
        QCOMPARE(watch.lines().contains(QStringLiteral(
                     "refiner: style failed, the answer was far longer than the dictation, standard cleanup")),
                 !accepted);
    }

    void prewarmLoadsTheModelAndStartsAFreshConversation()
    {
        m_server->handler =
            FakeModelServer::chat([](const auto &) { return FakeModelServer::chatAnswer(QStringLiteral("So yes.")); });
        AppleFoundationRefiner refiner = makeRefiner();
        await(refiner.refine(QStringLiteral("so um yes"), QString()));
        // prewarm is not awaited here; the test polls until the second chat request arrives.
        refiner.prewarm();
        QVERIFY(QTest::qWaitFor([&] { return m_server->chatRequests().size() == 2; }, 5000));
        const QJsonObject warm = m_server->chatRequests().at(1).body;
        // The warm-up asks for a single token, under the cleanup instructions.
        QCOMPARE(warm.value(QLatin1String("max_tokens")).toInt(), 1);
        QCOMPARE(content(warm, 0), AppleFoundationRefiner::cleanupInstructions);
        // The prewarmed conversation is used as it is: no fresh start, no earlier history.
        LogWatch watch;
        await(refiner.refine(QStringLiteral("so um no"), QString()));
        QVERIFY(!watch.lines().contains(QStringLiteral("refiner: starting fresh model session")));
        // The request after prewarm has only instructions and dictation, though a cleanup came
        // before it.
        QCOMPARE(roles(m_server->chatRequests().at(2).body).size(), 2);
    }

    // Dictation text only goes to this machine: any other endpoint is refused before a byte is sent.
    void onlyLoopbackEndpoints_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("logged"); // how a refused address appears in the log; empty when allowed
        QTest::newRow("another machine by address")
            << QStringLiteral("http://192.0.2.10:11434/v1") << QStringLiteral("http://192.0.2.10:11434/v1");
        QTest::newRow("another machine by name")
            << QStringLiteral("HTTP://Example.COM:80/v1/") << QStringLiteral("HTTP://Example.COM:80/v1/");
        QTest::newRow("a name that starts like loopback")
            << QStringLiteral("http://127.0.0.1.example.com/v1") << QStringLiteral("http://127.0.0.1.example.com/v1");
        QTest::newRow("not http") << QStringLiteral("ftp://127.0.0.1/v1") << QStringLiteral("ftp://127.0.0.1/v1");
        QTest::newRow("garbage") << QStringLiteral("::not a url::") << QStringLiteral("::not a url::");
        // The user name and password are left out of the logged URL, while the @ in the query
        // stays.
        QTest::newRow("credentials left out")
            << QStringLiteral("http://me:p@ss@192.0.2.10/v1?a=b@c") << QStringLiteral("http://192.0.2.10/v1?a=b@c");
        // %1 is filled with the fake server's port, so allowed rows reach it.
        QTest::newRow("loopback v4") << QStringLiteral("http://127.0.0.1:%1/v1") << QString();
        // The case of the host name does not matter for localhost.
        QTest::newRow("localhost") << QStringLiteral("http://LocalHost:%1/v1") << QString();
        QTest::newRow("trailing slash") << QStringLiteral("http://127.0.0.1:%1/v1/") << QString();
    }

    void onlyLoopbackEndpoints()
    {
        QFETCH(QString, url);
        QFETCH(QString, logged);
        const bool allowed = logged.isEmpty();
        const QString configured = url.contains(QLatin1String("%1")) ? url.arg(m_server->port()) : url;
        qputenv("QUILLET_MODEL_URL", configured.toUtf8());
        AppleFoundationRefiner refiner = makeRefiner();
        LogWatch watch;
        // availability() is false for a refused endpoint, and endpoint() then returns empty.
        QCOMPARE(await(m_model->availability()), allowed);
        QCOMPARE(OpenAICompatibleModel::endpoint().isEmpty(), !allowed);
        const QStringList lines = watch.lines();
        // An allowed endpoint logs nothing; a refused one logs a single line.
        QCOMPARE(lines.size(), allowed ? 0 : 1);
        if (!allowed) {
            QCOMPARE(lines[0], QStringLiteral("model: refused endpoint ") + logged
                                   + QStringLiteral(", only an http address on this machine (loopback) is used"));
            const LanguageModelReply reply =
                await(m_model->respond(QStringLiteral("x"), {}, QStringLiteral("secret dictation")));
            QVERIFY(!reply.succeeded);
            // respond() on a refused endpoint fails without sending the dictation: the server gets
            // no request.
            QVERIFY(m_server->requests.isEmpty());
            // Refused once, logged once.
            QCOMPARE(watch.lines().size(), 1);
        }
    }

    void endpointFromSettingsWhenNoEnvironment()
    {
        // With both variables gone, the endpoint and model name come from Settings::shared().
        qunsetenv("QUILLET_MODEL_URL");
        qunsetenv("QUILLET_MODEL_NAME");
        Settings::shared().setString(Settings::localModelURL, m_server->baseUrl().toString());
        Settings::shared().setString(Settings::localModelName, QStringLiteral("from-settings"));
        m_server->handler =
            FakeModelServer::chat([](const auto &) { return FakeModelServer::chatAnswer(QStringLiteral("ok")); });
        AppleFoundationRefiner refiner = makeRefiner();
        QVERIFY(await(m_model->availability()));
        const LanguageModelReply reply = await(m_model->respond(QStringLiteral("i"), {}, QStringLiteral("p")));
        QVERIFY(reply.succeeded);
        QCOMPARE(reply.text, QStringLiteral("ok"));
        // The model name sent is the one from settings.
        QCOMPARE(m_server->chatRequests().at(0).body.value(QLatin1String("model")).toString(),
                 QStringLiteral("from-settings"));
        // Settings::shared() outlives the test, so these keys are removed at its end.
        Settings::shared().remove(Settings::localModelURL);
        Settings::shared().remove(Settings::localModelName);
    }
};

QTEST_GUILESS_MAIN(TestAppleFoundationRefiner)
#include "tst_applefoundationrefiner.moc"
