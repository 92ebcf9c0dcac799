#pragma once

#include "Main/Page/MainSection.h"

#include <QWidget>

struct PageContext;

/// One page of the main window. All six are built at once when the window is created and kept for
/// the run; choosing a page only changes which one is visible.
///
/// The host calls `reload()` when the window's content first appears and after every saved
/// dictation, whether the page is shown or hidden. A page never loads from `showEvent`: a hidden
/// page gets no show event, and switching pages must not load again.
class Page : public QWidget
{
    Q_OBJECT
public:
    Page(MainSection section, PageContext &context, QWidget *parent = nullptr);

    MainSection section() const { return m_section; }

    /// Reads the page's data again and shows it. Slow reads run off the GUI thread and carry a
    /// LatestRequest ticket, so an older result arriving late is dropped.
    virtual void reload() = 0;

    /// What the host calls: counts the request, then reloads.
    void requestReload()
    {
        ++m_reloadRequests;
        reload();
    }
    /// How often the host asked this page to load.
    int reloadRequests() const { return m_reloadRequests; }

    /// The inset of a page's content from the page's edges, and the space between its sections.
    static QMargins contentMargins() { return {24, 24, 24, 24}; }
    static constexpr int sectionSpacing = 14;

protected:
    PageContext &context() const { return m_context; }

private:
    MainSection m_section;
    PageContext &m_context;
    int m_reloadRequests = 0;
};
