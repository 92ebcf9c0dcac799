// The model client over a loopback server that answers wrongly, in the ways a server found on the
// configured port may: the failure it gives is what its callers' log lines carry.

#include "App/Base/AppPaths.h"
#include "App/Base/Log.h"
#include "Platform/LocalModel/OpenAICompatibleModel.h"
#include "Refine/AppleFoundationRefiner.h"
#include "support/FakeModelServer.h"
#include "support/TestSupport.h"

#include <QTest>

using namespace std::chrono_literals;

// Registers the server's response type as a Qt meta-type, which QTest::addColumn and QFETCH need
// in order to carry it through the data table.
Q_DECLARE_METATYPE(FakeModelServer::Response)

namespace {

template <typename T>
T await(QFuture<T> future)
{
    // qWaitFor keeps processing events while it polls, for at most 15 s. A future still unfinished
    // by then stops the whole run with qFatal rather than leaving result() to block.
    if (!QTest::qWaitFor([&] { return future.isFinished(); }, 15000))
        qFatal("future never finished");
    return future.result();
}

} // namespace

class TestOpenAICompatibleModel : public QObject
{
    Q_OBJECT
private:
    // Made anew in init and deleted in cleanup, so each test function starts with its own server,
    // port and record of requests.
    FakeModelServer *m_server = nullptr;

    static std::shared_ptr<OpenAICompatibleModel> model()
    {
        // Long enough for any answer here; a failure that waited for it would name the limit.
        return std::make_shared<OpenAICompatibleModel>(OpenAICompatibleModel::Limits{3s, 2s});
    }

private Q_SLOTS:
    void init()
    {
        m_server = new FakeModelServer(this);
        // The model reads its endpoint and model name from these variables, so every request in
        // the test goes to this test's server.
        qputenv("QUILLET_MODEL_URL", m_server->baseUrl().toString().toUtf8());
        qputenv("QUILLET_MODEL_NAME", "fake-model");
    }

    void cleanup()
    {
        delete m_server;
        m_server = nullptr;
        qunsetenv("QUILLET_MODEL_URL");
        qunsetenv("QUILLET_MODEL_NAME");
    }

    void failureSaysWhatCame_data()
    {
        QTest::addColumn<FakeModelServer::Response>("answer");
        QTest::addColumn<QString>("error");
        // Only two outcomes are expected: an answer that never starts like HTTP, and one that
        // starts as HTTP but stops early.
        const QString notHttp = QStringLiteral("the model server's answer was not HTTP");
        const QString brokeOff = QStringLiteral("the model server's answer broke off before its end");
        QTest::newRow("text without a status line, then the end")
            << FakeModelServer::notHttp("Bad request", true) << notHttp;
        // The kept-open rows must still report not HTTP, not the time limit that waiting for the
        // connection's end would hit.
        QTest::newRow("a page without a status line, connection kept open")
            << FakeModelServer::notHttp("<html><body>busy</body></html>", false) << notHttp;
        QTest::newRow("another program's greeting, connection kept open")
            << FakeModelServer::notHttp("SSH-2.0-OpenSSH_9.2\r\n", false) << notHttp;
        // A status line that is begun but cut off counts as broken off, not as not HTTP.
        QTest::newRow("status line cut short") << FakeModelServer::notHttp("HTTP/1.1 20", true) << brokeOff;
        QTest::newRow("body cut short") << FakeModelServer::framed(
            FakeModelServer::chatAnswer(QStringLiteral("Hello there.")), FakeModelServer::Framing::cutShort)
                                        << brokeOff;
    }

    void failureSaysWhatCame()
    {
        QFETCH(FakeModelServer::Response, answer);
        QFETCH(QString, error);
        // Every chat request in the row gets that row's response.
        m_server->handler = FakeModelServer::chat([answer](const auto &) { return answer; });
        const LanguageModelReply reply = await(model()->respond(QStringLiteral("Be brief."), {}, QStringLiteral("hi")));
        QVERIFY(!reply.succeeded);
        QCOMPARE(reply.error, error);
        // Exactly one request reaches the server: a wrong answer is reported, not retried.
        QCOMPARE(m_server->chatRequests().size(), 1);
    }

    // The refiner's log line keeps its form around the description.
    void refinerLogSaysItWasNotHttp()
    {
        m_server->handler =
            FakeModelServer::chat([](const auto &) { return FakeModelServer::notHttp("Bad request", true); });
        AppleFoundationRefiner refiner(model());
        // Flushes pending log writes before the length is taken as the mark, so only lines from
        // this refine are read after it.
        Log::shared().waitForIdle();
        const qsizetype mark = TestSupport::readText(AppPaths::logFile()).size();
        await(refiner.refine(QStringLiteral("so um I went"), QString()));
        Log::shared().waitForIdle();
        const QString log = TestSupport::readText(AppPaths::logFile()).mid(mark);
        // The expected text includes the newline, so the description must end the log line exactly
        // as shown.
        QVERIFY2(log.contains(QStringLiteral(
                     "refiner: apple model failed, the model server's answer was not HTTP, using rules\n")),
                 qPrintable(log));
    }
};

QTEST_GUILESS_MAIN(TestOpenAICompatibleModel)
#include "tst_openaicompatiblemodel.moc"
