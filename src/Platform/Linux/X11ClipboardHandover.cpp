/*
 * Hands clipboard contents to a clipboard manager over a connection of its own. A hidden window
 * takes ownership of CLIPBOARD and writes the list of offered targets into a property. It then
 * asks the CLIPBOARD_MANAGER selection to convert SAVE_TARGETS. While waiting for that answer,
 * Handover serves the manager's requests for TARGETS, TIMESTAMP, MULTIPLE and each stored type.
 * Data too large for one request goes out in INCR pieces, each sent when the requestor deletes the
 * previous one. X11ClipboardHandover opens the display, runs one Handover under an error trap, and
 * closes the display again.
 */
#include "Platform/Linux/X11ClipboardHandover.h"

#include "Platform/Linux/PlatformInfo.h"
#include "Platform/Linux/X11ErrorTrap.h"

#include <QElapsedTimer>
#include <QList>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <optional>
#include <vector>

#include <poll.h>

namespace {

using Outcome = ClipboardHandover::Outcome;

/// One type the clipboard offers, under its X name.
struct Target
{
    // The target atom a requestor asks for, and the property type written in reply; TEXT, for
    // instance, is answered with type UTF8_STRING.
    Atom name;
    Atom type;
    QByteArray data;
};

/// A reply too large for one request, written a piece at a time: each piece once the requestor
/// has deleted the one before, then an empty one to end it.
struct Transfer
{
    // One transfer is identified by requestor window and property together, and sent counts bytes
    // already written.
    Window requestor;
    Atom property;
    Atom type;
    QByteArray data;
    qsizetype sent = 0;
};

class Handover
{
public:
    Handover(Display *display, const ClipboardItem &contents, X11ClipboardHandover::Limits limits);
    ~Handover();
    Handover(const Handover &) = delete;
    Handover &operator=(const Handover &) = delete;

    Outcome run();

private:
    Atom atom(const char *name) const { return XInternAtom(m_display, name, False); }
    void addTarget(Atom name, Atom type, const QByteArray &data);
    bool waitForEvent(const QElapsedTimer &whole, const QElapsedTimer &quiet);
    Time serverTime();
    /// Handles one event; true when it came from the manager's side (a request or its answer).
    bool handle(XEvent &event);
    void serve(const XSelectionRequestEvent &request);
    bool convert(Window requestor, Atom target, Atom property);
    bool convertMultiple(Window requestor, Atom property);
    void send(Window requestor, Atom property, Atom type, const QByteArray &data);
    bool continueTransfer(Window requestor, Atom property);

    Display *m_display;
    const X11ClipboardHandover::Limits m_limits;
    Window m_window = None;
    // The ownership timestamp, reused for the conversion request and for the TIMESTAMP reply.
    Time m_time = CurrentTime;
    // True only between a confirmed ownership and a SelectionClear on CLIPBOARD; requests are
    // served only while it holds.
    bool m_owner = false;
    // Set by the manager's SelectionNotify, which ends the loop in run().
    std::optional<Outcome> m_answer;
    // The largest piece written at once. XMaxRequestSize counts 4-byte units, so a limit of 65535
    // gives 65535*4-256 = 261884 bytes, and never less than 4096.
    qsizetype m_chunk = 0;
    QList<Target> m_targets;
    std::vector<Transfer> m_transfers;

