#include "App/Base/SingleInstance.h"

#include "App/Base/Log.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QTimer>

#include <utility>

namespace {

// Each message is one line of compact JSON. Anything longer than this is not ours.
constexpr qint64 maxLine = 4096;
constexpr int answerWaitMs = 3000;

QByteArray line(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

} // namespace

SingleInstance::SingleInstance(QString socketPath, QString executable, QString version, QObject *parent)
    : QObject(parent)
    , m_socketPath(std::move(socketPath))
    , m_executable(std::move(executable))
    , m_version(std::move(version))
{
}

SingleInstance::~SingleInstance()
{
    release();
}

QString SingleInstance::defaultSocketPath()
{
    // The runtime folder is private to the user (mode 0700), so only the user's own processes meet here.
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    return QDir(dir).filePath(QStringLiteral("quillet-instance"));
}

SingleInstance::Outcome SingleInstance::claim(bool forceTakeOver)
{
    // Told once, however the wait so far was spent: on the lock, the greeting or the answer.
    m_lateTold = false;
    QTimer late;
    late.setSingleShot(true);
    connect(&late, &QTimer::timeout, this, [this] {
        if (!std::exchange(m_lateTold, true))
            Q_EMIT answerLate();
    });
    late.start(answerWaitMs);
    const auto stopped = [] {
        Log::shared().append(QStringLiteral("app: stopped waiting for the running Quillet"));
        return Outcome::Stopped;
    };

    // Two copies started at the same moment must not both decide that nobody runs. A lock we
    // cannot take still lets us go on rather than hang the start.
    QLockFile lock(m_socketPath + QStringLiteral(".lock"));
    lock.setStaleLockTime(10000);
    const QDeadlineTimer lockLimit(5000);
    while (!m_stopped && !lock.tryLock(50) && !lockLimit.hasExpired())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (m_stopped)
        return stopped();

    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
    if (socket.waitForConnected(1000)) {
        const QJsonObject hello = readLine(socket, [] {
            Log::shared().append(QStringLiteral("app: another Quillet is starting, waiting for it to answer"));
        });
        if (m_stopped)
            return stopped();
        const qint64 otherPid = hello.value(QStringLiteral("pid")).toInteger();
        const auto waiting = [otherPid] {
            Log::shared().append(QStringLiteral("app: waiting for the running Quillet (pid ")
                                 + QString::number(otherPid) + QStringLiteral(") to answer"));
        };
        const bool sameBuild = hello.value(QStringLiteral("executable")).toString() == m_executable
                               && hello.value(QStringLiteral("version")).toString() == m_version;
        if (otherPid > 0) {
            QJsonObject request{{QStringLiteral("pid"), QCoreApplication::applicationPid()}};
            if (sameBuild && !forceTakeOver) {
                request.insert(QStringLiteral("command"), QStringLiteral("reopen"));
                socket.write(line(request));
                socket.flush();
                const bool handedOff = readLine(socket, waiting).value(QStringLiteral("ok")).toBool();
                if (m_stopped)
                    return stopped();
                if (handedOff)
                    return Outcome::HandedOff;
                Log::shared().append(QStringLiteral("app: the running Quillet (pid ") + QString::number(otherPid)
                                     + QStringLiteral(") went away without an answer; starting"));
            } else {
                Log::shared().append(QStringLiteral("app: asking duplicate Quillet (pid ") + QString::number(otherPid)
                                     + QStringLiteral(") to quit"));
                request.insert(QStringLiteral("command"), QStringLiteral("quit"));
                socket.write(line(request));
                socket.flush();
                // The other copy lets go of the socket before it answers, so the name is free after this.
                readLine(socket, waiting);
                if (m_stopped)
                    return stopped();
            }
        }
    }
    socket.abort();
    // Nobody answers at this path (any more): a file left behind by a crashed copy is removed.
    QLocalServer::removeServer(m_socketPath);
    if (!listen())
        Log::shared().append(QStringLiteral("app: cannot listen for other starts, ") + m_server->errorString());
    return Outcome::Primary;
}

void SingleInstance::stopWaiting()
{
    m_stopped = true;
    if (m_waiting)
        m_waiting->quit();
}

QJsonObject SingleInstance::readLine(QLocalSocket &socket, const std::function<void()> &slow)
{
    // However long the running copy takes: it may be busy opening its history (a mend takes
    // seconds, more on a slow disk or a loaded machine), and a copy that took it for gone would
    // open that history beside it. Only a copy that went away, or a quit, ends the wait.
    const auto settled = [this, &socket] {
        return m_stopped || socket.canReadLine() || socket.bytesAvailable() > maxLine
               || socket.state() != QLocalSocket::ConnectedState;
    };
    if (!settled()) {
        QEventLoop loop;
        const auto check = [&loop, &settled] {
            if (settled())
                loop.quit();
        };
        connect(&socket, &QLocalSocket::readyRead, &loop, check);
        connect(&socket, &QLocalSocket::disconnected, &loop, check);
        connect(&socket, &QLocalSocket::errorOccurred, &loop, check);
        QTimer usual;
        usual.setSingleShot(true);
        connect(&usual, &QTimer::timeout, &loop, slow);
        usual.start(answerWaitMs);
        m_waiting = &loop;
        while (!settled())
            loop.exec(QEventLoop::ExcludeUserInputEvents);
        m_waiting = nullptr;
    }
    if (m_stopped || !socket.canReadLine())
        return {};
    return QJsonDocument::fromJson(socket.readLine(maxLine)).object();
}

bool SingleInstance::listen()
{
    if (!m_server) {
        m_server = new QLocalServer(this);
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
        connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::onNewConnection);
    }
    return m_server->listen(m_socketPath);
}

void SingleInstance::release()
{
    if (m_server && m_server->isListening())
        m_server->close(); // also removes the socket file
}

void SingleInstance::onNewConnection()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { onRequest(socket); });
        // A peer that says nothing is dropped after a while; one whose request waits (this copy was
        // busy) is answered first.
        QTimer::singleShot(answerWaitMs * 2, socket, [this, socket] {
            if (socket->canReadLine())
                onRequest(socket);
            else
                socket->abort();
        });
        socket->write(line({{QStringLiteral("pid"), QCoreApplication::applicationPid()},
                            {QStringLiteral("executable"), m_executable},
                            {QStringLiteral("version"), m_version}}));
        socket->flush();
    }
}

void SingleInstance::onRequest(QLocalSocket *socket)
{
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > maxLine)
            socket->abort();
        return;
    }
    const QJsonObject request = QJsonDocument::fromJson(socket->readLine(maxLine)).object();
    const QString command = request.value(QStringLiteral("command")).toString();
    const qint64 pid = request.value(QStringLiteral("pid")).toInteger();
    if (command == QLatin1String("reopen")) {
        socket->write(line({{QStringLiteral("ok"), true}}));
        socket->flush();
        Q_EMIT reopenRequested();
    } else if (command == QLatin1String("quit")) {
        release();
        socket->write(line({{QStringLiteral("ok"), true}}));
        socket->waitForBytesWritten(1000);
        Q_EMIT quitRequested(pid);
    } else {
        socket->abort();
    }
}
