#include "Main/Dashboard/DashboardV2View.h"

#include "Main/Widgets/PageHeader.h"

#include <QVBoxLayout>

DashboardV2View::DashboardV2View(PageContext &context, QWidget *parent)
    : Page(MainSection::dashboard, context, parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(contentMargins());
    layout->setSpacing(sectionSpacing);
    layout->addWidget(new PageHeader(MainSections::title(section()), QString(), this));
    layout->addStretch(1);
}

void DashboardV2View::reload()
{
}
