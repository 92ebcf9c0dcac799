#include "Main/Window/MainWindowState.h"

MainWindowState &MainWindowState::shared()
{
    static MainWindowState instance;
    return instance;
}

void MainWindowState::setSection(MainSection section)
{
    m_section = section;
    Q_EMIT sectionChanged(section);
}
