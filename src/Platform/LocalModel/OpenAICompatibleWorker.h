#pragma once

#include "Platform/LanguageModel.h"

#include <QByteArray>
#include <QObject>
#include <QPromise>
#include <QSet>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;

/// The network side of OpenAICompatibleModel: lives on the model's thread and owns the connection
/// manager. Every request gets a hard time limit; every promise is always finished, also when the
/// worker goes away with requests in flight.
class OpenAICompatibleWorker : public QObject
{
    Q_OBJECT
public:
    /// Why a request was cut short by the worker itself.
    enum class Cut { none, timedOut, tooLarge };
    using Finish = std::function<void(QNetworkReply *, Cut)>;

    /// Every answer whose body is larger than `maxAnswerBytes` is aborted as soon as that is seen.
    explicit OpenAICompatibleWorker(qint64 maxAnswerBytes, QObject *parent = nullptr);
    ~OpenAICompatibleWorker() override;

    /// Called on the worker's thread. `finish` gets the reply (null when it could not be sent), and
    /// whether the time limit ran out or the answer outgrew its limit.
    void get(const QUrl &url, std::chrono::milliseconds limit, Finish finish);
    void post(const QUrl &url, const QByteArray &json, std::chrono::milliseconds limit, Finish finish);

private:
    void track(QNetworkReply *reply, std::chrono::milliseconds limit, Finish finish);
    QNetworkAccessManager *manager();

    const qint64 m_maxAnswerBytes;
    QNetworkAccessManager *m_manager = nullptr;
    QSet<QNetworkReply *> m_inFlight;
};
