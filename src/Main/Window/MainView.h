#pragma once

#include "Main/Window/MainSection.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

class DesktopAppearance;
class MainWindowState;
class QLabel;
class QStackedWidget;
class SidebarRow;
class SplashOverlay;

/// The main window's content: a sidebar of the six pages beside the page area, covered by the splash
/// the first time it shows. All six pages are built at once and kept; choosing a page only changes
/// which one is visible, so hidden pages keep their state.
///
/// It follows the `appearanceMode` setting on its own, and under "system" the desktop's preference
/// (the installed `DesktopAppearance`), redrawing as soon as either changes.
class MainView : public QWidget
{
    Q_OBJECT
public:
    explicit MainView(MainWindowState &state, QWidget *parent = nullptr);

    QWidget *page(MainSection section) const { return m_pages.value(section); }
    QWidget *currentPage() const;
    SidebarRow *row(MainSection section) const { return m_rows.value(section); }
    /// True while the splash covers the window.
    bool splashShown() const;

    /// Redraws with the colours the current appearance choice gives.
    void applyAppearance();
    /// Redraws with the light or the dark colours.
    void setDark(bool dark);
    bool isDark() const { return m_dark; }

    static constexpr int splashMs = 1800;
    static constexpr int splashFadeMs = 600;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildSidebar();
    void showSection(MainSection section);

    MainWindowState &m_state;
    QPointer<DesktopAppearance> m_desktop;
    QWidget *m_sidebar = nullptr;
    QWidget *m_pageArea = nullptr;
    QStackedWidget *m_stack = nullptr;
    QLabel *m_brand = nullptr;
    QLabel *m_motto = nullptr;
    QLabel *m_footer = nullptr;
    SplashOverlay *m_splash = nullptr;
    QHash<MainSection, QWidget *> m_pages;
    QHash<MainSection, SidebarRow *> m_rows;
    bool m_appeared = false;
    bool m_dark = true;
};
