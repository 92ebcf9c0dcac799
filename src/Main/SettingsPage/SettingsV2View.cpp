#include "Main/SettingsPage/SettingsV2View.h"

#include "Main/Widgets/PageHeader.h"

#include <QVBoxLayout>

SettingsV2View::SettingsV2View(PageContext &context, QWidget *parent)
    : Page(MainSection::settings, context, parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(contentMargins());
    layout->setSpacing(sectionSpacing);
    layout->addWidget(new PageHeader(MainSections::title(section()), QString(), this));
    layout->addStretch(1);
}

void SettingsV2View::reload()
{
}
