/*
 * Plays X clipboard parties for tests. A Peer is one X client with its own connection, a hidden
 * 1x1 window and a thread for its events. Without a Behaviour it owns CLIPBOARD and serves fixed
 * contents. With one it owns CLIPBOARD_MANAGER and answers SAVE_TARGETS by reading TARGETS,
 * fetching the data per target or through MULTIPLE, then taking CLIPBOARD itself. convert,
 * readReply and takeProperty do the requesting side, INCR included. waitFor watches a wake pipe so
 * the destructor can end any wait. read and hasOwner are one-shot queries on fresh connections.
 */
#include "support/TestClipboardManager.h"

#include <QElapsedTimer>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <poll.h>
#include <unistd.h>

namespace TestClipboard {

namespace {

// How long an answer may take. An answer that comes ends the wait at once; only a peer that never
// answers reaches this, and a busy machine can take seconds to answer.
constexpr int answerLimitMs = 30'000;

// Interned with only_if_exists False, so every name exists afterwards; data is the property on the
// peer's own window that conversions here are asked into.
struct Atoms
{
    explicit Atoms(Display *display)
        : clipboard(XInternAtom(display, "CLIPBOARD", False))
        , manager(XInternAtom(display, "CLIPBOARD_MANAGER", False))
        , saveTargets(XInternAtom(display, "SAVE_TARGETS", False))
        , targets(XInternAtom(display, "TARGETS", False))
        , multiple(XInternAtom(display, "MULTIPLE", False))
        , timestamp(XInternAtom(display, "TIMESTAMP", False))
        , incr(XInternAtom(display, "INCR", False))
        , atomPair(XInternAtom(display, "ATOM_PAIR", False))
        , utf8(XInternAtom(display, "UTF8_STRING", False))
        , data(XInternAtom(display, "_TEST_CLIPBOARD_DATA", False))
    {
    }
    Atom clipboard, manager, saveTargets, targets, multiple, timestamp, incr, atomPair, utf8, data;
};

struct Property
{
    Atom type = None;
    int format = 0;
    // Xlib hands each format-32 item back as a long, so on a 64-bit system an item takes 8 bytes
    // here, not 4.
    QByteArray bytes; ///< format 32 items as the longs Xlib gives them
};

QString atomName(Display *display, Atom atom)
{
    // An unknown atom gives a null name and so an empty string.
    char *name = XGetAtomName(display, atom);
    const QString text = name ? QString::fromUtf8(name) : QString();
    if (name)
        XFree(name);
    return text;
}

std::vector<long> longsOf(const QByteArray &bytes)
{
    // A trailing partial long is dropped.
    std::vector<long> values(size_t(bytes.size()) / sizeof(long));
    memcpy(values.data(), bytes.constData(), values.size() * sizeof(long));
    return values;
}

Bool matches(Display *, XEvent *event, XPointer match)
{
    // XCheckIfEvent's predicate gets only an XPointer, so the std::function travels as a pointer
    // and is called here.
    return (*reinterpret_cast<const std::function<bool(const XEvent &)> *>(match))(*event) ? True : False;
}

/// Takes the first event `match` picks, leaving the others queued; false after `ms`, or once
/// `stop` (a pipe's reading end, -1 for none) can be read: a peer going gives up its waits.
bool waitFor(Display *display, XEvent *event, const std::function<bool(const XEvent &)> &match, int ms, int stop)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        // XPointer is not const, hence the cast; the function is only called, never changed.
        auto *argument = const_cast<std::function<bool(const XEvent &)> *>(&match);
        // Does not block: it removes a matching event from the queue, and after reading in what
        // the connection has, leaves all others queued for later waits or the event loop.
        if (XCheckIfEvent(display, event, matches, reinterpret_cast<XPointer>(argument)))
            return true;
        const qint64 left = ms - clock.elapsed();
        if (left <= 0)
            return false;
        pollfd watched[2] = {{ConnectionNumber(display), POLLIN, 0}, {stop, POLLIN, 0}};
        // At most 50 ms per round, so the deadline is checked at least that often even while
        // non-matching events keep arriving.
        poll(watched, stop >= 0 ? 2 : 1, int(std::min<qint64>(left, 50)));
        // Nothing ever reads the wake pipe, so once the destructor writes to it, this and every
        // later wait end at once.
        if (watched[1].revents & POLLIN)
            return false;
    }
}