    const Atom m_clipboard;
    const Atom m_manager;
    const Atom m_saveTargets;
    const Atom m_targetsAtom;
    const Atom m_multiple;
    const Atom m_timestamp;
    const Atom m_incr;
    const Atom m_utf8;
    // A property on our own window, used both to obtain the server time and to pass the
    // SAVE_TARGETS list.
    const Atom m_property;
};

Handover::Handover(Display *display, const ClipboardItem &contents, X11ClipboardHandover::Limits limits)
    : m_display(display)
    , m_limits(limits)
    , m_clipboard(atom("CLIPBOARD"))
    , m_manager(atom("CLIPBOARD_MANAGER"))
    , m_saveTargets(atom("SAVE_TARGETS"))
    , m_targetsAtom(atom("TARGETS"))
    , m_multiple(atom("MULTIPLE"))
    , m_timestamp(atom("TIMESTAMP"))
    , m_incr(atom("INCR"))
    , m_utf8(atom("UTF8_STRING"))
    , m_property(atom("_QUILLET_CLIPBOARD_HANDOVER"))
{
    // Pieces no larger than a plain request, which every requestor can take.
    m_chunk = std::max<qsizetype>(4096, qsizetype(XMaxRequestSize(m_display)) * 4 - 256);
    // Every content type is offered under its own name, and text/plain also under the X text
    // names. Because addTarget keeps the first entry for a name, the iteration order decides which
    // data wins when two entries map to the same atom.
    for (auto it = contents.constBegin(); it != contents.constEnd(); ++it) {
        const QString &type = it.key();
        const QByteArray &data = it.value();
        if (type == QLatin1String("text/plain")) {
            // Programs ask for text by the X names; Qt's own reads take the MIME names.
            addTarget(m_utf8, m_utf8, data);
            const Atom utf8Mime = atom("text/plain;charset=utf-8");
            addTarget(utf8Mime, utf8Mime, data);
            addTarget(atom("TEXT"), m_utf8, data);
            const QString text = QString::fromUtf8(data);
            // STRING is Latin-1, so it is offered only when every character is below U+0100:
            // "café" qualifies, while text containing "€" does not.
            if (std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x100; }))
                addTarget(XA_STRING, XA_STRING, text.toLatin1());
        }
        const QByteArray name = type.toUtf8();
        // An empty type name is not interned.
        if (!name.isEmpty())
            addTarget(atom(name.constData()), atom(name.constData()), data);
    }
}

Handover::~Handover()
{
    if (m_window != None)
        XDestroyWindow(m_display, m_window);
}

void Handover::addTarget(Atom name, Atom type, const QByteArray &data)
{
    // The selection's own targets are answered from here, never from the contents.
    if (name == m_targetsAtom || name == m_multiple || name == m_timestamp || name == m_incr || name == m_saveTargets)
        return;
    // A second entry for the same name is dropped, so the first one added stays.
    if (std::any_of(m_targets.cbegin(), m_targets.cend(), [name](const Target &t) { return t.name == name; }))
        return;
    m_targets.append({name, type, data});
}

Outcome Handover::run()
{
    // Can happen even with non-empty contents if every type maps to a reserved name or to an empty
    // one.
    if (m_targets.isEmpty())
        return Outcome::nothingToHand;
    // With no owner of CLIPBOARD_MANAGER, nobody would take the data.
    if (XGetSelectionOwner(m_display, m_manager) == None)
        return Outcome::noManager;

    // An unmapped 1×1 window serves only as the selection owner and the event target; its property
    // events supply the server time.
    m_window = XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), -10, -10, 1, 1, 0, 0, 0);
    XSelectInput(m_display, m_window, PropertyChangeMask);
    m_time = serverTime();
    XSetSelectionOwner(m_display, m_clipboard, m_window, m_time);
    // Setting the owner can silently fail, so ownership is read back before anything is served.
    if (XGetSelectionOwner(m_display, m_clipboard) != m_window)
        return Outcome::refused;
    m_owner = true;

    // The types to keep: all of ours.
    std::vector<long> names;
    for (const Target &target : std::as_const(m_targets))
        names.push_back(long(target.name));
    // Xlib takes format-32 data as an array of long, which is why the atoms are stored in longs.
    XChangeProperty(m_display, m_window, m_property, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(names.data()), int(names.size()));
    // The manager answers by requesting each listed target from us, then sends a SelectionNotify
    // to our window.
    XConvertSelection(m_display, m_manager, m_saveTargets, m_property, m_window, m_time);
    XFlush(m_display);

    QElapsedTimer whole;
    whole.start();
    QElapsedTimer quiet;
    quiet.start();
    // The silence timer restarts only when handle() reports manager-side activity; a
    // SelectionClear or an unrelated event does not extend the wait.
    while (!m_answer) {
        if (!waitForEvent(whole, quiet))
            return Outcome::noAnswer;
        XEvent event;
        XNextEvent(m_display, &event);
        if (handle(event))
            quiet.restart();
    }
    return *m_answer;
}

