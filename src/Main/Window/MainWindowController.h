#pragma once

#include "Main/Window/MainSection.h"

#include <QObject>

#include <optional>

class MainView;
class QWidget;

/// Owns the one main window: created on the first `show()`, kept for the rest of the run (closing it
/// only hides it).
class MainWindowController : public QObject
{
    Q_OBJECT
public:
    static MainWindowController &shared();

    /// Opens the main window at `section`, or at the page named by `defaultPage` when none is given
    /// (never set, or naming no page: the dashboard), brings it to the front and activates it.
    void show(std::optional<MainSection> section = std::nullopt);

    /// Applies the appearance choice to the window; does nothing before the window exists.
    void applyAppearance();

    /// The page `show()` without a page opens at.
    static MainSection defaultSection();

    /// The window, or null before the first `show()`.
    QWidget *window() const;
    MainView *view() const { return m_view; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    MainWindowController() = default;
    void create();
    void saveFrame();

    MainView *m_view = nullptr;
};
