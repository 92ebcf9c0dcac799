#include "Main/Coach/CoachView.h"

#include "Main/Widgets/PageHeader.h"

#include <QVBoxLayout>

CoachView::CoachView(PageContext &context, QWidget *parent)
    : Page(MainSection::coach, context, parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(contentMargins());
    layout->setSpacing(sectionSpacing);
    layout->addWidget(new PageHeader(MainSections::title(section()), QString(), this));
    layout->addStretch(1);
}

void CoachView::reload()
{
}
