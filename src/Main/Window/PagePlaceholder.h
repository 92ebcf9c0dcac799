#pragma once

#include "Main/Window/Page.h"

/// Stands in the main window for a page whose own view has not been built yet: shows the page's
/// title and loads nothing.
class PagePlaceholder : public Page
{
    Q_OBJECT
public:
    PagePlaceholder(MainSection section, PageContext &context, QWidget *parent = nullptr);

    /// How often the host asked this page to load.
    int reloadCount() const { return m_reloadCount; }

    void reload() override { ++m_reloadCount; }

private:
    int m_reloadCount = 0;
};
