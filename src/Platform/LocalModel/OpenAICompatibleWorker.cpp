#include "Platform/LocalModel/OpenAICompatibleWorker.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

OpenAICompatibleWorker::OpenAICompatibleWorker(qint64 maxAnswerBytes, QObject *parent)
    : QObject(parent)
    , m_maxAnswerBytes(maxAnswerBytes)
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

void OpenAICompatibleWorker::get(const QUrl &url, std::chrono::milliseconds limit, Finish finish)
{
    track(manager()->get(makeRequest(url)), limit, std::move(finish));
}

void OpenAICompatibleWorker::post(const QUrl &url, const QByteArray &json, std::chrono::milliseconds limit,
                                  Finish finish)
{
    track(manager()->post(makeRequest(url), json), limit, std::move(finish));
}

void OpenAICompatibleWorker::track(QNetworkReply *reply, std::chrono::milliseconds limit, Finish finish)
{
    if (!reply) {
        finish(nullptr, Cut::none);
        return;
    }
    m_inFlight.insert(reply);
    auto cut = std::make_shared<Cut>(Cut::none);
    auto *timer = new QTimer(reply);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, reply, [reply, cut] {
        *cut = Cut::timedOut;
        reply->abort();
    });
    // A broken or hostile server could send without end; the reply would keep all of it.
    const qint64 maxBytes = m_maxAnswerBytes;
    const auto refuseWhenTooLarge = [reply, cut, maxBytes] {
        const QVariant declared = reply->header(QNetworkRequest::ContentLengthHeader);
        if (reply->bytesAvailable() > maxBytes || (declared.isValid() && declared.toLongLong() > maxBytes)) {
            *cut = Cut::tooLarge;
            reply->abort();
        }
    };
    connect(reply, &QNetworkReply::metaDataChanged, reply, refuseWhenTooLarge);
    connect(reply, &QNetworkReply::readyRead, reply, refuseWhenTooLarge);
    connect(reply, &QNetworkReply::finished, this, [this, reply, timer, cut, finish = std::move(finish)] {
        timer->stop();
        m_inFlight.remove(reply);
        finish(reply, *cut);
        reply->deleteLater();
    });
    timer->start(limit);
}