/// The property as it is now, deleted once read; type None when it is not there.
Property takeProperty(Display *display, Window window, Atom property)
{
    Property result;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char *raw = nullptr;
    // Reading with delete True removes the property. In INCR that deletion is what asks the owner
    // for the next piece. A failed call gives a Property of type None.
    if (XGetWindowProperty(display, window, property, 0, 0x1FFFFFFF, True, AnyPropertyType, &result.type,
                           &result.format, &count, &after, &raw)
        != Success)
        return {};
    // count is in items: format 8 takes 1 byte each, 16 takes 2 and 32 takes sizeof(long), so 3
    // format-32 items give 24 bytes on a 64-bit system.
    const int unit = result.format == 32 ? int(sizeof(long)) : result.format / 8;
    if (raw && unit > 0)
        result.bytes = QByteArray(reinterpret_cast<const char *>(raw), int(count) * unit);
    if (raw)
        XFree(raw);
    return result;
}

/// Reads a converted property whole, following INCR; the window must report property changes.
std::optional<Property> readReply(Display *display, Window window, Atom property, const Atoms &atoms, int stop)
{
    Property first = takeProperty(display, window, property);
    // A plain reply is complete as read; a missing property (type None) counts as no answer.
    if (first.type != atoms.incr)
        return first.type == None ? std::nullopt : std::optional<Property>(first);
    // INCR: the first property only announced the transfer, and deleting it has already asked the
    // owner for the first piece.
    Property whole;
    for (;;) {
        XEvent event;
        const bool more = waitFor(
            display, &event,
            [&](const XEvent &e) {
                return e.type == PropertyNotify && e.xproperty.window == window && e.xproperty.atom == property
                       && e.xproperty.state == PropertyNewValue;
            },
            answerLimitMs, stop);
        if (!more)
            return std::nullopt;
        const Property piece = takeProperty(display, window, property);
        if (piece.type == None)
            continue; // an earlier change's notice; the piece is still to come
        whole.type = piece.type;
        whole.format = piece.format;
        // A zero-length piece ends the transfer. type and format come from the last piece, so an
        // empty transfer still returns them.
        if (piece.bytes.isEmpty())
            return whole;
        whole.bytes += piece.bytes;
    }
}

/// Asks the owner of `selection` for `target` into `property` of `window` and reads the answer.
std::optional<Property> convert(Display *display, Window window, const Atoms &atoms, Atom selection, Atom target,
                                Atom property, int stop)
{
    // The owner answers with SelectionNotify, naming the property it filled or None.
    XConvertSelection(display, selection, target, property, window, CurrentTime);
    XFlush(display);
    XEvent event;
    const bool answered = waitFor(
        display, &event,
        [&](const XEvent &e) {
            // Matched on requestor, selection and target, so answers to other requests stay
            // queued.
            return e.type == SelectionNotify && e.xselection.requestor == window && e.xselection.selection == selection
                   && e.xselection.target == target;
        },
        answerLimitMs, stop);
    // A property of None means the owner refused the target.
    if (!answered || event.xselection.property == None)
        return std::nullopt;
    return readReply(display, window, event.xselection.property, atoms, stop);
}

void reply(Display *display, const XSelectionRequestEvent &request, Atom property)
{
    // Zero-initialised, so the fields not set below are zero.
    XEvent event{};
    event.xselection.type = SelectionNotify;
    event.xselection.display = display;
    event.xselection.requestor = request.requestor;
    event.xselection.selection = request.selection;
    event.xselection.target = request.target;
    event.xselection.time = request.time;
    event.xselection.property = property;
    // With an empty event mask, the event goes to the client that created the requestor window.
    XSendEvent(display, request.requestor, False, NoEventMask, &event);
    XFlush(display);
}

} // namespace

/// One X client of the test's own: a connection, a window and a thread answering its events.
class Peer
{
public:
    using Behaviour = TestClipboardManager::Behaviour;

