#pragma once

#include "Main/Page/MainSection.h"
#include "Main/Page/PageContext.h"

#include <QMargins>
#include <QObject>
#include <QTimer>

#include <functional>
#include <optional>

class DesktopAppearance;
class MainView;
class MainWindowState;
class QWidget;

/// Owns the one main window: created on the first `show()`, kept for the rest of the run (closing it
/// only hides it, or minimises it where no tray item shows). Ctrl+Q in the window quits Quillet, as
/// the tray menu's "Quit Quillet" does. The window's frame is remembered across runs, written a
/// moment after each move or resize, and comes back whole inside the available area of the screen
/// it is on.
class MainWindowController : public QObject
{
    Q_OBJECT
public:
    /// The application's window, owned by the application's services.
    static MainWindowController &shared();

    /// A window over `context` (handed to every page), showing the page `state` names. It draws in
    /// the application palette, which follows the appearance choice for the whole program
    /// (ApplicationAppearance); `desktop` is no longer read here. `state` and the objects of
    /// `context` must outlive the controller, which deletes its window.
    MainWindowController(PageContext context, MainWindowState &state, DesktopAppearance *desktop,
                         QObject *parent = nullptr);
    ~MainWindowController() override;

    /// Opens the main window at `section`, or at the page named by `defaultPage` when none is given
    /// (never set, or naming no page: the dashboard), brings it to the front and activates it.
    void show(std::optional<MainSection> section = std::nullopt);

    /// The page `show()` without a page opens at.
    MainSection defaultSection() const;

    /// Tells whether the tray item is on screen. Where it is not (no tray host, or `showMenuBar`
    /// off), closing the window minimises it instead of hiding it, so Quillet stays in the
    /// desktop's list of windows rather than running on out of sight. Unset: closing hides.
    void setTrayShown(std::function<bool()> trayShown) { m_trayShown = std::move(trayShown); }

    /// How long after the last move or resize the frame is written: a drag writes once.
    static constexpr int frameSaveDelayMs = 400;

    /// The window, or null before the first `show()`.
    QWidget *window() const;
    MainView *view() const { return m_view; }
    PageContext &context() { return m_context; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void create();
    void saveFrame();
    /// Moves and, if it must, shrinks the window into the available area of its screen.
    void fitOnScreen();

    PageContext m_context;
    MainWindowState &m_state;
    MainView *m_view = nullptr;
    std::function<bool()> m_trayShown;
    QTimer m_frameSave;
    QMargins m_fittedFrame; ///< the frame margins the last fit allowed for
};
