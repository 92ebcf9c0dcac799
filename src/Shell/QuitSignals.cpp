#include "Shell/QuitSignals.h"

#include "App/Async/DurableWork.h"
#include "App/Base/Log.h"

#include <QMetaObject>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <iterator>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int handled[] = {SIGTERM, SIGINT, SIGHUP};
// What the watcher reads to stop; no signal has the number 0.
constexpr char stopWatching = 0;
// How long a quit that cannot wait still waits for a dictation being stored (one takes a few
// milliseconds; the store may wait a moment for a lock).
constexpr int storingLimitMs = 3000;

// A handler may only do what is safe in a signal: it writes the signal's number down a pipe, and
// a thread of its own reads it there. Not the event loop: a second signal must be heard while
// the GUI thread waits for work to finish.
int g_pipe[2] = {-1, -1};

void onSignal(int number)
{
    const int saved = errno;
    const char byte = char(number);
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

// How the process ends, settled once: the quit's own end (normalEnd) or a quit asked again (its
// signal's number). Both wait for the same dictation being stored; once it is, they must not race
// to end the process two ways.
constexpr int undecided = 0;
constexpr int normalEnd = -1;
std::atomic<int> g_ending = undecided;

bool decideEnding(int how)
{
    int expected = undecided;
    return g_ending.compare_exchange_strong(expected, how) || expected == how;
}

// What each signal did before the first QuitSignals took it over, put back when it goes.
struct sigaction g_before[std::size(handled)];
bool g_taken[std::size(handled)] = {};

/// Takes `number` over, unless it was ignored from the start: `nohup quillet` and `quillet &`
/// from a script ask for Quillet to outlive the terminal, and a daemon leaves such signals as
/// they came. SIGTERM is the logout's and the user's own quit: always taken.
void install(std::size_t index)
{
    const int number = handled[index];
    struct sigaction before = {};
    ::sigaction(number, nullptr, &before);
    if (number != SIGTERM && before.sa_handler == SIG_IGN)
        return;
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(number, &action, nullptr);
    if (!g_taken[index]) {
        g_before[index] = before;
        g_taken[index] = true;
    }
}

} // namespace

QuitSignals::QuitSignals(QObject *parent)
    : QObject(parent)
{
    if (g_pipe[0] < 0) {
        if (::pipe2(g_pipe, O_CLOEXEC) != 0)
            return; // the signals keep their default: they end the process at once
        // The handler never blocks, even on a full pipe; the watcher waits for bytes.
        ::fcntl(g_pipe[1], F_SETFL, ::fcntl(g_pipe[1], F_GETFL) | O_NONBLOCK);
    }
    m_watcher = std::thread([this] { watch(); });
    for (std::size_t i = 0; i < std::size(handled); ++i)
        install(i);
}

QuitSignals::~QuitSignals()
{
    for (std::size_t i = 0; i < std::size(handled); ++i) {
        if (g_taken[i]) {
            ::sigaction(handled[i], &g_before[i], nullptr);
            g_taken[i] = false;
        }
    }
    if (m_watcher.joinable()) {
        [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &stopWatching, 1);
        m_watcher.join();
    }
}

QString QuitSignals::nameOf(int number)
{
    switch (number) {
    case SIGINT: return QStringLiteral("SIGINT");
    case SIGHUP: return QStringLiteral("SIGHUP");
    default: return QStringLiteral("SIGTERM");
    }
}

bool QuitSignals::mayEndNormally()
{
    return decideEnding(normalEnd);
}

void QuitSignals::watch()
{
    bool quitting = false;
    for (;;) {
        char byte = 0;
        const ssize_t n = ::read(g_pipe[0], &byte, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n != 1 || byte == stopWatching)
            return;
        const int number = byte;
        if (!quitting) {
            quitting = true;
            QMetaObject::invokeMethod(
                this, [this, number] { Q_EMIT received(nameOf(number)); }, Qt::QueuedConnection);
            continue;
        }
        if (!decideEnding(number))
            return; // the quit has ended its work already, and the process with it
        Log::shared().append(QStringLiteral("app: ") + nameOf(number)
                             + QStringLiteral(" received again, quitting at once"));
        DurableWork::abandon();
        // A logout sends SIGHUP right after SIGTERM: a dictation being stored still gets the
        // moment it needs, a backup does not.
        if (!DurableWork::waitForStoring(storingLimitMs))
            Log::shared().append(QStringLiteral("app: a dictation was still being stored"));
        Log::shared().waitForIdle();
        // Ended by the signal itself, as it would have ended a process that never caught it.
        std::signal(number, SIG_DFL);
        ::raise(number);
        ::_exit(128 + number);
    }
}