    /// A clipboard manager when `behaviour` is given, otherwise a program that copied `contents`.
    Peer(std::optional<Behaviour> behaviour, const QMap<QString, QByteArray> &contents)
        : m_behaviour(behaviour)
    {
        // This is a connection of the peer's own, so it acts as a separate X client. If opening it
        // or the pipe fails, no thread starts and the peer reports false and zero throughout.
        m_display = XOpenDisplay(nullptr);
        if (!m_display || pipe(m_wake) != 0)
            return;
        m_atoms.emplace(m_display);
        m_window = XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), -10, -10, 1, 1, 0, 0, 0);
        // PropertyChangeMask lets readReply see INCR pieces arrive on this window.
        XSelectInput(m_display, m_window, PropertyChangeMask);
        const Atom selection = m_behaviour ? m_atoms->manager : m_atoms->clipboard;
        for (auto it = contents.constBegin(); it != contents.constEnd(); ++it) {
            const Atom name = XInternAtom(m_display, it.key().toUtf8().constData(), False);
            // Each entry's type is its own target atom, so a UTF8_STRING entry is sent with type
            // UTF8_STRING.
            m_serving.insert(name, {name, it.value()});
        }
        // The manager claims CLIPBOARD_MANAGER and the owner claims CLIPBOARD. Asking the server
        // back shows whether the claim held: that sets m_running for a manager and m_ownsClipboard
        // for an owner.
        XSetSelectionOwner(m_display, selection, m_window, CurrentTime);
        const bool owner = XGetSelectionOwner(m_display, selection) == m_window;
        (m_behaviour ? m_running : m_ownsClipboard) = owner;
        m_thread = std::thread([this] { run(); });
    }

    ~Peer()
    {
        if (m_thread.joinable()) {
            // The flag is set first, then one byte is written to the pipe, so a poll in run() or
            // waitFor returns at once instead of after its timeout.
            m_stopping = true;
            const char stop = 0;
            [[maybe_unused]] const ssize_t written = write(m_wake[1], &stop, 1);
            m_thread.join();
        }
        for (int fd : m_wake) {
            if (fd >= 0)
                close(fd);
        }
        if (m_display) {
            // Destroying the window also ends any selection it still owns.
            XDestroyWindow(m_display, m_window);
            XCloseDisplay(m_display);
        }
    }

    bool isRunning() const { return m_running; }
    bool ownsClipboard() const { return m_ownsClipboard; }
    int saveRequests() const { return m_saveRequests; }
    QStringList offered() const
    {
        // Locked because the thread replaces m_offered in save().
        std::lock_guard lock(m_mutex);
        return m_offered;
    }
    QMap<QString, QByteArray> saved() const
    {
        // Locked because the thread replaces m_saved in save().
        std::lock_guard lock(m_mutex);
        return m_saved;
    }

