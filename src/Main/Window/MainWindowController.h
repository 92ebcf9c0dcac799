#pragma once

#include "Main/Page/MainSection.h"
#include "Main/Page/PageContext.h"

#include <QObject>

#include <optional>

class DesktopAppearance;
class MainView;
class MainWindowState;
class QWidget;

/// Owns the one main window: created on the first `show()`, kept for the rest of the run (closing it
/// only hides it).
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

    /// The window, or null before the first `show()`.
    QWidget *window() const;
    MainView *view() const { return m_view; }
    PageContext &context() { return m_context; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void create();
    void saveFrame();

    PageContext m_context;
    MainWindowState &m_state;
    MainView *m_view = nullptr;
};
