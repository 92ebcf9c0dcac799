#include "App/Async/DurableWork.h"

#include <QThreadPool>

namespace DurableWork {

namespace {

QThreadPool &pool()
{
    static QThreadPool instance;
    return instance;
}

} // namespace

void start(std::function<void()> task)
{
    pool().start(std::move(task), -1);
}

void waitForDone()
{
    pool().waitForDone();
}

} // namespace DurableWork