private:
    struct Served
    {
        Atom type;
        QByteArray data;
    };

    void run()
    {
        while (!m_stopping) {
            // Handles every queued event, then polls; the 200 ms limit bounds how late m_stopping
            // is seen even without a wake.
            while (!m_stopping && XPending(m_display) > 0) {
                XEvent event;
                XNextEvent(m_display, &event);
                handle(event);
            }
            pollfd watched[2] = {{ConnectionNumber(m_display), POLLIN, 0}, {m_wake[0], POLLIN, 0}};
            poll(watched, 2, 200);
        }
    }

    void handle(const XEvent &event)
    {
        // Once another client takes CLIPBOARD, serve() refuses every request.
        if (event.type == SelectionClear && event.xselectionclear.selection == m_atoms->clipboard) {
            m_ownsClipboard = false;
        } else if (event.type == SelectionRequest) {
            const XSelectionRequestEvent &request = event.xselectionrequest;
            // Any other request, including SAVE_TARGETS sent to a plain owner, is refused.
            if (request.selection == m_atoms->clipboard)
                serve(request);
            else if (request.selection == m_atoms->manager && request.target == m_atoms->saveTargets)
                save(request);
            else
                reply(m_display, request, None);
        }
    }

    void serve(const XSelectionRequestEvent &request)
    {
        // A request with property None is answered into a property named after its target.
        const Atom property = request.property == None ? request.target : request.property;
        if (!m_ownsClipboard)
            return reply(m_display, request, None);
        if (request.target == m_atoms->targets) {
            // TARGETS lists itself first, then the served targets in atom order, each as a long,
            // which is how Xlib takes format-32 data.
            std::vector<long> names{long(m_atoms->targets)};
            for (auto it = m_serving.constBegin(); it != m_serving.constEnd(); ++it)
                names.push_back(long(it.key()));
            XChangeProperty(m_display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char *>(names.data()), int(names.size()));
            return reply(m_display, request, property);
        }
        const auto found = m_serving.constFind(request.target);
        if (found == m_serving.constEnd())
            return reply(m_display, request, None);
        // Data always goes as format 8 in a single property; this peer never answers with INCR.
        XChangeProperty(m_display, request.requestor, property, found->type, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char *>(found->data.constData()), int(found->data.size()));
        reply(m_display, request, property);
    }

    void save(const XSelectionRequestEvent &request)
    {
        // Counted before the behaviour is looked at, so refused and unanswered requests count too.
        ++m_saveRequests;
        switch (*m_behaviour) {
        case Behaviour::refuses: return reply(m_display, request, None);
        // No SelectionNotify is sent, so the requester can only time out.
        case Behaviour::neverAnswers: return;
        case Behaviour::keepsAsking:
            // Asks the clipboard for TARGETS every 20 ms without ever answering, until the
            // destructor stops it; after the wake byte, each convert returns at once.
            while (!m_stopping) {
                convert(m_display, m_window, *m_atoms, m_atoms->clipboard, m_atoms->targets, m_atoms->data, m_wake[0]);
                usleep(20000);
            }
            return;
        case Behaviour::saves:
        case Behaviour::savesThroughMultiple: break;
        }
        const std::optional<Property> targets =
            convert(m_display, m_window, *m_atoms, m_atoms->clipboard, m_atoms->targets, m_atoms->data, m_wake[0]);
        // A missing TARGETS answer, or one not of type ATOM, refuses the save.
        if (!targets || targets->type != XA_ATOM)
            return reply(m_display, request, None);
        QStringList offered;
        std::vector<Atom> wanted;
        for (long value : longsOf(targets->bytes)) {
            const Atom target = Atom(value);
            offered.append(atomName(m_display, target));
            // TARGETS, MULTIPLE and TIMESTAMP describe the selection rather than hold content, so
            // they appear in offered but are not fetched.
            if (target != m_atoms->targets && target != m_atoms->multiple && target != m_atoms->timestamp)
                wanted.push_back(target);
        }
        // saves asks for each target in turn, and savesThroughMultiple asks for all of them in one
        // MULTIPLE request.
        QMap<Atom, Served> fetched = *m_behaviour == Behaviour::saves ? fetchEach(wanted) : fetchAtOnce(wanted);
        QMap<QString, QByteArray> saved;
        for (auto it = fetched.constBegin(); it != fetched.constEnd(); ++it)
            saved.insert(atomName(m_display, it.key()), it->data);
        {
            // Published before any reply, so a test that has seen the SAVE_TARGETS answer also
            // sees what was offered and saved, even when the save was refused.
            std::lock_guard lock(m_mutex);
            m_offered = offered;
            m_saved = saved;
        }
        if (fetched.isEmpty())
            return reply(m_display, request, None);
        // The clipboard is the manager's from here, then the program hears that it may go.
        m_serving = fetched;
        XSetSelectionOwner(m_display, m_atoms->clipboard, m_window, CurrentTime);
        // Read back from the server to learn whether the claim held.
        m_ownsClipboard = XGetSelectionOwner(m_display, m_atoms->clipboard) == m_window;
        // A successful save is answered into the request's property, or into one named after the
        // target when the property was None.
        reply(m_display, request, request.property == None ? request.target : request.property);
    }

    QMap<Atom, Served> fetchEach(const std::vector<Atom> &wanted)
    {
        QMap<Atom, Served> fetched;
        for (Atom target : wanted) {
            // One request per target, one after another, each waiting up to the answer limit.
            if (const std::optional<Property> data =
                    convert(m_display, m_window, *m_atoms, m_atoms->clipboard, target, m_atoms->data, m_wake[0]))
                fetched.insert(target, {data->type, data->bytes});
        }
        return fetched;
    }

    QMap<Atom, Served> fetchAtOnce(const std::vector<Atom> &wanted)
    {
        std::vector<long> pairs;
        for (size_t i = 0; i < wanted.size(); ++i) {
            // Each target gets its own property, named by its position, so the answers don't
            // overwrite each other: the first two go to _TEST_CLIPBOARD_PART_0 and
            // _TEST_CLIPBOARD_PART_1.
            const QByteArray name = "_TEST_CLIPBOARD_PART_" + QByteArray::number(qulonglong(i));
            pairs.push_back(long(wanted[i]));
            pairs.push_back(long(XInternAtom(m_display, name.constData(), False)));
        }
        // MULTIPLE reads its list of (target, property) pairs, typed ATOM_PAIR, from the named
        // property on the requesting window.
        XChangeProperty(m_display, m_window, m_atoms->data, m_atoms->atomPair, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char *>(pairs.data()), int(pairs.size()));
        XConvertSelection(m_display, m_atoms->clipboard, m_atoms->multiple, m_atoms->data, m_window, CurrentTime);
        XFlush(m_display);
        XEvent event;
        const bool answered = waitFor(
            m_display, &event,
            [this](const XEvent &e) {
                // Only this window and the target MULTIPLE are matched, not the selection.
                return e.type == SelectionNotify && e.xselection.requestor == m_window
                       && e.xselection.target == m_atoms->multiple;
            },
            answerLimitMs, m_wake[0]);
        QMap<Atom, Served> fetched;
        if (!answered || event.xselection.property == None)
            return fetched;
        // The answer is the pair list as the owner left it; a pair whose target or property is
        // None is skipped below.
        const std::vector<long> answeredPairs = longsOf(takeProperty(m_display, m_window, m_atoms->data).bytes);
        for (size_t i = 0; i + 1 < answeredPairs.size(); i += 2) {
            const Atom target = Atom(answeredPairs[i]);
            const Atom into = Atom(answeredPairs[i + 1]);
            if (target == None || into == None)
                continue;
            // Each part is read as its own property, following INCR if the owner used it.
            if (const std::optional<Property> data = readReply(m_display, m_window, into, *m_atoms, m_wake[0]))
                fetched.insert(target, {data->type, data->bytes});
        }
        return fetched;
    }

    std::optional<Behaviour> m_behaviour;
    Display *m_display = nullptr;
    Window m_window = None;
    std::optional<Atoms> m_atoms;
    int m_wake[2] = {-1, -1};
    std::thread m_thread;
    std::atomic<bool> m_stopping = false;
    std::atomic<bool> m_running = false;
    std::atomic<bool> m_ownsClipboard = false;
    std::atomic<int> m_saveRequests = 0;
    QMap<Atom, Served> m_serving; // the thread's alone once it runs
    // Guards only m_offered and m_saved; the atomics need no lock.
    mutable std::mutex m_mutex;
    QStringList m_offered;
    QMap<QString, QByteArray> m_saved;
};

