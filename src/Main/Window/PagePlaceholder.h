#pragma once

#include "Main/Window/MainSection.h"

#include <QWidget>

/// Stands in the main window for a page whose own view has not been built yet: shows the page's
/// title and loads nothing.
class PagePlaceholder : public QWidget
{
    Q_OBJECT
public:
    explicit PagePlaceholder(MainSection section, QWidget *parent = nullptr);

    MainSection section() const { return m_section; }
    /// How often the window's content appeared for this page (once per run).
    int appearCount() const { return m_appearCount; }

private:
    MainSection m_section;
    int m_appearCount = 0;
};
