#pragma once

#include "Main/Page/MainSection.h"

#include <QHash>
#include <QWidget>

class DesktopAppearance;
class MainWindowState;
class Page;
class QLabel;
class QStackedWidget;
class SidebarRow;
class SplashOverlay;
struct PageContext;

/// The main window's content: a sidebar of the six pages beside the page area, covered by the splash
/// the first time it shows. All six pages are built at once and kept; choosing a page only changes
/// which one is visible, so hidden pages keep their state.
///
/// Every page loads once when the content first appears (the window is first shown, behind the
/// splash), and again after
/// each saved dictation, shown or hidden.
///
/// It draws in the application palette, which follows the appearance choice for the whole program
/// (ApplicationAppearance); `desktop` is no longer read here.
class MainView : public QWidget
{
    Q_OBJECT
public:
    /// `context` is handed to every page and must outlive the view.
    MainView(MainWindowState &state, PageContext &context, DesktopAppearance *desktop, QWidget *parent = nullptr);

    Page *page(MainSection section) const { return m_pages.value(section); }
    QWidget *currentPage() const;
    SidebarRow *row(MainSection section) const { return m_rows.value(section); }
    /// True while the splash covers the window.
    bool splashShown() const;
    /// True once the content appeared (and the pages first loaded).
    bool contentShown() const { return m_contentShown; }

    /// Whether the window draws dark (its palette is a dark one).
    bool isDark() const;

    static constexpr int splashMs = 1800;
    static constexpr int splashFadeMs = 600;

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildSidebar();
    void showSection(MainSection section);
    void contentAppears();
    void reloadPages();
    void fillSidebar();

    MainWindowState &m_state;
    PageContext &m_context;
    QWidget *m_sidebar = nullptr;
    QWidget *m_pageArea = nullptr;
    QStackedWidget *m_stack = nullptr;
    QLabel *m_brand = nullptr;
    QLabel *m_motto = nullptr;
    QLabel *m_footer = nullptr;
    SplashOverlay *m_splash = nullptr;
    QHash<MainSection, Page *> m_pages;
    QHash<MainSection, SidebarRow *> m_rows;
    bool m_appeared = false;
    bool m_reopenPending = false; ///< hidden since it last showed: the next show is a reopen
    bool m_contentShown = false;
};
