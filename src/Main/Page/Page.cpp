#include "Main/Page/Page.h"

#include "Main/Page/PageContext.h"

Page::Page(MainSection section, PageContext &context, QWidget *parent)
    : QWidget(parent)
    , m_section(section)
    , m_context(context)
{
    setObjectName(QStringLiteral("page-") + MainSections::rawValue(section));
}
