#pragma once

#include "App/Async/LatestRequest.h"
#include "App/Async/WhenReady.h"
#include "Main/Page/MainSection.h"

#include <QFuture>
#include <QList>
#include <QWidget>
#include <QtConcurrent/QtConcurrentRun>

#include <concepts>
#include <exception>
#include <optional>
#include <utility>

struct PageContext;

/// One page of the main window. All six are built at once when the window is created and kept for
/// the run; choosing a page only changes which one is visible.
///
/// The host calls `reload()` when the window's content first appears and after every saved
/// dictation, whether the page is shown or hidden. A page never loads from `showEvent`: a hidden
/// page gets no show event, and switching pages must not load again.
///
/// Loading. A page reads what grows with the history only through `load()`: the read runs on the
/// thread pool, its result comes back on the GUI thread, and only the newest read of each
/// `LatestRequest` is applied. `loaded` follows when none of the page's reads is still out, so a
/// page with several kinds of read (a list and a trend) announces the moment all of them are on
/// screen; a reload that starts no read announces it too, once control is back in the event loop.
///
/// The page's destructor waits for every read and every background work still running and applies
/// nothing of them: they use the store and other objects of the `PageContext`, which are only
/// promised to outlive the page. That wait runs in this base class, after the derived page's
/// members are gone, so a read must never reach the page itself: it captures copies and pointers
/// from the context, never `this`. The `apply` and `done` callbacks may use the whole page; they
/// only run from the event loop while the page is whole.
class Page : public QWidget
{
    Q_OBJECT
public:
    Page(MainSection section, PageContext &context, QWidget *parent = nullptr);
    ~Page() override;

    MainSection section() const { return m_section; }

    /// Reads the page's data again and shows it; `loaded` follows once every read is back.
    void reload();

    /// What the host calls: counts the request, then reloads.
    void requestReload()
    {
        ++m_reloadRequests;
        reload();
    }
    /// How often the host asked this page to load.
    int reloadRequests() const { return m_reloadRequests; }

    /// The host's window shows again after it was closed or minimised. The pages loaded when the
    /// window first showed and follow their own triggers since; a page that shows what changes
    /// outside them (the login item, files on disk) reads it again here.
    virtual void windowReopened() {}

    /// True from a `loaded` until the next read starts: what the page shows is the newest result
    /// of everything it asked for.
    bool isLoaded() const { return m_loaded; }

    /// The inset of a page's content from the page's edges, and the space between its sections.
    static QMargins contentMargins() { return {24, 24, 24, 24}; }
    static constexpr int sectionSpacing = 14;

Q_SIGNALS:
    /// None of the page's reads is out any more: each one's newest result is applied (a read that
    /// failed is logged and leaves the page as it was).
    void loaded();
    /// The page leads the user on to another page (the dashboard's "View all" to the coach).
    void sectionRequested(MainSection section);

protected:
    PageContext &context() const { return m_context; }

    /// What `reload()` does on this page: starts its reads through `load()`.
    virtual void startReload() = 0;

    /// Runs `read` on the thread pool and calls `apply` with its result on the GUI thread, unless
    /// `latest` handed out a newer ticket meanwhile. A read that throws is logged, and nothing is
    /// applied.
    template <typename Read, typename Apply>
    requires std::invocable<Read &>
    void load(LatestRequest &latest, Read read, Apply apply)
    {
        load(latest, QtConcurrent::run(std::move(read)), std::move(apply));
    }

    /// The same for a read that is already running elsewhere.
    template <typename T, typename Apply>
    void load(LatestRequest &latest, const QFuture<T> &running, Apply apply)
    {
        const LatestRequest::Ticket ticket = latest.next();
        loadStarted();
        watch(running, Task::load, [this, &latest, ticket, apply = std::move(apply)](std::optional<T> result) mutable {
            if (result && latest.isCurrent(ticket))
                apply(std::as_const(*result));
            loadEnded();
        });
    }

    /// Runs `work` (an action, not a read: a backup, a deletion) on the thread pool and calls
    /// `done` on the GUI thread with its result, or with none when it threw (logged). Every work
    /// is answered; none counts towards `loaded`.
    template <typename Work, typename Done>
    requires std::invocable<Work &>
    void runInBackground(Work work, Done done)
    {
        watch(QtConcurrent::run(std::move(work)), Task::work, std::move(done));
    }

private:
    enum class Task { load, work };

    // The answer comes through Async::whenReady: always as an event, never twice, and not at all
    // once the page is gone.
    template <typename T, typename Deliver>
    void watch(const QFuture<T> &future, Task kind, Deliver deliver)
    {
        const quint64 id = ++m_lastTask;
        m_running.append({QFuture<void>(future), id, kind});
        Async::whenReady(future, this,
                         [this, id, kind, deliver = std::move(deliver)](const Async::Outcome<T> &outcome) mutable {
                             m_running.removeIf([id](const Running &r) { return r.id == id; });
                             if (!outcome.succeeded()) {
                                 logFailure(kind, outcome.failure());
                                 deliver(std::optional<T>());
                                 return;
                             }
                             deliver(std::optional<T>(outcome.value()));
                         });
    }

    struct Running
    {
        QFuture<void> future;
        quint64 id;
        Task kind;
    };

    void loadStarted();
    void loadEnded();
    void announceLoaded();
    void logFailure(Task kind, std::exception_ptr failure) const;

    MainSection m_section;
    PageContext &m_context;
    int m_reloadRequests = 0;
    /// Reads and works not answered yet.
    QList<Running> m_running;
    quint64 m_lastTask = 0;
    int m_loadsOut = 0;
    bool m_loaded = false;
};
