/*
 * Turns language-model calls into HTTP requests to a local OpenAI-compatible server, which run on
 * a thread the object owns. Each public call resolves the endpoint anew, builds the JSON body on
 * the calling thread and queues a lambda onto the worker's thread, where OpenAICompatibleWorker
 * sends the request. The worker's outcome goes through failureOf and fulfils the promise whose
 * future was returned. The worker is used only on its own thread, so every call goes through
 * QMetaObject::invokeMethod, and the destructor deletes the worker there as well.
 */
#include "Platform/LocalModel/OpenAICompatibleModel.h"

#include "App/Async/Promises.h"
#include "App/Base/Log.h"
#include "App/Base/Settings.h"
#include "Platform/LocalModel/OpenAICompatibleWorker.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QThread>

namespace {

QString configured(const char *environment, const char *settingsKey)
{
    // A non-empty environment variable wins; both sources are trimmed, so a value made only of
    // spaces counts as unset.
    const QString fromEnvironment = qEnvironmentVariable(environment).trimmed();
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return Settings::shared().stringValue(settingsKey).trimmed();
}

bool isLoopback(const QString &host)
{
    const QHostAddress address(host);
    // QHostAddress parses only literal addresses, so any host name, which could resolve anywhere,
    // comes out null and is refused.
    return !address.isNull() && address.isLoopback();
}

// The address as the user wrote it, so the log line can be matched to the setting, but with any
// credentials in it left out.
QString asWritten(const QString &text)
{
    const qsizetype scheme = text.indexOf(QLatin1String("://"));
    if (scheme < 0)
        return text;
    const qsizetype start = scheme + 3;
    qsizetype end = start;
    while (end < text.size() && text.at(end) != QLatin1Char('/') && text.at(end) != QLatin1Char('?')
           && text.at(end) != QLatin1Char('#'))
        ++end;
    // The search runs backward from the end of the authority, so the last '@' ends the user info
    // and a password containing '@' is dropped whole.
    const qsizetype at = text.lastIndexOf(QLatin1Char('@'), end - 1);
    return at >= start ? text.left(start) + text.mid(at + 1) : text;
}

void logRefusalOnce(const QString &shown)
{
    static QMutex mutex;
    static QSet<QString> refused;
    // The set lives for the whole process, so each distinct address is logged once however many
    // requests use it.
    QMutexLocker lock(&mutex);
    if (refused.contains(shown))
        return;
    refused.insert(shown);
    Log::shared().append(QStringLiteral("model: refused endpoint ") + shown
                         + QStringLiteral(", only an http address on this machine (loopback) is used"));
}

QUrl joined(const QUrl &base, const QString &path)
{
    QUrl url = base;
    QString basePath = url.path();
    while (basePath.endsWith(QLatin1Char('/')))
        basePath.chop(1);
    url.setPath(basePath + path);
    return url;
}

QString seconds(std::chrono::milliseconds limit)
{
    // 20000 ms gives "20 s" and 2500 ms gives "2.5 s".
    return QString::number(double(limit.count()) / 1000.0, 'g', 6) + QStringLiteral(" s");
}

// Why a request brought no usable answer; empty when it did.
QString failureOf(const OpenAICompatibleWorker::Outcome &outcome, std::chrono::milliseconds limit)
{
    using Kind = OpenAICompatibleWorker::Outcome::Kind;
    switch (outcome.kind) {
    case Kind::answered: break;
    case Kind::unreachable:
        return QStringLiteral("the model server could not be reached (") + outcome.problem + QLatin1Char(')');
    case Kind::timedOut: return QStringLiteral("the model server did not answer within ") + seconds(limit);
    case Kind::tooLarge:
        // answerSizeLimit is 4 MiB, so this message reads "4 MB".
        return QStringLiteral("the model server's answer was larger than ")
               + QString::number(OpenAICompatibleModel::answerSizeLimit / (1024 * 1024)) + QStringLiteral(" MB");
    case Kind::broken: return QStringLiteral("the model server's answer ") + outcome.problem;
    }
    // An answer that did arrive still fails when its status is outside 200 to 299, for example 404
    // or 500.
    if (outcome.status < 200 || outcome.status > 299)
        return QStringLiteral("the model server answered with status ") + QString::number(outcome.status);
    return {};
}

} // namespace

OpenAICompatibleModel::OpenAICompatibleModel()
    : OpenAICompatibleModel(Limits())
{
}

OpenAICompatibleModel::OpenAICompatibleModel(Limits limits)
    : m_limits(limits)
    , m_thread(new QThread)
    , m_worker(new OpenAICompatibleWorker(answerSizeLimit))
{
    m_thread->setObjectName(QStringLiteral("quillet.model"));
    // The worker was created without a parent, which moveToThread requires; from here on it may
    // only be used on m_thread.
    m_worker->moveToThread(m_thread);
    m_thread->start();
}

OpenAICompatibleModel::~OpenAICompatibleModel()
{
    // The worker is deleted on its own thread, answering whatever is still in flight.
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker] { delete worker; }, Qt::BlockingQueuedConnection);
    // This point is reached only after the blocking call above has deleted the worker on the model
    // thread, so this destructor must not run on that thread itself.
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
}

