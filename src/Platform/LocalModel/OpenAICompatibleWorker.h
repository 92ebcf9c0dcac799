#pragma once

#include <QByteArray>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>

class QAbstractSocket;

/// The network side of OpenAICompatibleModel: lives on the model's thread and speaks HTTP/1.1 to
/// the local server, one connection per request. Every request gets a hard time limit and a limit
/// on what the answer may bring; every caller is always answered, also when the worker goes away
/// with requests in flight.
///
/// Only a small part of an answer is read off the socket at a time, and only when this thread has
/// taken the part before: a server that sends faster than this thread reads has to wait, so
/// memory stays bounded however busy the machine is.
class OpenAICompatibleWorker : public QObject
{
    Q_OBJECT
public:
    struct Outcome
    {
        enum class Kind {
            answered,    ///< a whole answer arrived, with `status` and `body`
            unreachable, ///< no connection or no answer; `problem` is the socket's description
            timedOut,    ///< the time limit ran out first
            tooLarge,    ///< the answer passed its size limit
            broken,      ///< not an HTTP answer, or one that broke off; `problem` says how
        };
        Kind kind = Kind::unreachable;
        int status = 0;
        QByteArray body;
        QString problem;
    };
    using Finish = std::function<void(const Outcome &)>;

    /// Every answer larger than `maxAnswerBytes` (all the server sends) fails as soon as that is seen.
    explicit OpenAICompatibleWorker(qint64 maxAnswerBytes, QObject *parent = nullptr);
    ~OpenAICompatibleWorker() override;

    /// Called on the worker's thread; `finish` is called there once, with how the request ended.
    void get(const QUrl &url, std::chrono::milliseconds limit, Finish finish);
    void post(const QUrl &url, const QByteArray &json, std::chrono::milliseconds limit, Finish finish);

private:
    class Exchange;
    void start(const QUrl &url, const QByteArray &head, const QByteArray &body, std::chrono::milliseconds limit,
               Finish finish);

    const qint64 m_maxAnswerBytes;
    QSet<Exchange *> m_inFlight;
};