QByteArray read(const QString &target)
{
    // A fresh connection and window for each call, because a conversion always lands in a property
    // of a requesting window.
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return {};
    const Atoms atoms(display);
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), -10, -10, 1, 1, 0, 0, 0);
    XSelectInput(display, window, PropertyChangeMask);
    const std::optional<Property> data =
        convert(display, window, atoms, atoms.clipboard, XInternAtom(display, target.toUtf8().constData(), False),
                atoms.data, -1);
    XDestroyWindow(display, window);
    XCloseDisplay(display);
    // Empty both when the owner refuses or never answers and when the content is empty.
    return data ? data->bytes : QByteArray();
}

bool hasOwner()
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    // True for any owner, this file's peers included.
    const bool owned = XGetSelectionOwner(display, XInternAtom(display, "CLIPBOARD", False)) != None;
    XCloseDisplay(display);
    return owned;
}

} // namespace TestClipboard

// A manager starts with no contents and serves only what it has saved.
TestClipboardManager::TestClipboardManager(Behaviour behaviour)
    : m_peer(std::make_unique<TestClipboard::Peer>(behaviour, QMap<QString, QByteArray>()))
{
}

TestClipboardManager::~TestClipboardManager() = default;

bool TestClipboardManager::isRunning() const
{
    // These accessors read atomics or copies taken under the mutex, so tests can call them while
    // the peer's thread runs.
    return m_peer->isRunning();
}

int TestClipboardManager::saveRequests() const
{
    return m_peer->saveRequests();
}

QStringList TestClipboardManager::offeredTargets() const
{
    return m_peer->offered();
}

QMap<QString, QByteArray> TestClipboardManager::saved() const
{
    return m_peer->saved();
}

bool TestClipboardManager::ownsClipboard() const
{
    return m_peer->ownsClipboard();
}

// The owner serves contents, keyed by target name, for as long as it keeps CLIPBOARD.
TestClipboardOwner::TestClipboardOwner(const QMap<QString, QByteArray> &contents)
    : m_peer(std::make_unique<TestClipboard::Peer>(std::nullopt, contents))
{
}

TestClipboardOwner::~TestClipboardOwner() = default;

bool TestClipboardOwner::ownsClipboard() const
{
    return m_peer->ownsClipboard();
}
