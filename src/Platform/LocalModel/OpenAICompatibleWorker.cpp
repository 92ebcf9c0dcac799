#include "Platform/LocalModel/OpenAICompatibleWorker.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

OpenAICompatibleWorker::OpenAICompatibleWorker(QObject *parent)
    : QObject(parent)
{
}

OpenAICompatibleWorker::~OpenAICompatibleWorker()
{
    // Aborting finishes each reply at once, which answers its caller.
    const QSet<QNetworkReply *> inFlight = m_inFlight;
    for (QNetworkReply *reply : inFlight)
        reply->abort();
}

QNetworkAccessManager *OpenAICompatibleWorker::manager()
{
    if (!m_manager) {
        // Created on first use, on this thread. Dictation text must not travel through a proxy.
        m_manager = new QNetworkAccessManager(this);
        m_manager->setProxy(QNetworkProxy::NoProxy);
    }
    return m_manager;
}

namespace {

QNetworkRequest makeRequest(const QUrl &url)
{
    QNetworkRequest request(url);
    // A redirect could lead away from this machine.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    return request;
}

} // namespace

void OpenAICompatibleWorker::get(const QUrl &url, std::chrono::milliseconds limit,
                                 std::function<void(QNetworkReply *, bool)> finish)
{
    track(manager()->get(makeRequest(url)), limit, std::move(finish));
}

void OpenAICompatibleWorker::post(const QUrl &url, const QByteArray &json, std::chrono::milliseconds limit,
                                  std::function<void(QNetworkReply *, bool)> finish)
{
    track(manager()->post(makeRequest(url), json), limit, std::move(finish));
}

void OpenAICompatibleWorker::track(QNetworkReply *reply, std::chrono::milliseconds limit,
                                   std::function<void(QNetworkReply *, bool)> finish)
{
    if (!reply) {
        finish(nullptr, false);
        return;
    }
    m_inFlight.insert(reply);
    auto timedOut = std::make_shared<bool>(false);
    auto *timer = new QTimer(reply);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, reply, [reply, timedOut] {
        *timedOut = true;
        reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, timer, timedOut, finish = std::move(finish)] {
        timer->stop();
        m_inFlight.remove(reply);
        finish(reply, *timedOut);
        reply->deleteLater();
    });
    timer->start(limit);
}
