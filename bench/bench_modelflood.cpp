// The local model client against a loopback server that sends without end: how far the process's
// resident memory climbs above idle before the answer is refused, and how long the refusal takes.
// The server runs on a thread of its own and writes as fast as the socket takes it.
//
//   bench_modelflood [rounds]
//
// Each round asks once for a normal answer of 200 kB, once for an endless chunked answer and once
// for a body without a declared length that never ends. Run it with every core busy to see what a
// slow reading thread lets pile up.

#include "App/Base/FreedMemory.h"
#include "Platform/LocalModel/OpenAICompatibleModel.h"
#include "support/FakeModelServer.h"
#include "support/ResidentMemory.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

struct Kind
{
    const char *name;
    FakeModelServer::Response response;
};

QString lastPrompt(const FakeModelServer::Request &request)
{
    return request.body.value(QLatin1String("messages"))
        .toArray()
        .last()
        .toObject()
        .value(QLatin1String("content"))
        .toString();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const QList<Kind> kinds{
        {"normal answer", FakeModelServer::chatAnswer(QString(200 * 1000, QLatin1Char('a')))},
        {"endless chunks", FakeModelServer::flooding(FakeModelServer::Flood::endlessChunks)},
        {"endless body", FakeModelServer::flooding(FakeModelServer::Flood::endlessBody)},
    };

    QThread serverThread;
    serverThread.start();
    QObject onServerThread;
    onServerThread.moveToThread(&serverThread);
    FakeModelServer *server = nullptr;
    QMetaObject::invokeMethod(
        &onServerThread,
        [&] {
            // Made on its own thread, so that it listens and writes there.
            server = new FakeModelServer;
            server->handler = FakeModelServer::chat([kinds](const FakeModelServer::Request &request) {
                return kinds.value(lastPrompt(request).toInt()).response;
            });
        },
        Qt::BlockingQueuedConnection);
    qputenv("QUILLET_MODEL_URL", server->baseUrl().toString().toUtf8());

    int failures = 0;
    {
        OpenAICompatibleModel model;
        // Connections, threads and buffers made once, before idle is read.
        model.respond(QString(), {}, QStringLiteral("0")).waitForFinished();
        FreedMemory::releaseNow();
        const qint64 idle = ResidentMemory::now();
        std::printf("idle %lld MB, %d rounds\n", idle >> 20, rounds);
        std::printf("%-15s %12s %12s %12s   %s\n", "answer", "peak above", "worst peak", "slowest", "outcome");
        for (qsizetype k = 0; k < kinds.size(); ++k) {
            qint64 worst = 0;
            qint64 slowest = 0;
            QString outcome;
            qint64 last = 0;
            for (int round = 0; round < rounds; ++round) {
                FreedMemory::releaseNow();
                QElapsedTimer clock;
                clock.start();
                qint64 peak = 0;
                LanguageModelReply reply;
                {
                    ResidentMemory memory;
                    reply = model.respond(QString(), {}, QString::number(k)).result();
                    peak = memory.peak();
                }
                last = peak - idle;
                worst = std::max(worst, last);
                slowest = std::max(slowest, clock.elapsed());
                outcome =
                    reply.succeeded ? QStringLiteral("answered, %1 characters").arg(reply.text.size()) : reply.error;
                if (reply.succeeded == (k != 0))
                    ++failures;
            }
            std::printf("%-15s %9.1f MB %9.1f MB %9lld ms   %s\n", kinds[k].name, double(last) / (1 << 20),
                        double(worst) / (1 << 20), static_cast<long long>(slowest), qPrintable(outcome));
        }
    }
    QMetaObject::invokeMethod(
        &onServerThread, [server] { delete server; }, Qt::BlockingQueuedConnection);
    serverThread.quit();
    serverThread.wait();
    return failures == 0 ? 0 : 1;
}
