#pragma once

#include "Main/Page/MainSection.h"

#include <QObject>

/// Which page the main window shows. Lives for the run and is never stored: each launch starts at
/// the dashboard until the first `MainWindowController::show()`.
class MainWindowState : public QObject
{
    Q_OBJECT
public:
    static MainWindowState &shared();
    /// A state of its own, for a window built apart from the application's (tests, page shots).
    explicit MainWindowState(QObject *parent = nullptr);

    MainSection section() const { return m_section; }
    /// Notifies on every assignment, also when the page does not change.
    void setSection(MainSection section);

Q_SIGNALS:
    void sectionChanged(MainSection section);
    /// The main window's content appeared for the first time (its splash is gone): every page has
    /// just loaded, whichever of them is selected, and keeps reacting to its own triggers while
    /// hidden.
    void contentAppeared();

private:
    MainSection m_section = MainSection::dashboard;
};