bool Handover::waitForEvent(const QElapsedTimer &whole, const QElapsedTimer &quiet)
{
    for (;;) {
        if (XPending(m_display) > 0)
            return true;
        // The wait is whichever limit runs out first: with 200 of 500 silence ms used and 2900 of
        // 3000 overall ms used, left is 100.
        const qint64 left = std::min(m_limits.silenceMs - quiet.elapsed(), m_limits.wholeMs - whole.elapsed());
        if (left <= 0)
            return false;
        pollfd socket{ConnectionNumber(m_display), POLLIN, 0};
        // The poll result is ignored; the loop rechecks pending events and both timers on every
        // pass.
        poll(&socket, 1, int(left));
    }
}

Time Handover::serverTime()
{
    // The server stamps a property change with its own time, which a selection owner should use
    // rather than CurrentTime. It answers at once; the event is on our own window.
    XChangeProperty(m_display, m_window, m_property, XA_ATOM, 32, PropModeAppend, nullptr, 0);
    XEvent event;
    XWindowEvent(m_display, m_window, PropertyChangeMask, &event);
    return event.xproperty.time;
}

bool Handover::handle(XEvent &event)
{
    switch (event.type) {
    case SelectionRequest: serve(event.xselectionrequest); return true;
    case PropertyNotify:
        // Only a delete matters, because a requestor deletes a piece to ask for the next one.
        return event.xproperty.state == PropertyDelete
               && continueTransfer(event.xproperty.window, event.xproperty.atom);
    case SelectionClear:
        // Someone copied meanwhile (or the manager took over): their clipboard, not ours.
        if (event.xselectionclear.selection == m_clipboard)
            m_owner = false;
        return false;
    case SelectionNotify:
        if (event.xselection.selection != m_manager || event.xselection.target != m_saveTargets)
            return false;
        // A None property in the manager's reply means it did not save the targets.
        m_answer = event.xselection.property == None ? Outcome::refused : Outcome::handedOver;
        return true;
    default: return false;
    }
}

void Handover::serve(const XSelectionRequestEvent &request)
{
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.display = m_display;
    reply.xselection.requestor = request.requestor;
    reply.xselection.selection = request.selection;
    reply.xselection.target = request.target;
    reply.xselection.time = request.time;
    // None is the refusal; it is replaced only when a conversion succeeds.
    reply.xselection.property = None;
    // A requestor of the old kind names no property: the target stands for it.
    const Atom property = request.property == None ? request.target : request.property;
    // Requests for another selection, or arriving after ownership was lost, are answered with the
    // refusal.
    if (m_owner && request.selection == m_clipboard && request.owner == m_window) {
        // MULTIPLE needs a property holding its pairs, so a request naming none is refused.
        const bool converted = request.target == m_multiple
                                   ? request.property != None && convertMultiple(request.requestor, property)
                                   : convert(request.requestor, request.target, property);
        if (converted)
            reply.xselection.property = property;
    }
    // A reply goes out even on refusal, so the requestor is not left waiting.
    XSendEvent(m_display, request.requestor, False, NoEventMask, &reply);
    XFlush(m_display);
}

bool Handover::convert(Window requestor, Atom target, Atom property)
{
    if (target == m_targetsAtom) {
        // TARGETS lists the three answered here plus each stored target; SAVE_TARGETS and INCR are
        // left out.
        std::vector<long> names{long(m_targetsAtom), long(m_multiple), long(m_timestamp)};
        for (const Target &t : std::as_const(m_targets))
            names.push_back(long(t.name));
        XChangeProperty(m_display, requestor, property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char *>(names.data()), int(names.size()));
        return true;
    }
    if (target == m_timestamp) {
        const long time = long(m_time);
        XChangeProperty(m_display, requestor, property, XA_INTEGER, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char *>(&time), 1);
        return true;
    }
    for (const Target &t : std::as_const(m_targets)) {
        if (t.name == target) {
            send(requestor, property, t.type, t.data);
            return true;
        }
    }
    return false;
}

