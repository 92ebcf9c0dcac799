/*
 * Stores the page's section and context, and names the widget "page-" followed by the section's
 * raw value.
 */
#include "Main/Window/Page.h"

#include "Main/Window/PageContext.h"

Page::Page(MainSection section, PageContext &context, QWidget *parent)
    : QWidget(parent)
    , m_section(section)
    , m_context(context)
{
    setObjectName(QStringLiteral("page-") + MainSections::rawValue(section));
}
