#include "Main/Window/PagePlaceholder.h"

#include "Main/Widgets/PageHeader.h"

#include <QVBoxLayout>

PagePlaceholder::PagePlaceholder(MainSection section, PageContext &context, QWidget *parent)
    : Page(section, context, parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(contentMargins());
    layout->setSpacing(sectionSpacing);
    layout->addWidget(new PageHeader(MainSections::title(section), QString(), this));
    layout->addStretch(1);
}
