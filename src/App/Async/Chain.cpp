#include "App/Async/Chain.h"

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>

namespace {

struct ChainThread
{
    QThread thread;
    QObject *context = nullptr;
};

QMutex chainMutex;
ChainThread *running = nullptr;

// Runs as the application object goes: the steps still waiting are dropped with their watchers, so
// the futures they promised end cancelled rather than never.
void stopChainThread()
{
    ChainThread *chain = nullptr;
    {
        QMutexLocker lock(&chainMutex);
        chain = std::exchange(running, nullptr);
    }
    if (!chain)
        return;
    chain->thread.quit();
    chain->thread.wait();
    delete chain;
}

} // namespace

QObject *Async::chainContext()
{
    QMutexLocker lock(&chainMutex);
    if (!running) {
        running = new ChainThread;
        running->thread.setObjectName(QStringLiteral("quillet.chain"));
        running->context = new QObject;
        running->context->moveToThread(&running->thread);
        // Deleted on its own thread as the loop ends, and with it every watcher still waiting.
        QObject::connect(&running->thread, &QThread::finished, running->context, &QObject::deleteLater);
        running->thread.start();
        qAddPostRoutine(stopChainThread);
    }
    return running->context;
}
