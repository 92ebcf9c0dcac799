#include "Platform/Linux/X11AppCatalog.h"

#include "Platform/Linux/PlatformInfo.h"
#include "Platform/Linux/X11ErrorTrap.h"

#include <QFile>
#include <QMap>
#include <QSet>
#include <QTextBoundaryFinder>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// Properties are read with a bound so a program cannot make us copy megabytes.
constexpr long maxPropertyLongs = 16 * 1024;
constexpr int maxTitleLength = 4096;
constexpr int maxClassLength = 255;

struct Property
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned char *data = nullptr;
    ~Property()
    {
        if (data)
            XFree(data);
    }
    bool valid() const { return data && type != None; }
};

bool readProperty(Display *display, Window window, Atom property, Atom requested, Property *out)
{
    unsigned long after = 0;
    const int status = XGetWindowProperty(display, window, property, 0, maxPropertyLongs, False, requested, &out->type,
                                          &out->format, &out->count, &after, &out->data);
    return status == Success && out->valid();
}

// The bytes up to the last complete UTF-8 sequence: a property read with a bound can stop
// inside one. Anything else invalid is left to the decoder.
QByteArray withoutUnfinishedSequence(const QByteArray &bytes)
{
    qsizetype start = bytes.size();
    // A sequence is at most four bytes: step back over continuation bytes to its lead byte.
    while (start > 0 && bytes.size() - start < 4 && (uchar(bytes.at(start - 1)) & 0xC0) == 0x80)
        --start;
    if (start == 0)
        return bytes;
    const uchar lead = uchar(bytes.at(start - 1));
    const qsizetype length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    const qsizetype present = bytes.size() - (start - 1);
    return lead >= 0xC0 && present < length ? bytes.left(start - 1) : bytes;
}

} // namespace

QString X11AppCatalog::clientText(const QByteArray &bytes, int maxLength)
{
    QString text = QString::fromUtf8(withoutUnfinishedSequence(bytes));
    text.removeIf([](QChar c) { return c.category() == QChar::Other_Control; });
    if (text.size() <= maxLength)
        return text;
    // A cut inside a character would store half an emoji, shown as a replacement character.
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text);
    characters.setPosition(maxLength);
    qsizetype cut = characters.isAtBoundary() ? maxLength : characters.toPreviousBoundary();
    if (cut <= 0) {
        // One character longer than the whole limit (a pile of combining marks): cut between
        // code points instead.
        cut = maxLength;
        if (cut > 0 && text.at(cut).isLowSurrogate())
            --cut;
    }
    text.truncate(cut);
    return text;
}

namespace {

Atom atom(Display *display, const char *name)
{
    return XInternAtom(display, name, False);
}

} // namespace

X11AppCatalog::X11AppCatalog() = default;

X11AppCatalog::X11AppCatalog(const QStringList &dataDirs)
    : m_index(dataDirs)
{
}

X11AppCatalog::~X11AppCatalog()
{
    if (m_display)
        XCloseDisplay(m_display);
}

bool X11AppCatalog::open()
{
    if (m_display)
        return true;
    if (m_tried || !PlatformInfo::hasX11Display())
        return false;
    m_tried = true;
    m_display = XOpenDisplay(nullptr);
    return m_display != nullptr;
}

unsigned long X11AppCatalog::activeWindow()
{
    const Window root = DefaultRootWindow(m_display);
    Property active;
    if (readProperty(m_display, root, atom(m_display, "_NET_ACTIVE_WINDOW"), XA_WINDOW, &active) && active.format == 32
        && active.count >= 1) {
        const Window w = reinterpret_cast<const unsigned long *>(active.data)[0];
        if (w != None)
            return w;
    }
    // Without an EWMH window manager, the window holding the X input focus is the front one.
    Window focus = None;
    int revert = 0;
    XGetInputFocus(m_display, &focus, &revert);
    if (focus == None || focus == PointerRoot || focus == root)
        return None;
    return clientWithClass(focus);
}

unsigned long X11AppCatalog::clientWithClass(unsigned long window)
{
    // The focus may sit on a child of the application's top-level window: walk up to the window
    // that carries WM_CLASS.
    Window w = window;
    for (int depth = 0; depth < 32 && w != None; ++depth) {
        Property cls;
        if (readProperty(m_display, w, XA_WM_CLASS, XA_STRING, &cls))
            return w;
        Window root = None, parent = None;
        Window *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(m_display, w, &root, &parent, &children, &count))
            return window;
        if (children)
            XFree(children);
        if (parent == root)
            return w;
        w = parent;
    }
    return window;
}

std::optional<QString> X11AppCatalog::windowTitle(unsigned long window)
{
    Property name;
    if (readProperty(m_display, window, atom(m_display, "_NET_WM_NAME"), atom(m_display, "UTF8_STRING"), &name)
        && name.format == 8)
        return clientText(QByteArray(reinterpret_cast<const char *>(name.data), int(name.count)), maxTitleLength);
    // Older programs name their windows in WM_NAME, in their locale's encoding.
    XTextProperty text;
    if (!XGetWMName(m_display, window, &text))
        return std::nullopt;
    QString title;
    char **list = nullptr;
    int count = 0;
    if (Xutf8TextPropertyToTextList(m_display, &text, &list, &count) >= Success && list && count > 0)
        title = clientText(QByteArray(list[0]), maxTitleLength);
    else if (text.value && text.format == 8)
        title = clientText(QByteArray(reinterpret_cast<const char *>(text.value), int(text.nitems)), maxTitleLength);
    if (list)
        XFreeStringList(list);
    if (text.value)
        XFree(text.value);
    return title;
}