QUrl OpenAICompatibleModel::endpoint()
{
    const QString text = configured("QUILLET_MODEL_URL", Settings::localModelURL);
    if (text.isEmpty())
        return {};
    QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    const bool web = scheme == QLatin1String("http") || scheme == QLatin1String("https");
    if (web && url.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) {
        // The name could be mapped elsewhere; the address cannot.
        url.setHost(QStringLiteral("127.0.0.1"));
    }
    if (!url.isValid() || !web || !isLoopback(url.host())) {
        logRefusalOnce(asWritten(text));
        return {};
    }
    return url;
}

QString OpenAICompatibleModel::modelName()
{
    return configured("QUILLET_MODEL_NAME", Settings::localModelName);
}

QFuture<bool> OpenAICompatibleModel::availability()
{
    auto promise = startedPromise<bool>();
    QFuture<bool> future = promise->future();
    const QUrl base = endpoint();
    // Without an endpoint the future is answered at once with false, and the model thread is never
    // involved.
    if (base.isEmpty()) {
        fulfil(*promise, false);
        return future;
    }
    const std::chrono::milliseconds limit = m_limits.availability;
    // With m_worker as its context object, the lambda runs on the worker's thread; base, limit and
    // promise are captured by value.
    QMetaObject::invokeMethod(m_worker, [worker = m_worker, base, limit, promise] {
        worker->get(joined(base, QStringLiteral("/models")), limit,
                    [promise, limit](const OpenAICompatibleWorker::Outcome &outcome) {
                        fulfil(*promise, failureOf(outcome, limit).isEmpty());
                    });
    });
    return future;
}

QFuture<LanguageModelReply> OpenAICompatibleModel::respond(const QString &instructions,
                                                           const QList<LanguageModelMessage> &history,
                                                           const QString &prompt)
{
    auto promise = startedPromise<LanguageModelReply>();
    QFuture<LanguageModelReply> future = promise->future();
    const QUrl base = endpoint();
    if (base.isEmpty()) {
        fulfil(*promise, LanguageModelReply::failure(QStringLiteral("no local model is configured")));
        return future;
    }

    QJsonArray messages;
    messages.append(
        QJsonObject{{QLatin1String("role"), QLatin1String("system")}, {QLatin1String("content"), instructions}});
    for (const LanguageModelMessage &message : history) {
        // Any role other than user is sent as assistant.
        const QLatin1String role(message.role == LanguageModelMessage::Role::user ? "user" : "assistant");
        messages.append(QJsonObject{{QLatin1String("role"), role}, {QLatin1String("content"), message.content}});
    }
    // The history sits between the system instructions and the new prompt, in its own order.
    messages.append(QJsonObject{{QLatin1String("role"), QLatin1String("user")}, {QLatin1String("content"), prompt}});
    QJsonObject body{
        {QLatin1String("messages"), messages}, {QLatin1String("temperature"), 0}, {QLatin1String("stream"), false}};
    const QString name = modelName();
    // The "model" key is omitted when no name is configured.
    if (!name.isEmpty())
        body.insert(QLatin1String("model"), name);
    const QByteArray json = QJsonDocument(body).toJson(QJsonDocument::Compact);

    const std::chrono::milliseconds limit = m_limits.request;
    QMetaObject::invokeMethod(m_worker, [worker = m_worker, base, json, limit, promise] {
        worker->post(joined(base, QStringLiteral("/chat/completions")), json, limit,
                     [promise, limit](const OpenAICompatibleWorker::Outcome &outcome) {
                         const QString failure = failureOf(outcome, limit);
                         if (!failure.isEmpty()) {
                             fulfil(*promise, LanguageModelReply::failure(failure));
                             return;
                         }
                         const QJsonDocument answer = QJsonDocument::fromJson(outcome.body);
                         // A missing level gives an empty or undefined value instead of an error,
                         // so any missing part ends in the non-string check below.
                         const QJsonValue content = answer.object()
                                                        .value(QLatin1String("choices"))
                                                        .toArray()
                                                        .at(0)
                                                        .toObject()
                                                        .value(QLatin1String("message"))
                                                        .toObject()
                                                        .value(QLatin1String("content"));
                         if (!content.isString()) {
                             fulfil(*promise, LanguageModelReply::failure(
                                                  QStringLiteral("the model's answer could not be read")));
                             return;
                         }
                         fulfil(*promise, LanguageModelReply::answer(content.toString()));
                     });
    });
    return future;
}

void OpenAICompatibleModel::prewarm(const QString &instructions)
{
    const QUrl base = endpoint();
    if (base.isEmpty())
        return;
    // One token is enough to load the model and keep the instructions in the server's prompt cache.
    QJsonObject body{
        {QLatin1String("messages"), QJsonArray{QJsonObject{{QLatin1String("role"), QLatin1String("system")},
                                                           {QLatin1String("content"), instructions}}}},
        {QLatin1String("temperature"), 0},
        {QLatin1String("max_tokens"), 1},
        {QLatin1String("stream"), false}};
    const QString name = modelName();
    if (!name.isEmpty())
        body.insert(QLatin1String("model"), name);
    const QByteArray json = QJsonDocument(body).toJson(QJsonDocument::Compact);
    const std::chrono::milliseconds limit = m_limits.request;
    // Nothing waits on this request, and its outcome is dropped.
    QMetaObject::invokeMethod(m_worker, [worker = m_worker, base, json, limit] {
        worker->post(joined(base, QStringLiteral("/chat/completions")), json, limit,
                     [](const OpenAICompatibleWorker::Outcome &) {});
    });
}
