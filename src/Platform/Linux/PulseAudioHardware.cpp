/*
 * Builds an audio hardware snapshot over a private libpulse main loop and context. The loop waits
 * until the context is ready, then starts a server-info request and a source-list request. Their
 * callbacks fill one shared Query. Its pending counter is set to the number of operations started,
 * and each callback lowers it when its reply ends. runUntil drives the loop until that counter
 * reaches zero, and one clock bounds both the connection and the requests. The default source is
 * looked up by name only after both replies are in, so their order does not matter. Any failure
 * gives an empty snapshot.
 */
#include "Platform/Linux/PulseAudioHardware.h"

#include <QElapsedTimer>

#include <algorithm>

#include <pulse/pulseaudio.h>

namespace {

// Covers connecting and both requests together, because runUntil measures what is left against one
// clock started at the top of snapshot().
constexpr qint64 timeLimitMs = 2000;

struct Query
{
    AudioHardwareSnapshot snapshot;
    QString defaultSourceName;
    QList<QString> sourceNames; // parallel to snapshot.devices
    // The number of started operations still unanswered; the wait ends when it reaches zero or
    // below.
    int pending = 0;
    // Set only by an error at the end of the source list, and it discards the whole snapshot.
    bool failed = false;
};

QString property(const pa_proplist *list, const char *key)
{
    const char *value = list ? pa_proplist_gets(list, key) : nullptr;
    return value ? QString::fromUtf8(value) : QString();
}

// Virtual is checked first, so a filter source on a PCI card still counts as virtual. A source
// with bus "usb" and no internal form factor gives Other. A source with no bus and no matching
// class or form factor gives no transport at all.
std::optional<AudioTransport> transportOf(const pa_source_info *info)
{
    const QString deviceClass = property(info->proplist, PA_PROP_DEVICE_CLASS);
    if (deviceClass == QLatin1String("filter") || deviceClass == QLatin1String("abstract")
        || !property(info->proplist, PA_PROP_DEVICE_MASTER_DEVICE).isEmpty())
        return AudioTransport::Virtual;
    const QString bus = property(info->proplist, PA_PROP_DEVICE_BUS);
    const QString formFactor = property(info->proplist, PA_PROP_DEVICE_FORM_FACTOR);
    if (formFactor == QLatin1String("internal") || bus == QLatin1String("pci") || bus == QLatin1String("isa")
        || bus == QLatin1String("platform"))
        return AudioTransport::BuiltIn;
    if (!bus.isEmpty())
        return AudioTransport::Other;
    return std::nullopt;
}

void onSource(pa_context *, const pa_source_info *info, int eol, void *userdata)
{
    auto *query = static_cast<Query *>(userdata);
    // A nonzero eol ends the list (positive) or reports an error (negative); info is not usable
    // then, so the callback returns before touching it.
    if (eol != 0) {
        if (eol < 0)
            query->failed = true;
        --query->pending;
        return;
    }
    AudioDeviceInfo device;
    device.id = info->index;
    if (info->description)
        device.name = QString::fromUtf8(info->description);
    if (info->name)
        device.uid = QString::fromUtf8(info->name);
    // Monitors stay in the list but report 0 input channels, so they are never taken for
    // microphones.
    const bool monitor = info->monitor_of_sink != PA_INVALID_INDEX
                         || property(info->proplist, PA_PROP_DEVICE_CLASS) == QLatin1String("monitor");
    device.inputChannels = monitor ? 0 : int(info->sample_spec.channels);
    device.transport = transportOf(info);
    query->snapshot.devices.append(device);
    // An empty string stands in for a missing name so that index i still matches devices[i].
    query->sourceNames.append(device.uid.value_or(QString()));
}

void onServer(pa_context *, const pa_server_info *info, void *userdata)
{
    auto *query = static_cast<Query *>(userdata);
    // On failure info is null and the default stays empty, but pending is still lowered so the
    // wait can end.
    if (info && info->default_source_name)
        query->defaultSourceName = QString::fromUtf8(info->default_source_name);
    --query->pending;
}

// Runs the loop until `done` holds, the context fails or the time limit passes.
template <typename Done>
bool runUntil(pa_mainloop *loop, pa_context *context, const QElapsedTimer &clock, Done done)
{
    while (!done()) {
        const pa_context_state_t state = pa_context_get_state(context);
        if (state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED)
            return false;
        const qint64 left = timeLimitMs - clock.elapsed();
        if (left <= 0)
            return false;
        // The prepare timeout is in microseconds and capped at 100 ms, so the clock is rechecked
        // often. For example, with 1950 ms elapsed, left is 50 and the timeout is 50000.
        if (pa_mainloop_prepare(loop, int(std::min<qint64>(left, 100) * 1000)) < 0 || pa_mainloop_poll(loop) < 0
            || pa_mainloop_dispatch(loop) < 0)
            return false;
    }
    return true;
}

} // namespace

AudioHardwareSnapshot PulseAudioHardware::snapshot() const
{
    QElapsedTimer clock;
    clock.start();
    pa_mainloop *loop = pa_mainloop_new();
    if (!loop)
        return {};
    pa_context *context = pa_context_new(pa_mainloop_get_api(loop), "Quillet");
    Query query;
    // NOAUTOSPAWN connects only to a running server; the null server name means the default one.
    bool ok = context && pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0;
    if (ok)
        ok = runUntil(loop, context, clock, [&] { return pa_context_get_state(context) == PA_CONTEXT_READY; });
    if (ok) {
        pa_operation *server = pa_context_get_server_info(context, onServer, &query);
        pa_operation *sources = pa_context_get_source_info_list(context, onSource, &query);
        // Only started operations are counted; if either failed to start, ok is false below, but
        // both are still unreferenced.
        query.pending = (server ? 1 : 0) + (sources ? 1 : 0);
        ok = server && sources && runUntil(loop, context, clock, [&] { return query.pending <= 0; });
        if (server)
            pa_operation_unref(server);
        if (sources)
            pa_operation_unref(sources);
    }
    // Runs on every path once the loop exists, so a timed-out or failed query still releases the
    // context and the loop.
    if (context) {
        pa_context_disconnect(context);
        pa_context_unref(context);
    }
    pa_mainloop_free(loop);
    if (!ok || query.failed)
        return {};
    const qsizetype defaultIndex = query.sourceNames.indexOf(query.defaultSourceName);
    // The emptiness check matters: an empty default name would otherwise match a nameless source's
    // empty entry.
    if (!query.defaultSourceName.isEmpty() && defaultIndex >= 0)
        query.snapshot.defaultInputDevice = query.snapshot.devices[defaultIndex].id;
    return query.snapshot;
}