qint64 X11AppCatalog::windowPid(unsigned long window)
{
    Property pid;
    if (readProperty(m_display, window, atom(m_display, "_NET_WM_PID"), XA_CARDINAL, &pid) && pid.format == 32
        && pid.count >= 1)
        return qint64(reinterpret_cast<const unsigned long *>(pid.data)[0] & 0xffffffffUL);
    return 0;
}

bool X11AppCatalog::windowClass(unsigned long window, QString *instance, QString *windowClass)
{
    Property cls;
    if (!readProperty(m_display, window, XA_WM_CLASS, XA_STRING, &cls) || cls.format != 8)
        return false;
    // Two NUL-terminated strings: instance, then class.
    const QByteArray raw(reinterpret_cast<const char *>(cls.data), int(cls.count));
    const QList<QByteArray> parts = raw.split('\0');
    *instance = parts.size() > 0 ? clientText(parts.at(0), maxClassLength) : QString();
    *windowClass = parts.size() > 1 ? clientText(parts.at(1), maxClassLength) : QString();
    return !instance->isEmpty() || !windowClass->isEmpty();
}

AppIdentity X11AppCatalog::resolve(const QString &instance, const QString &windowClass, qint64 pid)
{
    AppIdentity app;
    if (const auto entry = m_index.entryForWindowClass(instance, windowClass)) {
        app.bundleId = entry->id;
        app.name = entry->name;
        app.iconPath = m_index.iconPath(entry->icon);
        return app;
    }
    const QString cls = windowClass.trimmed().isEmpty() ? instance.trimmed() : windowClass.trimmed();
    if (!cls.isEmpty()) {
        app.bundleId = cls;
        app.name = cls;
        // Many programs name their icon after their class; checked before it names a file.
        if (DesktopEntryIndex::isWellFormedId(cls.toLower()))
            app.iconPath = m_index.iconPath(cls.toLower());
        return app;
    }
    if (pid > 0) {
        // A bare executable: its process name, read from a path made of a number only.
        QFile comm(QStringLiteral("/proc/") + QString::number(pid) + QStringLiteral("/comm"));
        if (comm.open(QIODevice::ReadOnly)) {
            const QString name = clientText(comm.read(64), 64).trimmed();
            if (!name.isEmpty())
                app.name = name;
        }
    }
    return app;
}

std::optional<FrontWindow> X11AppCatalog::frontWindow()
{
    if (!open())
        return std::nullopt;
    // The front window may close while we read it.
    X11ErrorTrap trap(m_display);
    const Window window = activeWindow();
    if (window == None)
        return std::nullopt;
    QString instance, cls;
    windowClass(window, &instance, &cls);
    FrontWindow front;
    front.windowTitle = windowTitle(window);
    front.app = resolve(instance, cls, windowPid(window));
    if (trap.sync() != 0 && !front.app.name)
        return std::nullopt;
    return front;
}

QList<RunningApplication> X11AppCatalog::runningApplications()
{
    QList<RunningApplication> apps;
    if (!open())
        return apps;
    X11ErrorTrap trap(m_display);
    Property list;
    if (!readProperty(m_display, DefaultRootWindow(m_display), atom(m_display, "_NET_CLIENT_LIST"), XA_WINDOW, &list)
        || list.format != 32)
        return apps;
    const auto *windows = reinterpret_cast<const unsigned long *>(list.data);
    // Sorted by name (then identifier), one entry per identifier.
    QMap<QString, RunningApplication> byName;
    QSet<QString> seen;
    for (unsigned long i = 0; i < list.count; ++i) {
        QString instance, cls;
        if (!windowClass(windows[i], &instance, &cls))
            continue;
        RunningApplication app;
        app.pid = windowPid(windows[i]);
        app.app = resolve(instance, cls, app.pid);
        if (!app.app.bundleId || seen.contains(*app.app.bundleId))
            continue;
        seen.insert(*app.app.bundleId);
        byName.insert(app.app.name.value_or(QString()).toCaseFolded() + QChar(0x1f) + *app.app.bundleId, app);
    }
    return byName.values();
}

AppIdentity X11AppCatalog::application(const QString &bundleId)
{
    AppIdentity app;
    if (const auto entry = m_index.entry(bundleId)) {
        app.bundleId = entry->id;
        app.name = entry->name;
        app.iconPath = m_index.iconPath(entry->icon);
        return app;
    }
    // A class used as identifier: its desktop entry may name it as StartupWMClass.
    if (const auto entry = m_index.entryForWindowClass(QString(), bundleId)) {
        app.bundleId = bundleId;
        app.name = entry->name;
        app.iconPath = m_index.iconPath(entry->icon);
        return app;
    }
    if (!bundleId.isEmpty())
        app.bundleId = bundleId;
    if (DesktopEntryIndex::isWellFormedId(bundleId.toLower()))
        app.iconPath = m_index.iconPath(bundleId.toLower());
    return app;
}