bool Handover::convertMultiple(Window requestor, Atom property)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char *raw = nullptr;
    // Reads the requestor's whole pair list, of any type, without deleting it.
    if (XGetWindowProperty(m_display, requestor, property, 0, 0x1FFFFFFF, False, AnyPropertyType, &type, &format,
                           &count, &after, &raw)
            != Success
        || !raw) {
        return false;
    }
    std::vector<long> pairs;
    if (format == 32) {
        const auto *values = reinterpret_cast<const long *>(raw);
        // A trailing odd atom is dropped: 5 values give 4, that is 2 pairs. Any format other than
        // 32 leaves the list empty and the request fails.
        pairs.assign(values, values + (count & ~1UL));
    }
    XFree(raw);
    if (pairs.empty())
        return false;
    // Each pair is converted in place; a failed pair or a nested MULTIPLE has its property set to
    // None.
    for (size_t i = 0; i < pairs.size(); i += 2) {
        const Atom target = Atom(pairs[i]);
        const Atom into = Atom(pairs[i + 1]);
        // A pair that could not be converted says so with no property.
        if (into == None || target == m_multiple || !convert(requestor, target, into))
            pairs[i + 1] = long(None);
    }
    // The list is written back with the type it arrived with, so the requestor sees which pairs
    // succeeded.
    XChangeProperty(m_display, requestor, property, type, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(pairs.data()), int(pairs.size()));
    return true;
}

void Handover::send(Window requestor, Atom property, Atom type, const QByteArray &data)
{
    // Data up to one chunk is written at once, with format 8.
    if (data.size() <= m_chunk) {
        XChangeProperty(m_display, requestor, property, type, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char *>(data.constData()), int(data.size()));
        return;
    }
    // Watch the requestor's window before the first delete can come.
    XSelectInput(m_display, requestor, PropertyChangeMask);
    const long size = long(data.size());
    // The INCR property carries the total byte count; the first piece follows once the requestor
    // deletes it.
    XChangeProperty(m_display, requestor, property, m_incr, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(&size), 1);
    m_transfers.push_back({requestor, property, type, data});
}

bool Handover::continueTransfer(Window requestor, Atom property)
{
    // A delete on any other window or property is not ours to continue, so it returns false and
    // does not reset the silence timer.
    const auto transfer = std::find_if(m_transfers.begin(), m_transfers.end(), [&](const Transfer &t) {
        return t.requestor == requestor && t.property == property;
    });
    if (transfer == m_transfers.end())
        return false;
    // Pieces run until the data is used up, then one more delete gives a zero-length piece that
    // ends the transfer. With 600000 bytes and 261884-byte chunks, the pieces are 261884, 261884,
    // 76232 and then 0.
    const qsizetype piece = std::min(m_chunk, transfer->data.size() - transfer->sent);
    XChangeProperty(m_display, requestor, property, transfer->type, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(transfer->data.constData() + transfer->sent), int(piece));
    transfer->sent += piece;
    if (piece == 0) {
        m_transfers.erase(transfer);
        const bool stillSending = std::any_of(m_transfers.cbegin(), m_transfers.cend(),
                                              [requestor](const Transfer &t) { return t.requestor == requestor; });
        // The requestor's window stays watched while any transfer to it remains.
        if (!stillSending)
            XSelectInput(m_display, requestor, NoEventMask);
    }
    XFlush(m_display);
    return true;
}

} // namespace

X11ClipboardHandover::X11ClipboardHandover()
    : X11ClipboardHandover(Limits{silenceLimitMs, wholeLimitMs})
{
}

X11ClipboardHandover::X11ClipboardHandover(Limits limits)
    : m_limits(limits)
{
}

ClipboardHandover::Outcome X11ClipboardHandover::handOver(const ClipboardItem &contents)
{
    // Empty contents are refused before any display is opened.
    if (contents.isEmpty())
        return Outcome::nothingToHand;
    if (!PlatformInfo::hasX11Display())
        return Outcome::unavailable;
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return Outcome::unavailable;
    // The inner scope destroys the Handover, and with it its window, and ends the trap while the
    // display is still open.
    Outcome outcome;
    {
        // The manager's windows can go while we write to them; that ends their transfer, not us.
        X11ErrorTrap trap(display);
        Handover handover(display, contents, m_limits);
        outcome = handover.run();
    }
    XCloseDisplay(display);
    return outcome;
}
