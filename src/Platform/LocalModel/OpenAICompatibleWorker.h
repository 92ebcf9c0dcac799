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
    explicit OpenAICompatibleWorker(QObject *parent = nullptr);
    ~OpenAICompatibleWorker() override;

    /// Called on the worker's thread. `finish` gets the reply (null when it could not be sent), and
    /// whether the time limit ran out.
    void get(const QUrl &url, std::chrono::milliseconds limit,
             std::function<void(QNetworkReply *, bool timedOut)> finish);
    void post(const QUrl &url, const QByteArray &json, std::chrono::milliseconds limit,
              std::function<void(QNetworkReply *, bool timedOut)> finish);

private:
    void track(QNetworkReply *reply, std::chrono::milliseconds limit,
               std::function<void(QNetworkReply *, bool timedOut)> finish);
    QNetworkAccessManager *manager();

    QNetworkAccessManager *m_manager = nullptr;
    QSet<QNetworkReply *> m_inFlight;
};
