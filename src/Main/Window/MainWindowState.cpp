/*
 * Keeps the main window's selected section in one lazily built instance and signals every
 * assignment to listeners.
 */
#include "Main/Window/MainWindowState.h"

MainWindowState &MainWindowState::shared()
{
    static MainWindowState instance;
    return instance;
}

MainWindowState::MainWindowState(QObject *parent)
    : QObject(parent)
{
}

void MainWindowState::setSection(MainSection section)
{
    m_section = section;
    Q_EMIT sectionChanged(section);
}
