#pragma once

#include "Main/Window/MainSection.h"

#include <QObject>

/// Which page the main window shows. Lives for the run and is never stored: each launch starts at
/// the dashboard until the first `MainWindowController::show()`.
class MainWindowState : public QObject
{
    Q_OBJECT
public:
    static MainWindowState &shared();

    MainSection section() const { return m_section; }
    /// Notifies on every assignment, also when the page does not change.
    void setSection(MainSection section);

Q_SIGNALS:
    void sectionChanged(MainSection section);
    /// The main window showed its content for the first time: pages load their data now, whichever
    /// of them is selected, and keep reacting to their own triggers while hidden.
    void contentAppeared();

private:
    MainWindowState() = default;
    MainSection m_section = MainSection::dashboard;
};
